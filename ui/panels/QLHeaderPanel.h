#pragma once

#include "core/QLManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLControlButton.h"
#include "ui/foundation/QLDrawableButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLPresetController;
class QLTransportComponent;

/** The bar along the top of the editor: logo (info panel), transport, Bypass, the preset controller,
    Undo, Redo and Settings. It keeps no state: clicks call the model, the displays follow its
    callbacks. It paints nothing itself; clicks go only to its children. [message thread] */
class QLHeaderPanel : public juce::Component, public QLManager::Listener, public QLSequencer::Listener
{
public:
    explicit QLHeaderPanel (QLManager& manager);
    ~QLHeaderPanel() override;

    juce::DrawableButton& getLogoButton() noexcept { return logoButton; }
    QLControlButton& getBypassButton() noexcept { return bypassButton; }
    QLDrawableButton& getSettingsButton() noexcept { return *settingsButton; }
    QLDrawableButton& getUndoButton() noexcept { return *undoButton; }
    QLDrawableButton& getRedoButton() noexcept { return *redoButton; }
    QLPresetController& getPresetController() noexcept { return *presetController; }
    QLTransportComponent& getTransport() noexcept { return *transport; }

    /** @internal */
    void resized() override;
    /** @internal */
    void extraPanelChanged (QLExtraPanel panel) override;
    /** @internal */
    void bypassChanged (bool bypass) override;

private:
    QLManager& manager;
    juce::DrawableButton logoButton { "Veltrace 2", juce::DrawableButton::ImageFitted };
    std::unique_ptr<QLDrawableButton> settingsButton, undoButton, redoButton;
    QLControlButton bypassButton { "Bypass" };
    std::unique_ptr<QLPresetController> presetController;
    std::unique_ptr<QLTransportComponent> transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLHeaderPanel)
};
