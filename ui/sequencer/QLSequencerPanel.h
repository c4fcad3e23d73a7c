#pragma once

#include "ui/foundation/QLMultiButton.h"
#include "ui/sequencer/QLDriveComponent.h"
#include "ui/sequencer/QLFlowModeChooser.h"
#include "ui/sequencer/QLRangeBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QLManager;

/** The main editing panel: flow-mode chooser, range bar, step area and drive slot. [message thread] */
class QLSequencerPanel : public juce::Component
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
    juce::ComboBox& getFlowModeChooser() noexcept { return flowModeChooser; }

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

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    QLManager& manager;
    QLMultiButton lockButtons { 2, QLveltraceButtonLAF2::horizontal };
    QLFlowModeChooser flowModeChooser;
    QLRangeBar rangeBar;
    QLDriveComponent driveComponent { 0 };
    int normalLayoutHeight = 0;
    bool expanded = false;
    bool driveSelectorShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSequencerPanel)
};
