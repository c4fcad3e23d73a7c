/*
 * Paints a value label's text on one line, centred across the full width.
 */
#include "ui/foundation/QLAlignedValueLabel.h"

QLAlignedValueLabel::QLAlignedValueLabel (const juce::String& name, const juce::String& text)
    : QLFixedLabel (name, text)
{
}

QLAlignedValueLabel::~QLAlignedValueLabel() = default;

void QLAlignedValueLabel::paint (juce::Graphics& g)
{
    const auto valueFont = getLookAndFeel().getLabelFont (*this);
    const auto h = (float) getHeight();
    // Normally 22% down, higher if the text would overrun the bottom: height 40 gives 8.8 for a 20
    // high font, 2 for a 38 high one.
    const auto y = juce::jmax (juce::jmin (h - valueFont.getHeight(), 0.22f * h), 0.0f);

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (valueFont);
    g.drawText (getText(), juce::Rectangle<float> (0.0f, y, (float) getWidth(), valueFont.getHeight()),
                juce::Justification::centred, false);
}
