#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The look of a slider box: draws the rounded box and its title (or icon), places the value
    area, chooses the value font and creates the value label (a frequency label for the filter
    frequencies or "qlFrequencyUnits", an aligned label for the controls whose tooltip is that of
    "Resonance", "Smoother" or "Dry_Wet", else a fixed label). The bar itself is not drawn.
    [message thread] */
class QLBoxSliderLAF : public juce::LookAndFeel_V2
{
public:
    QLBoxSliderLAF() = default;

    /** The slider's local bounds at its last drawing. */
    juce::Rectangle<float> lastBounds;

    /** The title sits above the value instead of below it. */
    bool titleOnTop = false;

    /** Title height as a fraction of the slider height. */
    float titleFontFactor = 0.12f;

    /** Value height in percent of the value label's height. */
    float valueFontPercent = 55.0f;

    /** Fraction of the slider height cut from the top and the bottom of the value area. */
    float valueBoxInsetYFactor = 0.3f;

    /** Horizontal inset of the value area, in percent of the slider width. */
    float valueBoxInsetXPercent = 0.0f;

    /** Vertical offset of the value area, as a fraction of the slider height. */
    float valueBoxOffsetYFactor = 0.0f;

    /** Horizontal inset of the title, in percent of the slider width. */
    float titleInsetXPercent = 0.0f;

    /** Vertical offset of the title, in percent of the slider height. */
    float titleOffsetYPercent = 0.0f;

    /** Drawn instead of the title when the slider has no name; not owned. */
    juce::Drawable* icon = nullptr;

    /** Opacity of the icon, 0..1. */
    float iconOpacity = 1.0f;

    /** When set, the value font, returned unchanged. */
    std::optional<juce::Font> fontOverride;

    /** Whether the label is of the class, and carries the component ID, that createSliderTextBox
        gives this slider now. */
    bool isMatchingLabel (juce::Slider& slider, juce::Label& label) const;

    /** @internal */
    juce::Font getLabelFont (juce::Label& label) override;
    /** @internal */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    /** @internal */
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    /** @internal */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

private:
    enum class LabelKind
    {
        fixed,
        frequency,
        aligned
    };

    static LabelKind getLabelKind (juce::Slider& slider);

    JUCE_DECLARE_NON_COPYABLE (QLBoxSliderLAF)
};
