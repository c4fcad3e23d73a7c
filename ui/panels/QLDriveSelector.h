#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class QLManager;

/** The drive/effect algorithm picker: six cards (None, Density, Drive, Crush, Comb, Lo-Fi) in three
    columns and two rows, the current algorithm's card highlighted. A click applies a card as one undo
    step, a double click applies it and closes the picker, None applies and closes. Escape is consumed
    and keeps it open; a 33 ms timer follows changes made elsewhere while it shows. [message thread] */
class QLDriveSelector : public juce::Component, private juce::Timer
{
public:
    explicit QLDriveSelector (QLManager& manager);
    ~QLDriveSelector() override;

    /** Called after a choice that ends the picking; the editor's body hides the picker. */
    std::function<void()> onClose;

    /** Highlights the current algorithm, scrolls to the top, shows the picker and takes the focus. */
    void showForSlot (int slot);

    /** Applies the algorithm of the card at a display position 0..5 (other values do nothing). */
    void selectCard (int position);

    /** Whether the last showForSlot was for a slot above 0. */
    bool wasShownForLaterSlot() const noexcept { return secondSlot; }

    /** The card at a display position 0..5. */
    juce::Button& getCard (int position) { return *cards[(size_t) position]; }
    /** The display position that keyboard navigation starts from. */
    int getFocusedPosition() const noexcept { return focusedPosition; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The algorithm's icon recoloured, from the embedded images; null when the image is missing.
        Algorithm 0..5 (others give null). [message thread] */
    static std::unique_ptr<juce::Drawable> createAlgorithmIcon (int algorithm, juce::Colour colour);

    /** Arrows move the card focus (wrapping), Return applies the focused card, Escape is consumed. */
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    /** One card: icon, name in the algorithm's colour and a three-line description. */
    class Card : public juce::Button
    {
    public:
        Card (int algorithm, const juce::String& name, const juce::String& description, juce::Colour colour);

        std::function<void()> onDoubleClick;
        const int algorithm;
        const juce::Colour colour;
        std::unique_ptr<juce::Drawable> icon;

        void mouseDoubleClick (const juce::MouseEvent& e) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        const juce::String description;
    };

private:
    void timerCallback() override;
    int currentAlgorithm() const;
    void updateToggles (int algorithm);
    bool isDragScrolling() const;

    QLManager& manager;
    juce::Component content;
    juce::Viewport viewport;
    std::array<std::unique_ptr<Card>, 6> cards;
    bool secondSlot = false;
    int focusedPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDriveSelector)
};
