#pragma once

#include "ui/foundation/QLDriveSlotButtons.h"
#include "ui/foundation/QLMultiStateButton.h"
#include "ui/foundation/QLMultiTextButton.h"
#include "ui/foundation/QLSliderBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLManager;
class QLSequencer;

/** The drive/effect slot of the sequencer panel. With an effect loaded: the menu button (opens the
    algorithm picker), the power button with the algorithm's icon, DRIVE (where the algorithm has it),
    the algorithm's own one or two controls, WET, and LINK and PRE/POST; with none only the add-effect
    plus sign. Colours follow the algorithm's tint and the power state. The panel writes DRIVE, WET, LINK
    and the power state from the model; refreshMenu brings the rest in line on the panel's timer.
    [message thread] */
class QLDriveComponent : public juce::Component, public QLDriveSlotButtons
{
public:
    /** Effect controls of the slot. */
    static constexpr int numEffectBoxes = 7;
    /** The shown algorithm when no effect is loaded. */
    static constexpr int noAlgorithm = 5;

    /** The slot of this index (the panel builds 0) on the manager's sequencer; null shows no effect. */
    QLDriveComponent (QLManager* manager, int slot);
    ~QLDriveComponent() override;

    /** Fired by the menu and add-effect buttons. */
    std::function<void()> onMenuClicked;

    /** Power, drawn with the algorithm's icon (the alternate image while the drive is on). */
    std::unique_ptr<QLMultiStateButton> powerButton;
    std::unique_ptr<QLSliderBox> driveBox, wetBox;
    /** CENTER, FDBK, RATE, TONE (Lo-Fi), HP, TONE (Drive), DEPTH: the effect controls 0..6. */
    std::array<std::unique_ptr<QLSliderBox>, numEffectBoxes> effectBoxes;
    /** DRIVE, WET and the effect boxes: recoloured by setPowerState; the panel sets their value font. */
    std::vector<QLSliderBox*> boxes;
    /** Button 0 LINK, button 1 PRE/POST. */
    std::unique_ptr<QLMultiTextButton> linkPrePost;

    /** Builds the menu and add-effect buttons; run once by the constructor. */
    void initialiseMenu();
    /** The menu button's images for the model's algorithm: grey, tinted while toggled on. */
    void createMenuIcon();
    /** Brings icons, visibility, colours, PRE/POST and the effect values (except a box being dragged)
        in line with the model. */
    void refreshMenu();
    /** PRE/POST text and toggle from the model's chain order. */
    void refreshPrePostLabel();
    /** Colours of the power state: the algorithm's tint (or white) when on, grey when off. */
    void setPowerState (bool on);

    /** The algorithm whose icons and controls are shown; -1 before the first refreshMenu. */
    int getShownAlgorithm() const noexcept { return shownAlgorithm; }

    /** Display name and tint of an algorithm 0..5 (another value reads as 0). */
    static juce::String getAlgorithmName (int algorithm);
    static juce::Colour getAlgorithmTint (int algorithm);

    /** The display text of effect control k (0..6) at value v (0..1; non-finite as the default). */
    static juce::String effectValueText (int k, double v);

    /** Whether a chain order (0..5; another value reads as 0) places effect 1 after the filter. */
    static bool isPostOrder (int order) noexcept;

    juce::DrawableButton& getMenuButton() noexcept { return menuButton; }
    juce::DrawableButton& getAddEffectButton() noexcept { return addEffectButton; }
    /** The inner button of the power button, which takes its clicks. */
    juce::Button& getPowerTextButton() noexcept { return *powerButton->button; }

    // What the desktop mouse listener asks of the slot.
    juce::Component* getPowerTextButton() const noexcept override { return powerButton->button.get(); }
    juce::Button* getMenuButton() const noexcept override { return const_cast<juce::DrawableButton*> (&menuButton); }
    const std::function<void()>& getMenuAction() const noexcept override { return onMenuClicked; }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;

private:
    QLSequencer* getSequencer() const noexcept;
    /** The algorithm the model gives this slot: 0..4, or 5 when none is loaded. */
    int getModelAlgorithm() const noexcept;
    void menuClicked();

    QLManager* manager;
    int slot;
    int shownAlgorithm = -1;
    juce::DrawableButton menuButton { "Choose effect", juce::DrawableButton::ImageRaw };
    juce::DrawableButton addEffectButton { "Add effect", juce::DrawableButton::ImageRaw };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDriveComponent)
};
