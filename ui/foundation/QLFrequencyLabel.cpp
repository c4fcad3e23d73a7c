/*
 * Splits the owner slider's text into a number and a unit, measures each in its own font, and
 * draws them side by side as one centred group.
 */
#include "ui/foundation/QLFrequencyLabel.h"

QLFrequencyLabel::QLFrequencyLabel (const juce::String& name, const juce::String& text)
    : QLFixedLabel (name, text)
{
}

QLFrequencyLabel::~QLFrequencyLabel() = default;

void QLFrequencyLabel::paint (juce::Graphics& g)
{
    if (ownerSlider == nullptr)
        return;

    const auto text = ownerSlider->getTextFromValue (ownerSlider->getValue());
    // "kHz" is tested before "Hz" because "1.2kHz" ends with both, and the shorter match would
    // leave "1.2k" as the number.
    const juce::String unit = text.endsWith ("kHz")  ? "kHz"
                              : text.endsWith ("Hz") ? "Hz"
                              : text.endsWith ("k")  ? "k"
                                                     : "";
    const auto number = text.substring (0, juce::jmax (0, text.length() - unit.length()));

    const auto valueFont = getLookAndFeel().getLabelFont (*this);
    const auto unitFont = valueFont.withHeight (valueFont.getHeight() * 0.55f);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto nw = valueFont.getStringWidthFloat (number);
    const auto uw = unitFont.getStringWidthFloat (unit);
    const auto x = w / 2.0f - (nw + uw) / 2.0f;
    // With height 40 and a font height of 20 this gives 8.8; a font taller than the label starts
    // at 0.
    const auto y = juce::jmax (juce::jmin (h - valueFont.getHeight(), 0.22f * h), 0.0f);

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (valueFont);
    g.drawText (number, juce::Rectangle<float> (x, y, nw + 1.0f, valueFont.getHeight()),
                juce::Justification::centredLeft, false);
    g.setFont (unitFont);
    // Moving down by the difference of the ascents puts both texts on one baseline.
    g.drawText (unit,
                juce::Rectangle<float> (x + nw, y + valueFont.getAscent() - unitFont.getAscent(), uw + 1.0f,
                                        unitFont.getHeight()),
                juce::Justification::centredLeft, false);
}
