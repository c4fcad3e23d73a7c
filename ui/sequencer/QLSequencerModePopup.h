#pragma once

#include "ui/sequencer/QLSequencerMode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The mode chooser's popup: five cards (Flow, Gated, Binary, Draw, Snake from left to right) on a dark
    rounded panel with a 12-pixel shadow margin, 1114 x 253 before its owner scales it. A card click, Return
    or Space picks a mode; the arrows move the focus round the row; Escape closes. [message thread] */
class QLSequencerModePopup : public juce::Component
{
public:
    /** Natural size of the popup, pixels. */
    static constexpr int popupWidth = 1114;
    static constexpr int popupHeight = 253;
    /** Shadow margin that takes no clicks, pixels. */
    static constexpr int shadowMargin = 12;
    static constexpr int numCards = 5;

    /** One card: icon, name and description of a mode; its toggle marks the current mode. */
    class Card : public juce::Button
    {
    public:
        /** The card of row 0..4. */
        explicit Card (int row);
        ~Card() override;

        QLSequencerMode getMode() const noexcept { return mode; }

        /** @internal */
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        QLSequencerMode mode;
        std::unique_ptr<juce::Drawable> offIcon, onIcon;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Card)
    };

    /** Called with the mode of the card that was picked. */
    std::function<void (QLSequencerMode)> onResult;

    /** A popup with the card of the current mode on and focused. */
    explicit QLSequencerModePopup (QLSequencerMode current);
    ~QLSequencerModePopup() override;

    /** The mode shown in a row, and the row of a mode. */
    static QLSequencerMode modeOfRow (int row) noexcept;
    static int rowOfMode (QLSequencerMode mode) noexcept;

    /** Leaves the modal state, hides the popup, then reports the row's mode through onResult. */
    void selectRow (int row);
    /** Leaves the modal state and hides the popup without a result. */
    void close();

    Card& getCard (int row) noexcept { return *cards[(size_t) row]; }
    int getFocusedRow() const noexcept { return focusedRow; }

    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;
    /** @internal */
    void inputAttemptWhenModal() override;

private:
    std::array<std::unique_ptr<Card>, numCards> cards;
    juce::Image shadowImage;
    int focusedRow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSequencerModePopup)
};
