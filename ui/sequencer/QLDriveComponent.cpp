#include "ui/sequencer/QLDriveComponent.h"

#include "ui/panels/QLPanelDrawing.h"

QLDriveComponent::QLDriveComponent (int slot)
{
    auto inner = std::make_unique<QLTextButton>();
    powerTextButton = inner.get();
    powerButton = std::make_unique<QLMultiStateButton> (2, std::move (inner));
    powerButton->setComponentID ("drivePower" + juce::String (slot));
    addAndMakeVisible (*powerButton);

    menuButton.setComponentID ("driveMenu" + juce::String (slot));
    menuButton.setButtonText ("DRIVE");
    addEffectButton.setComponentID ("addEffect" + juce::String (slot));
    addEffectButton.setButtonText ("+");
    for (auto* b : { &menuButton, &addEffectButton })
    {
        b->setColour (juce::TextButton::buttonColourId, QLColours::controlBackground);
        b->setColour (juce::TextButton::buttonOnColourId, QLColours::menuItemBackground);
        b->setColour (juce::TextButton::textColourOffId, QLColours::controlTextGrey);
        b->setColour (juce::TextButton::textColourOnId, QLColours::accentYellow);
        b->onClick = [this]
        {
            if (onMenuClicked)
                onMenuClicked();
        };
        addAndMakeVisible (*b);
    }
}

QLDriveComponent::~QLDriveComponent() = default;

void QLDriveComponent::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat(), QLColours::backgroundShadeDark);
}

void QLDriveComponent::resized()
{
    const auto h = getHeight();
    const auto inset = juce::roundToInt (0.15f * (float) h);
    const auto side = juce::jmax (0, h - 2 * inset);
    powerButton->setBounds (inset, inset, side, side);
    addEffectButton.setBounds (getWidth() - inset - side, inset, side, side);
    const auto x = powerButton->getRight() + inset;
    menuButton.setBounds (x, inset, juce::jmax (0, addEffectButton.getX() - inset - x), side);
}
