#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Look of the small dragged numbers of the infinity and disintegration controls (vertical bar
    sliders): the whole-number value centred, and while the slider's integer property "counter" is 0
    or more a small countdown beside it. The value is typed in an editor that takes whole numbers
    only. [message thread] */
class QLInfinitySliderLAF : public juce::LookAndFeel_V2
{
public:
    explicit QLInfinitySliderLAF (float textScaleToUse = 1.0f);
    ~QLInfinitySliderLAF() override;

    /** Scale of all text (0.7 for the infinity control, 1.0 for the disintegration control). */
    float textScale = 1.0f;

    /** Font of the value, set by the owner's layout; without it the extra-bold face fitted to the slider. */
    std::optional<juce::Font> customFont;

    /** (0, 0, w, h) of the slider last laid out or drawn. */
    juce::Rectangle<float> lastSliderBounds;

    /** The counter a slider shows: its "counter" property, -1 (none) when missing. */
    static int getCounter (const juce::Slider& slider);

    /** Font of the typed value: the custom font scaled by textScale, else the extra-bold face at 0.35 of
        the last slider height scaled by textScale. */
    juce::Font getEditorFont() const;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

private:
    /** Sets up an editor once, when its label opens it: justification, font, colours, whole numbers. */
    void prepareEditor (juce::TextEditor& editor) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLInfinitySliderLAF)
};
