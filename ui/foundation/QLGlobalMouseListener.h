#pragma once

#include "ui/foundation/QLMidiPopupLAF.h"
#include "ui/foundation/QLTouchAndHold.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;

/** The editor's desktop-wide mouse listener: a right click, or on touch screens a long press, on a
    MIDI-mappable control inside its editor opens the small menu that learns, unlearns or (for a
    quick-preset slot) clears it. The control is found by its component ID. The sequencer-mode
    chooser (QLModePopupChooser) and a drive slot's power button (QLDriveSlotButtons) take a right
    click without Shift for their own action instead.

    Registered with juce::Desktop::addGlobalMouseListener by the editor, it hears the events of every
    component in the process and keeps to those strictly inside its editor. [message thread] */
class QLGlobalMouseListener : public juce::MouseListener
{
public:
    /** Pixels a press may move before its long press is dropped. */
    static constexpr int longPressDragLimit = 9;

    /** Menu results. */
    static constexpr int learnOrRemoveResult = 1;
    static constexpr int clearPresetResult = 2;

    /** Handles the events of the components inside editor (the editor that owns this listener) with
        the given manager's mapping table and library. [message thread] */
    QLGlobalMouseListener (QLManager& manager, juce::Component& editor);
    ~QLGlobalMouseListener() override;

    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;

    /** The right-click and long-press action for the event's component: its own action or the menu.
        [message thread] */
    void showPopupForComponent (const juce::MouseEvent& e);

    /** Whether a press may start a long press: a touch press (QLTouchAndHold::isTouchPress) without the
        right button, not on a text button that runs its own long press, and not on "Freeze",
        "Instant" or "Temporal_Bypass". [message thread] */
    static bool acceptsLongPress (const juce::MouseEvent& e);

    /** The menu built last, or null; the framework shows a copy of it. [message thread] */
    const juce::PopupMenu* getMenu() const noexcept { return menu.get(); }

    /** The long-press timer; for inspection. [message thread] */
    const QLTouchAndHold& getTouchAndHold() const noexcept { return *touchAndHold; }

private:
    bool isInsideEditor (const juce::Component* component) const noexcept;
    void handleMenuResult (int result, int controlIndex, bool mapped, const juce::String& controlId);

    juce::Component::SafePointer<juce::Component> editor;
    QLManager& manager;
    QLMidiPopupLAF menuLook;
    std::unique_ptr<juce::PopupMenu> menu;
    std::unique_ptr<QLTouchAndHold> touchAndHold;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QLGlobalMouseListener)
    JUCE_DECLARE_NON_COPYABLE (QLGlobalMouseListener)
};
