#pragma once

#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLMultiButton.h"
#include "ui/sequencer/QLDriveComponent.h"
#include "ui/sequencer/QLFilterComponent.h"
#include "ui/sequencer/QLRangeBar.h"
#include "ui/sequencer/QLSequencerModeComponent.h"
#include "ui/sequencer/QLSequencerModeSelection.h"
#include "ui/sequencer/QLSlidersSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QLManager;
class QLSliderBox;

/** The main editing panel: flow-mode chooser, the signal chain (filter section and drive slot), range
    bar and step area. Follows the model through its listener calls and its 33 ms timer; every edit of
    its controls reaches the sequencer as one undo step. [message thread] */
class QLSequencerPanel : public juce::Component,
                         public QLSequencer::Listener,
                         public juce::Button::Listener,
                         public juce::Slider::Listener,
                         public juce::Timer
{
public:
    /** Period of the panel's timer. */
    static constexpr int timerIntervalMs = 33;

    explicit QLSequencerPanel (QLManager& manager);
    ~QLSequencerPanel() override;

    /** The lock-steps button pair, owned here and shown by the control panel. */
    juce::Component* getLockButtons() noexcept { return &lockButtons; }
    /** The sequence range bar. */
    QLRangeBar* getRangeBar() noexcept { return &rangeBar; }
    /** The drive slot. */
    QLDriveComponent& getDriveComponent() noexcept { return *driveComponent; }
    /** The filter section. */
    QLFilterComponent& getFilterComponent() noexcept { return *filterComponent; }
    /** The container of the filter section and the drive slot. */
    juce::Component& getSignalChainArea() noexcept { return signalChainArea; }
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
    /** Shows the drive slot's menu toggled exactly for shown and slot 0; entering the picker state closes
        the range popup; the slot follows the model. */
    void setDriveSelectorShown (bool shown, int slot);
    bool isDriveSelectorShown() const noexcept { return driveSelectorShown; }

    /** Fired after the expanded or snake-mode state changes. */
    std::function<void()> onLayoutChanged;
    /** Fired when Snake is chosen, after the mode is set. */
    std::function<void()> onSnakeModeSelected;
    /** Fired with the slot when the drive slot's menu or add-effect button is clicked. */
    std::function<void (int slot)> onShowDriveSelector;

    /** Shrinks the font (never enlarges it) so that every candidate value text of the box (its sample
        texts, then its slider's texts at minimum and maximum, or the twelve step divisions) fits each
        value label of its slider; the narrowest label wins. */
    static void fitValueFont (const QLSliderBox& box, juce::Font& font);

    /** The text with every digit replaced by the font's widest digit ("0" on a tie). */
    static juce::String widestDigitText (const juce::String& text, const juce::Font& font);

    /** Shows the sequencer's filter range in MIN, MAX, POSITION and DEPTH, without notification. */
    void refreshFilterRange();

    /** @internal */
    void timerCallback() override;
    /** @internal */
    void buttonClicked (juce::Button* button) override;
    /** @internal */
    void sliderValueChanged (juce::Slider* slider) override;
    /** @internal */
    void dryWetChanged (double dryWet) override;
    void smoothChanged (double smooth) override;
    void minFilterFrequencyChanged (float hz) override;
    void maxFilterFrequencyChanged (float hz) override;
    void filterResonanceChanged (float resonance) override;
    void filterTypeChanged (juce::uint8 type) override;
    void driveValueChanged (float value) override;
    void driveActiveChanged (bool active) override;
    void driveMixChanged (float mix) override;
    void driveLinkChanged (bool link) override;
    void driveStereoChanged (bool stereo) override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // QLSequencer::Listener: the range bar follows the model.
    void numOfStepsChanged (juce::uint8 numSteps) override;
    void sequenceRangeChanged (juce::Range<unsigned char> range) override;

private:
    void init_filter_component();
    void init_drive1_component();
    void applyValueFont();

    QLManager& manager;
    QLSequencer& sequencer;
    QLMultiButton lockButtons { 2, QLveltraceButtonLAF2::horizontal };
    QLSequencerModeComponent modeChooser;
    QLSequencerModeSelection modeSelection;
    QLRangeBar rangeBar;
    std::unique_ptr<QLSlidersSequencer> leftLane, rightLane;
    juce::Component signalChainArea;
    std::unique_ptr<QLFilterComponent> filterComponent;
    std::unique_ptr<QLDriveComponent> driveComponent;
    int normalLayoutHeight = 0;
    bool expanded = false;
    bool driveSelectorShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSequencerPanel)
};
