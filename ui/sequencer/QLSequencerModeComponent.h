#pragma once

#include "ui/foundation/QLDrawableButton.h"
#include "ui/foundation/QLModePopupChooser.h"
#include "ui/sequencer/QLSequencerMode.h"
#include "ui/sequencer/QLSequencerModePopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class QLSequencer;

/** The square sequencer-mode chooser: the current mode's icon under a small down-arrow. A click (and,
    through the editor's desktop mouse listener, a right click without Shift) opens the popup of mode
    cards over the editor, scaled with it; a second click closes it. The chooser only reports the mode the
    user picked through onModeSelected. [message thread] */
class QLSequencerModeComponent : public juce::Component, public juce::ComponentListener, public QLModePopupChooser
{
public:
    /** Called with the mode the user picked (also when it is the current one). */
    std::function<void (QLSequencerMode)> onModeSelected;

    /** A chooser showing the sequencer's mode. */
    explicit QLSequencerModeComponent (QLSequencer& sequencer);
    /** Closes the popup and stops listening to its host. */
    ~QLSequencerModeComponent() override;

    /** The sequencer's state as a chooser mode: snake, draw, binary, else Flow or Gated by the flow switch. */
    static QLSequencerMode readMode (const QLSequencer& sequencer) noexcept;
    /** "Flow", "Gated", "Draw", "Binary" or "Snake". */
    static juce::String getModeName (QLSequencerMode mode);
    /** An embedded icon by resource name, its bounds reset to its content and 0xFF313646 replaced by the
        colour; null for an unknown name. */
    static std::unique_ptr<juce::Drawable> createIcon (const char* resourceName, juce::Colour colour);

    /** Follows the sequencer's mode: icon, name, the arrow's tooltip and the open popup's cards. The panel
        calls it from its timer. */
    void updateFromSequencer();
    /** Opens the popup over the editor (the nearest processor editor, else the top-level component), or
        closes it when it is open. */
    void showPopup() override;
    /** Positions and scales the open popup over its host; nothing while the host has no area. */
    void placePopup();

    QLSequencerMode getCurrentMode() const noexcept { return currentMode; }
    juce::DrawableButton& getMenuButton() noexcept { return menuButton; }
    /** The popup of the last opening (closed ones stay until the next opening), or null. */
    QLSequencerModePopup* getPopup() noexcept { return popup.get(); }
    bool isPopupShowing() const noexcept { return popup != nullptr && popup->isVisible(); }
    /** The component the popup was last shown on. */
    juce::Component* getHost() const noexcept { return host.getComponent(); }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void parentHierarchyChanged() override;
    /** @internal */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    /** @internal */
    void componentVisibilityChanged (juce::Component& component) override;

private:
    QLSequencer& sequencer;
    QLDrawableButton menuButton;
    std::array<std::unique_ptr<juce::Drawable>, 5> modeIcons;
    std::unique_ptr<QLSequencerModePopup> popup;
    juce::Component::SafePointer<juce::Component> host;
    QLSequencerMode currentMode = QLSequencerMode::gated;
    /** Side of the arrow's square, set by the layout. */
    float arrowSide = 0.0f;

    void closePopup();
    void stopListeningToHost();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSequencerModeComponent)
};
