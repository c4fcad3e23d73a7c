#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the complexity slider: the track's filled image left of the thumb, its empty image right of
    it, both fitted to the same rectangle and cut at the thumb, and a round thumb. No text. [message thread] */
class QLComplexitySliderLAF : public juce::LookAndFeel_V4
{
public:
    /** Vertical inset of the track images, in percent of the slider's height. */
    float trackCornerPercent = 20.0f;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
};
