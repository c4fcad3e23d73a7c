#include "ui/panels/QLHeaderPanel.h"

#include "core/QLColours.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/panels/QLPanelDrawing.h"

QLHeaderPanel::QLHeaderPanel (QLManager&)

{
    auto& images = QLImageCache::getInstance();
    bypassButton.setComponentID ("Bypass");
    bypassButton.setColour (juce::DrawableButton::textColourId, QLColours::controlTextGrey);
    bypassButton.setColour (juce::DrawableButton::textColourOnId, QLColours::accentYellow);
    freezeButton.setComponentID ("Freeze");
    freezeButton.setImages (images.bpoff.get(), nullptr, nullptr, nullptr, images.bpon.get());
    // The look writes the name over the left part; the icon sits right of it.
    freezeButton.imageLeftPercent = 70.0f;
    freezeButton.imageWidthFactor = 0.22f;
    freezeButton.setColour (juce::DrawableButton::backgroundColourId, QLColours::controlBackground);
    freezeButton.setColour (juce::DrawableButton::backgroundOnColourId, QLColours::controlPanelBlue);
    freezeButton.setColour (juce::DrawableButton::textColourId, QLColours::controlTextGrey);
    freezeButton.setColour (juce::DrawableButton::textColourOnId, QLColours::darkBackground);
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
