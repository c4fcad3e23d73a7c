/*
 * Turns slider values into display text and typed text back into values, through the two
 * conversion functions the constructor hands to the framework. Number texts end in formatDecimal;
 * formatInteger cuts the fraction first.
 */
#include "ui/foundation/QLSliderBoxSlider.h"

#include "ui/foundation/QLBoxSliderLAF.h"

#include "core/QLConstants.h"

#include <charconv>
#include <cmath>

QLSliderBoxSlider::QLSliderBoxSlider()
    : juce::Slider (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft)
{
    textFromValueFunction = [this] (double value) { return valueToText (value); };
    valueFromTextFunction = [this] (const juce::String& text) { return textToValue (text); };
}

QLSliderBoxSlider::~QLSliderBoxSlider() = default;

juce::String QLSliderBoxSlider::formatDecimal (double value)
{
    if (! std::isfinite (value))
        return {};

    // Round to 15 significant digits first, so that 0.1 steps print as 0.3 and not 0.30000000000000004.
    char buffer[400];
    auto rounded = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 15);
    // The largest doubles round up past the range at 15 digits; from_chars then leaves this
    // variable unchanged, so the exact input is printed.
    double shortValue = value;
    std::from_chars (buffer, rounded.ptr, shortValue);

    // Adding 0.0 turns minus zero into plain zero, so its text has no minus sign.
    const auto written = std::to_chars (buffer, buffer + sizeof (buffer), shortValue + 0.0, std::chars_format::fixed);
    return juce::String (buffer, (size_t) (written.ptr - buffer));
}

juce::String QLSliderBoxSlider::formatInteger (double value)
{
    if (! std::isfinite (value))
        return {};

    return formatDecimal (std::trunc (value) + 0.0);
}

juce::String QLSliderBoxSlider::valueToText (double value) const
{
    if (! std::isfinite (value))
        return {};

    // The first matching mode wins: a plain number goes before names, and names before frequency
    // units.
    if (showPlainNumber)
        return formatDecimal (value);

    if (showQuantizationName)
    {
        const auto index = std::trunc (value);

        // Checked before the cast, since converting an out-of-range double to int is undefined.
        if (index < 0.0 || index >= (double) quantizationNames.size())
            return {};

        return quantizationNames[(int) index];
    }

    // Cut, not rounded, to one decimal: 1250 gives 1.2kHz.
    if (showFrequencyUnits && value >= 1000.0)
        return formatDecimal (std::trunc (value * 0.001 * 10.0) / 10.0) + "kHz";

    if (showFrequencyUnits && value >= 20.0)
        return formatInteger (value) + "Hz";

    if (getMaximum() == 1.0)
        return formatInteger (value * 100.0);

    return formatInteger (value);
}

double QLSliderBoxSlider::textToValue (const juce::String& text) const
{
    // "1.2kHz" loses its k and reads as 1200, since the trailing letters end the number. With a
    // maximum of 1, "50" gives 0.5.
    double result = 0.0;

    // The framework's number reading is locale-independent; it also reads "nan" and "inf".
    if (text.containsAnyOf ("kK"))
        result = text.removeCharacters ("kK").getDoubleValue() * 1000.0;
    else
        result = getMaximum() == 1.0 ? text.getDoubleValue() / 100.0 : text.getDoubleValue();

    return std::isfinite (result) ? result : getValue();
}

void QLSliderBoxSlider::resized()
{
    // The label class follows the component ID and properties, which owners set after
    // construction: make the look create the matching label before the first layout uses it.
    if (auto* boxLook = dynamic_cast<QLBoxSliderLAF*> (&getLookAndFeel()))
    {
        for (auto* child : getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child);
                label != nullptr && ! boxLook->isMatchingLabel (*this, *label))
            {
                // This replaces the label, which changes the child list being walked, and lays the
                // slider out again through this method, so the loop must end here.
                lookAndFeelChanged();
                return;
            }
        }
    }

    juce::Slider::resized();
}
