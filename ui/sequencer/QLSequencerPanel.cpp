#include "ui/sequencer/QLSequencerPanel.h"

#include "core/QLManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/panels/QLPanelDrawing.h"

QLSequencerPanel::QLSequencerPanel (QLManager& m)
    : manager (m)
{
    lockButtons.flexDirection = juce::FlexBox::Direction::row;
    lockButtons.buttons[0]->setComponentID ("Lock_Steps_Active");
    lockButtons.buttons[1]->setComponentID ("Reset_Lock_Steps");

    flowModeChooser.setComponentID ("Flow_Mode");
    flowModeChooser.addItemList ({ "FLOW OFF", "FLOW ON" }, 1);
    // Shows the first entry without telling anyone: opening the editor writes no model value.
    flowModeChooser.setSelectedItemIndex (0, juce::dontSendNotification);
    addAndMakeVisible (flowModeChooser);
    addAndMakeVisible (rangeBar);

    driveComponent.onMenuClicked = [this]
    {
        if (onShowDriveSelector)
            onShowDriveSelector (0);
    };
    addAndMakeVisible (driveComponent);
}

QLSequencerPanel::~QLSequencerPanel() = default;

bool QLSequencerPanel::isSnakeMode() const noexcept
{
    return manager.getSequencer().getMode() == QLSequencer::Mode::snake;
}

void QLSequencerPanel::setExpanded (bool shouldBeExpanded)
{
    if (isSnakeMode() || expanded == shouldBeExpanded)
        return;

    expanded = shouldBeExpanded;
    if (onLayoutChanged)
        onLayoutChanged();
    resized();
    repaint();
}

void QLSequencerPanel::grabSnakeKeyboardFocus()
{
    if (isSnakeMode() && isShowing() && juce::Component::getCurrentlyModalComponent() == nullptr)
        grabKeyboardFocus();
}

void QLSequencerPanel::setDriveSelectorShown (bool shown, int slot)
{
    driveComponent.getMenuButton().setToggleState (shown && slot == 0, juce::dontSendNotification);
    driveSelectorShown = shown;
}

void QLSequencerPanel::paint (juce::Graphics& g)
{
    QLPanelDrawing::drawPanel (g, getLocalBounds().toFloat());
}

void QLSequencerPanel::resized()
{
    // The step area keeps its normal proportions while the panel covers the header and control panel.
    const auto w = (float) getWidth();
    const auto h = (float) (normalLayoutHeight >= 1 ? normalLayoutHeight : getHeight());
    const auto m = juce::roundToInt (0.02f * w);
    const auto rowHeight = juce::roundToInt (0.07f * h);
    flowModeChooser.setBounds (m, m, juce::roundToInt (0.2f * w), rowHeight);
    const auto driveWidth = juce::roundToInt (0.35f * w);
    driveComponent.setBounds (getWidth() - m - driveWidth, m, driveWidth, rowHeight);
    const auto barY = getHeight() - m - rowHeight;
    rangeBar.setBounds (m, juce::jmax (0, barY), juce::jmax (0, getWidth() - 2 * m), rowHeight);
}
