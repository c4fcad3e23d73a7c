#include "ui/sequencer/QLRangeBar.h"

#include "ui/panels/QLPanelDrawing.h"

QLRangeBar::QLRangeBar()
{
    setComponentID ("Sequence_Range_Bar");
}

QLRangeBar::~QLRangeBar() = default;

void QLRangeBar::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat(), QLColours::controlBackground);
}
