#pragma once

#include "core/QLManager.h"
#include "presets/QLLibraryManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLDrawableButton.h"
#include "ui/foundation/QLTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The bar along the bottom of the editor: the sequencer's expand button, the quick-preset slots 1 to 14
    and the clear button. A click stores into an empty slot or recalls an occupied one, a hold overwrites
    a slot and flashes it; each is one undo step through the library, whose quickPresetsChanged sets the
    looks. [message thread] */
class QLBottomPanel : public juce::Component,
                      private juce::Timer,
                      public QLLibraryManager::Listener,
                      public QLSequencer::Listener,
                      public QLManager::Listener
{
public:
    /** The slots the bar shows (the library keeps two more, reached through MIDI). */
    static constexpr int numSlotButtons = 14;
    /** Ticks of the hold flash, 16 ms each. */
    static constexpr int flashSteps = 30;
    static constexpr int flashIntervalMs = 16;

    /** The slot buttons' look: a rounded cell in the slot's colour ("loaded", "occupied", or empty),
        brightened by "triggerAfterHoldActionBrigth"; the number, or "+" for an empty slot. */
    class QLQuickPresetButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        /** The cell colour for the button's properties. */
        static juce::Colour getCellColour (const juce::Button& button);

        /** @internal */
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override;
        /** @internal */
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override;
    };

    explicit QLBottomPanel (QLManager& manager);
    ~QLBottomPanel() override;

    /** Sets the expand button's toggle state, name and tooltip. */
    void setExpandButtonState (bool expanded);

    /** Fired when the expand button is clicked. */
    std::function<void()> onExpandClicked;

    QLDrawableButton& getExpandButton() noexcept { return expandButton; }
    QLDrawableButton& getClearButton() noexcept { return *clearButton; }
    /** Slot button 0..13. */
    QLTextButton& getSlotButton (int index) noexcept { return *slotButtons[(size_t) index]; }
    /** True while the hold flash runs. */
    bool isFlashing() const noexcept { return isTimerRunning(); }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void quickPresetsChanged() override;
    /** One tick of the hold flash. [message thread] */
    void timerCallback() override;

private:
    void runAsUndoStep (const std::function<void()>& edit);
    void startFlash (int slot);
    void setSlotBrightness (int slot, float brightness);

    QLManager& manager;
    QLQuickPresetButtonLAF slotLook;
    std::array<std::unique_ptr<QLTextButton>, numSlotButtons> slotButtons;
    std::unique_ptr<QLDrawableButton> clearButton;
    QLDrawableButton expandButton;
    float flashBrightness = 0.0f;
    float flashRestBrightness = 0.0f;
    int flashStepsLeft = 0;
    float flashStep = 0.0f;
    juce::uint8 flashSlot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLBottomPanel)
};
