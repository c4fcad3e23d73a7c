#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The CC/KEY switch of a mapping row: "CC" left of a pill-shaped track, "KEY" right of it, the knob
    on the side of the current mode (on = CC, left). The button's own text is not drawn. Drawn at half
    opacity while the button or a parent is disabled. [message thread] */
class QLCCKeyButtonLAF : public juce::LookAndFeel_V4
{
public:
    QLCCKeyButtonLAF();
    ~QLCCKeyButtonLAF() override;

    /** The pill track: 0.6 H high, 1.8 times as wide, centred in a button of this size. */
    static juce::Rectangle<float> getTrack (float width, float height) noexcept;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QLCCKeyButtonLAF)
};
