#include "ui/panels/QLHeaderPanel.h"

#include "ui/foundation/QLImageCache.h"
#include "ui/panels/QLPanelDrawing.h"

QLHeaderPanel::QLHeaderPanel (QLManager&)

{
    auto& images = QLImageCache::getInstance();
    bypassButton.setComponentID ("Bypass");
    bypassButton.setImages (images.bypassdef.get(), nullptr, nullptr, nullptr, images.bypassclicked.get());
    freezeButton.setComponentID ("Freeze");
    freezeButton.setImages (images.bpoff.get(), nullptr, nullptr, nullptr, images.bpon.get());
    addAndMakeVisible (bypassButton);
    addAndMakeVisible (freezeButton);
}

QLHeaderPanel::~QLHeaderPanel() = default;

void QLHeaderPanel::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat());
}

void QLHeaderPanel::resized()
{
    const auto h = (float) getHeight();
    const auto w = (float) getWidth();
    const auto bh = juce::roundToInt (0.6f * h);
    const auto bw = juce::roundToInt (0.13f * w);
    const auto y = (getHeight() - bh) / 2;
    const auto gap = juce::roundToInt (0.012f * w);
    bypassButton.setBounds (getWidth() - gap - bw, y, bw, bh);
    freezeButton.setBounds (bypassButton.getX() - gap - bw, y, bw, bh);
}
