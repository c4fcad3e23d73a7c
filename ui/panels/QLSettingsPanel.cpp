/*
 * Shows the font-size selector on a drawn panel background, with the margin and the selector's
 * bounds both taken as fractions of the component's current size.
 */
#include "ui/panels/QLSettingsPanel.h"

#include "ui/panels/QLPanelDrawing.h"

QLSettingsPanel::QLSettingsPanel (QLManager&)
{
    addAndMakeVisible (fontSizeSelector);
}

QLSettingsPanel::~QLSettingsPanel() = default;

void QLSettingsPanel::refreshAudioDeviceList()
{
}

void QLSettingsPanel::paint (juce::Graphics& g)
{
    // A panel 400 px wide gets a margin of 6 px on all four sides.
    const auto m = juce::roundToInt (0.015f * (float) getWidth());
    QLPanelDrawing::drawPanel (g, getLocalBounds().reduced (m).toFloat());
}

void QLSettingsPanel::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    fontSizeSelector.setBounds (juce::roundToInt (0.08f * w), juce::roundToInt (0.08f * h), juce::roundToInt (0.3f * w),
                                juce::roundToInt (0.06f * h));
}
