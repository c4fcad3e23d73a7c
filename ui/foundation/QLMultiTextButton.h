#pragma once

#include "ui/foundation/QLveltraceButtonLAF2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** Two text buttons side by side or stacked, drawn as one segmented control by the look.
    [message thread] */
class QLMultiTextButton : public juce::Component
{
public:
    QLMultiTextButton();
    ~QLMultiTextButton() override;

    /** The two buttons, owned. */
    std::vector<std::unique_ptr<juce::TextButton>> buttons;

    /** The look of both buttons. */
    QLveltraceButtonLAF2 look;

    /** Layout direction of the buttons. */
    juce::FlexBox::Direction flexDirection = juce::FlexBox::Direction::column;

    /** Inner margins in percent of the width (left and right) and of the height (top and bottom). */
    float marginXPercent = 0.0f, marginYPercent = 0.0f;

    /** Sets the look's text direction and repaints both buttons. */
    void setDirection (QLveltraceButtonLAF2::Direction direction);

    /** @internal */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLMultiTextButton)
};
