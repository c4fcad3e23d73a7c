#include "ui/panels/QLControlPanel.h"

#include "ui/panels/QLPanelDrawing.h"

QLControlPanel::QLControlPanel (QLManager&)

{
}

QLControlPanel::~QLControlPanel() = default;

void QLControlPanel::setLockButtons (juce::Component* buttons)
{
    lockButtons = buttons;
    if (buttons != nullptr)
    {
        buttons->setVisible (true);
        addChildComponent (buttons);
    }
    resized();
}

void QLControlPanel::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat());
}

void QLControlPanel::resized()
{
    if (lockButtons == nullptr)
        return;

    const auto h = (float) getHeight();
    const auto bh = juce::roundToInt (0.3f * h);
    lockButtons->setBounds (getWidth() - juce::roundToInt (0.03f * (float) getWidth()) - 2 * bh, (getHeight() - bh) / 2,
                            2 * bh, bh);
}
