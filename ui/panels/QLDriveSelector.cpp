#include "ui/panels/QLDriveSelector.h"

#include "ui/panels/QLPanelDrawing.h"

QLDriveSelector::QLDriveSelector (QLManager&)
{
    setWantsKeyboardFocus (true);
}

QLDriveSelector::~QLDriveSelector() = default;

void QLDriveSelector::showForSlot (int slot)
{
    shownForLaterSlot = slot > 0;
    setVisible (true);
    grabKeyboardFocus();
    repaint();
}

void QLDriveSelector::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat(), QLColours::menuBackground);
}

bool QLDriveSelector::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    if (onClose)
        onClose();
    return true;
}
