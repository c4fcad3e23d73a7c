#pragma once

#include "ui/foundation/QLveltraceButtonLAF2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** A row (or column) of image buttons drawn as one segmented control; the group paints the
    segments, the buttons their images. Each button's image box is w * imageScale by
    (h / N) * imageScale, centred in the button. [message thread] */
class QLMultiButton : public juce::Component
{
public:
    /** A group of numButtons buttons (none for numButtons <= 0), named "Button", text in direction. */
    QLMultiButton (int numButtons, QLveltraceButtonLAF2::Direction direction);
    ~QLMultiButton() override;

    /** Size of each button's image box relative to the button (see the class comment). */
    float imageScale = 0.5f;

    /** Gap between buttons of a row, in percent of the group height (at least 1 pixel when set). */
    float gapPercent = 0.0f;

    /** The buttons, owned, in order. */
    std::vector<std::unique_ptr<juce::DrawableButton>> buttons;

    /** The look of every button. */
    QLveltraceButtonLAF2 look;

    /** Layout direction of the buttons (every user sets row). */
    juce::FlexBox::Direction flexDirection = juce::FlexBox::Direction::column;

    /** Sets the look's text direction and repaints the group. */
    void setDirection (QLveltraceButtonLAF2::Direction direction);

    /** The image box of a button of this group, in the button's coordinates; empty when it has no
        area. */
    juce::Rectangle<float> getImageBoxFor (const juce::Component& button) const;

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;

private:
    class SegmentButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLMultiButton)
};
