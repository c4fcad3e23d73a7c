#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The slider of a QLSliderBox (a vertical bar whose value only its label shows), with the box's
    value texts: a plain number, a percentage for a 0..1 range, Hz and kHz, or step-division names;
    typed texts read "k" as thousands. Texts are formatted and read the same in every locale, and a
    typed text that reads as no finite number keeps the value. [message thread] */
class QLSliderBoxSlider : public juce::Slider
{
public:
    QLSliderBoxSlider();
    ~QLSliderBoxSlider() override;

    /** The value is shown as a plain decimal number. */
    bool showPlainNumber = false;

    /** The value is an index into the step-division names and shows that name. */
    bool showQuantizationName = false;

    /** The value is a frequency in Hz, shown with "Hz" or "kHz". */
    bool showFrequencyUnits = false;

    /** The display text of a value (empty for a value that is not finite). */
    juce::String valueToText (double value) const;

    /** The value of a typed text; the current value when the text reads as no finite number. */
    double textToValue (const juce::String& text) const;

    /** Shortest decimal text of a value (up to 15 significant digits, no exponent, no locale). */
    static juce::String formatDecimal (double value);

    /** The whole-number part of a value as decimal text, without a minus sign for zero. */
    static juce::String formatInteger (double value);

    /** @internal */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSliderBoxSlider)
};
