#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The control panel's round generate button: a text button without text that leaves the right mouse
    button to the editor's menu. [message thread] */
class QLDiceButton : public juce::TextButton
{
public:
    QLDiceButton() = default;

    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDiceButton)
};
