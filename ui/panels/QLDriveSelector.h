#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QLManager;

/** The drive/effect algorithm picker, shown over the lower sequencer area. [message thread] */
class QLDriveSelector : public juce::Component
{
public:
    explicit QLDriveSelector (QLManager& manager);
    ~QLDriveSelector() override;

    /** Fired after a choice is made, and by Escape. */
    std::function<void()> onClose;

    /** Remembers whether slot is above 0, makes itself visible, takes the keyboard focus and repaints. */
    void showForSlot (int slot);

    /** Whether the last showForSlot was for a slot above 0. */
    bool wasShownForLaterSlot() const noexcept { return shownForLaterSlot; }

    /** The icon of an algorithm (0 Density, 1 Drive, 2 Crush, 3 Comb, 4 Lo-Fi, 5 None) built from its
        embedded image and drawn in the colour; null for another algorithm or a missing image. */
    static std::unique_ptr<juce::Drawable> createAlgorithmIcon (int algorithm, juce::Colour colour);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool shownForLaterSlot = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDriveSelector)
};
