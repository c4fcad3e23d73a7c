#pragma once

#include "core/QLPlayhead.h"
#include "sequencer/QLSequencer.h"
#include "ui/draw/QLDrawEditor.h"
#include "ui/foundation/QLMultiButton.h"
#include "ui/foundation/QLMultiSliderBox.h"
#include "ui/foundation/QLMultiTextButton.h"
#include "ui/foundation/QLSliderBox.h"
#include "ui/sequencer/QLDisintegrationComponent.h"
#include "ui/sequencer/QLDriveComponent.h"
#include "ui/sequencer/QLFilterComponent.h"
#include "ui/sequencer/QLInfinityComponent.h"
#include "ui/sequencer/QLRangeBar.h"
#include "ui/sequencer/QLSequencerModeComponent.h"
#include "ui/sequencer/QLSequencerModeSelection.h"
#include "ui/sequencer/QLShiftComponent.h"
#include "ui/sequencer/QLSlidersSequencer.h"
#include "ui/sequencer/QLSnakeComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QLManager;

/** The main editing panel: mode chooser, MONO/STEREO, RATE and STEPS, the signal chain (filter section and
    drive slot), infinity, range bar, step lanes, draw editor, snake board, shift buttons, SWING,
    disintegration and the lock pair that the control panel shows. It lays them out in the normal,
    expanded, snake and picker variants, follows the model through its listener calls and its 33 ms timer,
    and turns every edit of its own controls into sequencer calls, one undo step each. [message thread] */
