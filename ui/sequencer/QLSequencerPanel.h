#pragma once

#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLMultiButton.h"
#include "ui/sequencer/QLDriveComponent.h"
#include "ui/sequencer/QLRangeBar.h"
#include "ui/sequencer/QLSequencerModeComponent.h"
#include "ui/sequencer/QLSequencerModeSelection.h"
#include "ui/sequencer/QLSlidersSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QLManager;

/** The main editing panel: mode chooser, step lanes, range bar and drive slot. [message thread] */
class QLSequencerPanel : public juce::Component, public QLSequencer::Listener, private juce::Timer
{
public:
    explicit QLSequencerPanel (QLManager& manager);
    ~QLSequencerPanel() override;

    /** The lock-steps button pair, owned here and shown by the control panel. */
    juce::Component* getLockButtons() noexcept { return &lockButtons; }
    /** The sequence range bar. */
    QLRangeBar* getRangeBar() noexcept { return &rangeBar; }
    /** The drive slot. */
    QLDriveComponent& getDriveComponent() noexcept { return driveComponent; }
    /** The sequencer-mode chooser and what picking a mode does. */
    QLSequencerModeComponent& getModeChooser() noexcept { return modeChooser; }
    QLSequencerModeSelection& getModeSelection() noexcept { return modeSelection; }
    /** The step lane of the left (true) or right sequence. */
    QLSlidersSequencer& getLane (bool left) noexcept { return left ? *leftLane : *rightLane; }

    /** The panel's height in the normal layout, in pixels; below 1 means its own height. */
    void setNormalHeight (int height) noexcept { normalLayoutHeight = height; }
    int getNormalHeight() const noexcept { return normalLayoutHeight; }

    /** Whether the sequencer's mode is snake. */
    bool isSnakeMode() const noexcept;
    bool isExpanded() const noexcept { return expanded; }
    /** Nothing in snake mode or when unchanged; else stores the flag, tells onLayoutChanged and lays out. */
    void setExpanded (bool shouldBeExpanded);
    /** In snake mode, while showing, gives the panel the keyboard focus. */
    void grabSnakeKeyboardFocus();
    /** Sets the drive slot's menu toggle to shown for slot 0 and remembers whether the picker is shown. */
    void setDriveSelectorShown (bool shown, int slot);
    bool isDriveSelectorShown() const noexcept { return driveSelectorShown; }

    /** Fired after the expanded or snake-mode state changes. */
    std::function<void()> onLayoutChanged;
    /** Fired when Snake is chosen, after the mode is set. */
    std::function<void()> onSnakeModeSelected;
    /** Fired with the slot when the drive slot's menu or add-effect button is clicked. */
    std::function<void (int slot)> onShowDriveSelector;

    /** Period of the mode chooser's refresh, ms. */
    static constexpr int timerIntervalMs = 33;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // QLSequencer::Listener: the range bar follows the model.
    void numOfStepsChanged (juce::uint8 numSteps) override;
    void sequenceRangeChanged (juce::Range<unsigned char> range) override;

private:
    QLManager& manager;
    QLMultiButton lockButtons { 2, QLveltraceButtonLAF2::horizontal };
    QLSequencerModeComponent modeChooser;
    QLSequencerModeSelection modeSelection;
    QLRangeBar rangeBar;
    std::unique_ptr<QLSlidersSequencer> leftLane, rightLane;
    QLDriveComponent driveComponent { 0 };
    int normalLayoutHeight = 0;
    bool expanded = false;
    bool driveSelectorShown = false;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSequencerPanel)
};
