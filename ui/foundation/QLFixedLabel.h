#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The value label of a slider box, with its own text editor for typed entry (centred, in the
    label's font, transparent background). [message thread] */
class QLFixedLabel : public juce::Label
{
public:
    QLFixedLabel (const juce::String& name, const juce::String& text);
    ~QLFixedLabel() override;

    /** @internal */
    juce::TextEditor* createEditorComponent() override;
    /** @internal The slider hears the wheel through its mouse listener; the label passes it on to nobody. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLFixedLabel)
};
