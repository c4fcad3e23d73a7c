#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of one step bar: a filled column from the value down, coloured by the slider's "lock",
    "bypassed" and "inRange" properties; locked or binary-mode ("binaryMode") steps keep a thin line at 0.
    Holds no per-slider state. [message thread] */
class QLSequencerSliderLAF : public juce::LookAndFeel_V4
{
public:
    /** The bar colour for the given step state. */
    static juce::Colour getBarColour (bool locked, bool bypassed, bool inRange) noexcept;

    /** @internal */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
};
