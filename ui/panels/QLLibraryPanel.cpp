#include "ui/panels/QLLibraryPanel.h"

#include "ui/panels/QLPanelDrawing.h"

QLLibraryPanel::QLLibraryPanel (QLManager&, QLLibraryManager&)
{
}

QLLibraryPanel::~QLLibraryPanel() = default;

void QLLibraryPanel::showSaveControls (bool save)
{
    saveControlsShown = save;
    resized();
    repaint();
}

void QLLibraryPanel::paint (juce::Graphics& g)
{
    const auto m = juce::roundToInt (0.015f * (float) getWidth());
    QLPanelDrawing::drawPanel (g, getLocalBounds().reduced (m, 0).toFloat(), QLColours::libraryBackground);
}
