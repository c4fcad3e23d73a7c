#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** Look of one half of the shift control's split pill: a vertical gradient whose corners are rounded
    only on the outer end (the right end for shift left, the left end for shift right). Hover, press
    and toggle states look the same. [message thread] */
class QLShiftButtonLAF : public juce::LookAndFeel_V4
{
public:
    /** 1 for the shift-left half, 0 for the shift-right half. */
    uint8_t direction = 0;

    void drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
};
