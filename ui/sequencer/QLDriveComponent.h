#pragma once

#include "ui/foundation/QLDriveSlotButtons.h"
#include "ui/foundation/QLMultiStateButton.h"
#include "ui/foundation/QLTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One drive/effect slot: its menu button, add-effect button and power button. [message thread] */
class QLDriveComponent : public juce::Component, public QLDriveSlotButtons
{
public:
    /** The slot with this number (0 for the drive). */
    explicit QLDriveComponent (int slot);
    ~QLDriveComponent() override;

    /** Fired by the menu and add-effect buttons. */
    std::function<void()> onMenuClicked;

    juce::TextButton& getMenuButton() noexcept { return menuButton; }
    juce::TextButton& getAddEffectButton() noexcept { return addEffectButton; }
    QLMultiStateButton& getPowerButton() noexcept { return *powerButton; }
    /** The text button inside the power button, which takes its clicks. */
    QLTextButton& getPowerTextButton() noexcept { return *powerTextButton; }

    // What the desktop mouse listener asks of the slot.
    juce::Component* getPowerTextButton() const noexcept override { return powerTextButton; }
    juce::Button* getMenuButton() const noexcept override { return const_cast<juce::TextButton*> (&menuButton); }
    const std::function<void()>& getMenuAction() const noexcept override { return onMenuClicked; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextButton menuButton;
    juce::TextButton addEffectButton;
    QLTextButton* powerTextButton = nullptr;
    std::unique_ptr<QLMultiStateButton> powerButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDriveComponent)
};
