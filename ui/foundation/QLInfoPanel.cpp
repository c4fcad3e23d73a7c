#include "ui/foundation/QLInfoPanel.h"

#include "core/QLColours.h"

QLInfoPanel::QLInfoPanel()
    : juce::Button ("Info")
{
}

void QLInfoPanel::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (QLColours::darkBackground);
}
