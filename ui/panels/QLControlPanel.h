#pragma once

#include "core/QLManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLControlButton.h"
#include "ui/foundation/QLMultiButton.h"
#include "ui/panels/QLDiceButton.h"
#include "ui/panels/QLDiceButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLComplexitySlider;

/** The generator strip above the sequencer: the dice (new sequence), RANDOM and REMIX (the generator),
    INSTANT (a remix while held), RESET, the complexity slider, the Motion buttons and FREEZE (while
    held). It also shows the sequencer panel's lock buttons without owning them. It keeps no model
    state; releasing a held INSTANT or FREEZE when it stops showing. [message thread] */
class QLControlPanel : public juce::Component,
                       public QLManager::Listener,
                       public juce::Button::Listener,
                       public QLSequencer::Listener
{
public:
    explicit QLControlPanel (QLManager& manager);
    ~QLControlPanel() override;

    /** Shows buttons inside this panel (not owned; kept as a weak reference) and lays out again. */
    void setLockButtons (juce::Component* buttons);

    QLDiceButton& getDiceButton() noexcept { return *diceButton; }
    QLDiceButtonLAF& getDiceLook() noexcept { return diceLook; }
    QLControlButton& getRandomButton() noexcept { return *randomButton; }
    QLControlButton& getRemixButton() noexcept { return *remixButton; }
    QLControlButton& getInstantButton() noexcept { return *instantButton; }
    QLControlButton& getResetButton() noexcept { return *resetButton; }
    QLControlButton& getFreezeButton() noexcept { return *freezeButton; }
    QLMultiButton& getMotionButtons() noexcept { return *motionButtons; }
    QLComplexitySlider& getComplexitySlider() noexcept { return *complexitySlider; }
    bool isInstantHeld() const noexcept { return instantHeld; }
    bool isFreezeHeld() const noexcept { return freezeHeld; }

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void resized() override;
    /** @internal */
    void buttonClicked (juce::Button* button) override;
    /** @internal */
    void motionChanged (juce::uint8 motion) override;
    /** @internal */
    void randomModeChanged (QLRandomMode mode) override;
    /** @internal */
    void freezeChanged (bool freeze) override;
    /** @internal */
    void complexityChanged (double complexity) override;

private:
    void init_freeze_button();
    void init_motion_buttons();
    void pressInstant();
    void releaseInstant();
    void pressFreeze();
    void releaseFreeze();
    void releaseHeldButtons();
    void runAsUndoStep (const std::function<void()>& edit);

    bool instantHeld = false;
    bool freezeHeld = false;
    QLManager& manager;
    QLSequencer* sequencer;
    QLDiceButtonLAF diceLook;
    std::unique_ptr<QLDiceButton> diceButton;
    std::unique_ptr<QLControlButton> randomButton, remixButton, instantButton, resetButton;
    std::unique_ptr<QLMultiButton> motionButtons;
    juce::Component::SafePointer<juce::Component> lockButtons;
    std::unique_ptr<QLControlButton> freezeButton;
    std::unique_ptr<QLComplexitySlider> complexitySlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLControlPanel)
};
