#include "ui/panels/QLBottomPanel.h"

#include "core/QLColours.h"
#include "ui/panels/QLPanelDrawing.h"

QLBottomPanel::QLBottomPanel (QLManager&)
{
    quickPresetButton.setComponentID ("Quick_Preset_1");
    quickPresetButton.setButtonText ("1");
    quickPresetButton.setColour (juce::TextButton::buttonColourId, QLColours::quickPresetGrey);
    quickPresetButton.setColour (juce::TextButton::textColourOffId, QLColours::quickPresetText);
    addAndMakeVisible (quickPresetButton);

    expandButton.setComponentID ("expandButton");
    expandButton.setButtonText ("+");
    expandButton.setColour (juce::TextButton::buttonColourId, QLColours::controlBackground);
    expandButton.setColour (juce::TextButton::buttonOnColourId, QLColours::controlBackground);
    expandButton.setColour (juce::TextButton::textColourOffId, QLColours::iconGrey);
    expandButton.setColour (juce::TextButton::textColourOnId, QLColours::accentYellow);
    expandButton.onClick = [this]
    {
        if (onExpandClicked)
            onExpandClicked();
    };
    addAndMakeVisible (expandButton);
    setExpandButtonState (false);
}

QLBottomPanel::~QLBottomPanel() = default;

void QLBottomPanel::setExpandButtonState (bool expanded)
{
    expandButton.setToggleState (expanded, juce::dontSendNotification);
    expandButton.setTooltip (expanded ? "Restore sequencer size" : "Expand sequencer");
}

void QLBottomPanel::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat());
}

void QLBottomPanel::resized()
{
    const auto h = getHeight();
    const auto inset = juce::roundToInt (0.2f * (float) h);
    const auto side = juce::jmax (0, h - 2 * inset);
    quickPresetButton.setBounds (inset, inset, juce::roundToInt (1.6f * (float) side), side);
    expandButton.setBounds (getWidth() - inset - side, inset, side, side);
}
