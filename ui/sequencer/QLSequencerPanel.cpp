#include "ui/sequencer/QLSequencerPanel.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/panels/QLPanelDrawing.h"

QLSequencerPanel::QLSequencerPanel (QLManager& m)
    : manager (m)
    , modeChooser (m.getSequencer())
    , modeSelection (m)
    , rangeBar (m, m.getSequencer().getSequenceRange(), true)
{
    auto& sequencer = manager.getSequencer();

    lockButtons.flexDirection = juce::FlexBox::Direction::row;
    lockButtons.buttons[0]->setComponentID ("Lock_Steps_Active");
    lockButtons.buttons[1]->setComponentID ("Reset_Lock_Steps");

    modeSelection.updateModeViews = [this]
    {
        modeChooser.updateFromSequencer();
        if (onLayoutChanged)
            onLayoutChanged();
        resized();
    };
    modeSelection.onSnakeModeSelected = [this]
    {
        if (onSnakeModeSelected)
            onSnakeModeSelected();
    };
    modeSelection.grabSnakeKeyboardFocus = [this] { grabSnakeKeyboardFocus(); };
    modeChooser.onModeSelected = [this] (QLSequencerMode mode) { modeSelection.select (mode); };
    addAndMakeVisible (modeChooser);

    leftLane = std::make_unique<QLSlidersSequencer> (true, manager);
    rightLane = std::make_unique<QLSlidersSequencer> (false, manager);
    addAndMakeVisible (*leftLane);
    addAndMakeVisible (*rightLane);

    rangeBar.setComponentID (QLControlIDs::sequenceRangeBar);
    rangeBar.setTooltip (getTooltipText (QLControlIDs::sequenceRangeBar));
    rangeBar.trackInsetPercent = 44.0f;
    rangeBar.setNumSteps (sequencer.getNumSteps());
    rangeBar.onRangeChanged = [this] (juce::Range<juce::uint8> range)
    { manager.getSequencer().setSequenceRange (range, false); };
    addAndMakeVisible (rangeBar);

    driveComponent.onMenuClicked = [this]
    {
        if (onShowDriveSelector)
            onShowDriveSelector (0);
    };
    addAndMakeVisible (driveComponent);

    sequencer.addListener (this);
    startTimer (timerIntervalMs);
}

QLSequencerPanel::~QLSequencerPanel()
{
    stopTimer();
    manager.getSequencer().removeListener (this);
}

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

void QLSequencerPanel::numOfStepsChanged (juce::uint8 numSteps)
{
    rangeBar.setNumSteps (numSteps);
}

void QLSequencerPanel::sequenceRangeChanged (juce::Range<unsigned char> range)
{
    rangeBar.setRange (range.getStart(), range.getEnd());
}

void QLSequencerPanel::timerCallback()
{
    modeChooser.updateFromSequencer();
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
    const auto chooserSide = 2 * rowHeight;
    modeChooser.setBounds (m, m, chooserSide, chooserSide);
    const auto driveWidth = juce::roundToInt (0.35f * w);
    driveComponent.setBounds (getWidth() - m - driveWidth, m, driveWidth, rowHeight);

    const auto barY = juce::jmax (0, getHeight() - m - rowHeight);
    const auto laneX = 2 * m + chooserSide;
    const auto laneWidth = juce::jmax (0, getWidth() - laneX - m);
    rangeBar.setBounds (laneX, barY, laneWidth, rowHeight);

    const auto lanesTop = 2 * m + rowHeight;
    const auto lanesHeight = juce::jmax (0, barY - m - lanesTop);
    const auto laneHeight = lanesHeight / 2;
    leftLane->setBounds (laneX, lanesTop, laneWidth, laneHeight);
    rightLane->setBounds (laneX, lanesTop + laneHeight, laneWidth, laneHeight);
}