class QLSequencerPanel : public juce::Component,
                         public QLSequencer::Listener,
                         public juce::Button::Listener,
                         public juce::Slider::Listener,
                         public QLPlayhead::Listener,
                         public juce::Timer
{
public:
    /** Period of the panel's timer, in milliseconds. */
    static constexpr int timerIntervalMs = 33;

    /** Fired after the expanded state changes and when the panel enters or leaves the snake layout. */
    std::function<void()> onLayoutChanged;
    /** Fired when Snake is picked in the mode chooser, after the mode is set (also when it already was). */
    std::function<void()> onSnakeModeSelected;
    /** Fired with slot 0 when the drive slot's menu button is clicked. */
    std::function<void (int slot)> onShowDriveSelector;

    /** Builds every child from the manager's sequencer without writing into the model. */
    explicit QLSequencerPanel (QLManager& manager);
    ~QLSequencerPanel() override;

    //==============================================================================
    /** The lock-steps pair, owned here and shown by the control panel. */
    juce::Component* getLockButtons() noexcept { return lockButtons.get(); }
    /** The sequence range bar; the editor places the picker from its top edge down. */
    QLRangeBar* getRangeBar() noexcept { return rangeBar.get(); }
    /** The panel's height in the normal layout, in pixels; 0 or less means unknown. */
    void setNormalHeight (int height) noexcept { normalHeight = height; }
    int getNormalHeight() const noexcept { return normalHeight; }

    /** Whether the sequencer's mode is snake. */
    bool isSnakeMode() const noexcept;
    bool isExpanded() const noexcept { return expanded; }
    /** Enters or leaves the expanded layout; nothing in snake mode or when unchanged. Ends pending draw
        edits first, then tells onLayoutChanged and lays out. */
    void setExpanded (bool shouldBeExpanded);
    /** Enters or leaves the state in which the algorithm picker covers the step area; the drive slot's
        menu button shows toggled exactly for shown and slot 0. */
    void setDriveSelectorShown (bool shown, int slot);
    bool isDriveSelectorShown() const noexcept { return driveSelectorShown; }
    /** In snake mode, while the board shows, gives the board keyboard focus unless a text input has it or
        a modal component that does not accept the board's events is active. */
    void grabSnakeKeyboardFocus();

    /** Shows the sequencer's mode: view visibility and enablement, then the layout; tells onLayoutChanged
        when the snake flag changed. */
    void updateModeViews();
    /** Shows the sequencer's filter range in MIN, MAX, POSITION and DEPTH, without notification. */
    void refreshFilterRange();

    /** Shrinks the font (never enlarges it) so that every candidate value text of the box (its sample
        texts, then its slider's texts at minimum and maximum, or the twelve step divisions) fits each
        value label of its slider; the narrowest label wins. */
    static void fitValueFont (const QLSliderBox& box, juce::Font& font);
    /** The text with every digit replaced by the font's widest digit ("0" on a tie). */
    static juce::String widestDigitText (const juce::String& text, const juce::Font& font);

    //==============================================================================
    QLDriveComponent& getDriveComponent() noexcept { return *driveComponent; }
    QLFilterComponent& getFilterComponent() noexcept { return *filterComponent; }
    /** The container of the filter section and the drive slot. */
    juce::Component& getSignalChainArea() noexcept { return signalChainArea; }
    QLSequencerModeComponent& getModeChooser() noexcept { return *modeSelector; }
    QLSequencerModeSelection& getModeSelection() noexcept { return modeSelection; }
    /** The step lane of the left (true) or right sequence. */
    QLSlidersSequencer& getLane (bool left) noexcept { return left ? *leftSliders : *rightSliders; }
    QLDrawEditor& getDrawEditor() noexcept { return *drawEditor; }
    QLSnakeComponent& getSnakeBoard() noexcept { return *snakeBoard; }
    QLMultiTextButton& getStereoButtons() noexcept { return *stereoButtons; }
    QLMultiSliderBox& getRateStepsBox() noexcept { return *rateStepsBox; }
    QLSliderBox& getSwingBox() noexcept { return *swingBox; }
    QLMultiButton& getLockPair() noexcept { return *lockButtons; }
    QLInfinityComponent& getInfinityComponent() noexcept { return *infinityComponent; }
    QLDisintegrationComponent& getDisintegrationComponent() noexcept { return *disintegrationComponent; }
    QLShiftComponent& getShiftButton (bool left) noexcept { return left ? *shiftLeftButton : *shiftRightButton; }

    //==============================================================================
    /** @internal */
    void buttonClicked (juce::Button* button) override;
    /** @internal */
    void sliderValueChanged (juce::Slider* slider) override;
    /** @internal */
    void quantizationChanged (juce::uint8 index, bool triplet) override;
    /** @internal */
    void numOfStepsChanged (juce::uint8 numSteps) override;
    /** @internal */
    void sequenceRangeChanged (juce::Range<unsigned char> range) override;
    /** @internal */
    void stereoSequencerActiveChanged (bool stereo) override;
    /** @internal */
    void infinityProgressChanged() override;
    /** @internal */
    void infinityStepsChanged (juce::uint8 steps) override;
    /** @internal */
    void infinityActiveChanged (bool active) override;
    /** @internal */
    void smoothChanged (double smooth) override;
    /** @internal */
    void shuffleChanged (double shuffle) override;
    /** @internal */
    void disintegrationActiveChanged (bool active) override;
    /** @internal */
    void disGrowActiveChanged (bool active) override;
    /** @internal */
    void disGrowStepsSizeChanged (juce::uint8 steps) override;
    /** @internal */
    void disintegrationProgressChanged() override;
    /** @internal */
    void dryWetChanged (double dryWet) override;
    /** @internal */
    void lockStepsActiveChanged (bool active) override;
    /** @internal */
    void minFilterFrequencyChanged (float hz) override;
    /** @internal */
    void maxFilterFrequencyChanged (float hz) override;
    /** @internal */
    void filterResonanceChanged (float resonance) override;
    /** @internal */
    void filterTypeChanged (juce::uint8 type) override;
    /** @internal */
    void playingChanged (bool playing) override;
    /** @internal */
    void driveValueChanged (float value) override;
    /** @internal */
    void driveActiveChanged (bool active) override;
    /** @internal */
    void driveMixChanged (float mix) override;
    /** @internal */
    void driveLinkChanged (bool link) override;
    /** @internal */
    void driveStereoChanged (bool stereo) override;
    /** @internal */
    void timerCallback() override;

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;
    /** @internal */
    void resized() override;

private:
    void init_sequencerRangeBar();
    void init_swingBox();
    void init_disintegration_component();
    void init_modeSelector();
    void init_stereo_button();
    void init_quantizationMultiBoxSlider();
    void init_filter_component();
    void init_drive1_component();
    void init_infinity_component();
    void init_lockButtons();
    void init_shiftButtons();
    void applyValueFont();
    void closeModePopup();
    void updateInfinityCountdown (bool playing);
    void updateGrowCountdown (bool playing);

    QLManager& manager;
    QLSequencer& sequencer;
    bool expanded = false;
    bool driveSelectorShown = false;
    bool inDrawMode = false;
    bool inSnakeMode = false;
    std::unique_ptr<QLSnakeComponent> snakeBoard;
    int normalHeight = 0;
    std::unique_ptr<QLDrawEditor> drawEditor;
    std::unique_ptr<QLRangeBar> rangeBar;
    std::unique_ptr<QLSlidersSequencer> leftSliders, rightSliders;
    QLSequencerModeSelection modeSelection;
    std::unique_ptr<QLSequencerModeComponent> modeSelector;
    std::unique_ptr<QLMultiTextButton> stereoButtons;
    std::unique_ptr<QLMultiSliderBox> rateStepsBox;
    std::unique_ptr<QLSliderBox> swingBox;
    std::unique_ptr<QLMultiButton> lockButtons;
    juce::Component signalChainArea;
    std::unique_ptr<QLFilterComponent> filterComponent;
    std::unique_ptr<QLDriveComponent> driveComponent;
    std::unique_ptr<QLInfinityComponent> infinityComponent;
    std::unique_ptr<QLDisintegrationComponent> disintegrationComponent;
    std::unique_ptr<QLShiftComponent> shiftLeftButton, shiftRightButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSequencerPanel)
};
