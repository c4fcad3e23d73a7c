/*
 * Turns mouse events from the whole desktop into one popup action for controls inside the editor.
 * A press that qualifies starts the hold timer, which a drag or release stops; an expired timer
 * and a right-button release both end in showPopupForComponent. That function first gives a
 * control its own action, then looks up its ID in the mapping table and opens a menu. The menu
 * answers later, so its callback carries the table index, the mapped state and the ID to
 * handleMenuResult.
 */
#include "ui/foundation/QLGlobalMouseListener.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLMidiMappingsManager.h"
#include "presets/QLLibraryManager.h"
#include "ui/foundation/QLDriveSlotButtons.h"
#include "ui/foundation/QLModePopupChooser.h"
#include "ui/foundation/QLTextButton.h"

namespace
{
    /** The table index of a control ID, or -1 when the table has no such control. */
    int findControlIndex (const juce::String& controlId)
    {
        if (controlId.isEmpty())
            return -1;

        for (int i = 0; i < QLMidiMappingsManager::numMappings; ++i)
            if (QLMidiMappingsManager::getControlId (i) == controlId)
                return i;

        return -1;
    }

    /** The quick-preset slot number 1..16 that an ID names, or 0. */
    int getQuickPresetNumber (const juce::String& controlId)
    {
        // An ID that holds the marker but has no trailing digits gives 0, the same answer as for
        // any other control.
        if (! controlId.contains ("Quick_Preset"))
            return 0;

        const auto number = controlId.getTrailingIntValue();
        return (number >= 1 && number <= QLLibraryManager::numQuickPresets) ? number : 0;
    }

    /** The mode chooser that is the component or holds it (its arrow button), or null. */
    juce::Component* findModeChooser (juce::Component& component)
    {
        // The walk starts at the component itself, so a click on the chooser and one on its
        // children find the same object.
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<QLModePopupChooser*> (c) != nullptr)
                return c;

        return nullptr;
    }

    QLDriveSlotButtons* findDriveSlot (juce::Component& component)
    {
        // The walk starts at the parent, so a slot that is itself the component is not found.
        for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            if (auto* slot = dynamic_cast<QLDriveSlotButtons*> (parent))
                return slot;

        return nullptr;
    }
} // namespace

QLGlobalMouseListener::QLGlobalMouseListener (QLManager& m, juce::Component& e)
    : editor (&e)
    , manager (m)
    , touchAndHold (std::make_unique<QLTouchAndHold>())
{
    touchAndHold->holdTime = QLTouchAndHold::defaultHoldTime;
    touchAndHold->onHold = [this] (const juce::MouseEvent* event)
    {
        if (event != nullptr)
            showPopupForComponent (*event);
    };
}

QLGlobalMouseListener::~QLGlobalMouseListener()
{
    // The timer goes first because its callback captures this; the menu goes before the look it
    // refers to.
    touchAndHold.reset();
    menu.reset();
}

bool QLGlobalMouseListener::isInsideEditor (const juce::Component* component) const noexcept
{
    // isParentOf is strict: the editor itself does not count as inside.
    return component != nullptr && editor != nullptr && editor->isParentOf (component);
}

bool QLGlobalMouseListener::acceptsLongPress (const juce::MouseEvent& e)
{
    if (! QLTouchAndHold::isTouchPress (e) || e.mods.isRightButtonDown() || e.eventComponent == nullptr)
        return false;

    // Such a button handles its own hold, and a second timer here would open the menu on top of
    // it.
    if (auto* button = dynamic_cast<QLTextButton*> (e.eventComponent); button != nullptr && button->longPressEnabled)
        return false;

    const auto& id = e.eventComponent->getComponentID();
    return id != QLControlIDs::freeze && id != QLControlIDs::instant && id != QLControlIDs::temporalBypass;
}

void QLGlobalMouseListener::mouseDown (const juce::MouseEvent& e)
{
    if (isInsideEditor (e.eventComponent) && acceptsLongPress (e))
        touchAndHold->startHold (e);
}

void QLGlobalMouseListener::mouseDrag (const juce::MouseEvent& e)
{
    // A move of 8 pixels keeps the hold alive; 9 ends it for this press.
    if (e.getDistanceFromDragStart() >= longPressDragLimit && touchAndHold->isTimerRunning())
        touchAndHold->stopTimer();
}

void QLGlobalMouseListener::mouseUp (const juce::MouseEvent& e)
{
    // The timer is stopped before the popup check, so a released press cannot open the menu later.
    if (touchAndHold->isTimerRunning())
        touchAndHold->stopTimer();

    // JUCE keeps the released button in the modifiers of a mouse-up event, so this test works
    // after the release.
    if (e.mods.isRightButtonDown())
        showPopupForComponent (e);
}

void QLGlobalMouseListener::showPopupForComponent (const juce::MouseEvent& e)
{
    auto* component = e.eventComponent;

    if (! isInsideEditor (component))
        return;

    // A click on a part of the mode chooser counts as one on the chooser.
    if (auto* chooser = findModeChooser (*component); chooser != nullptr && isInsideEditor (chooser))
        component = chooser;

    const bool rightClick = e.mods.isRightButtonDown();

    // The function is public, so an event that is neither a right click nor a valid long press has
    // to be turned away here as well.
    if (! rightClick && ! acceptsLongPress (e))
        return;

    // Shift, or a long press, skips these actions and goes on to the MIDI menu, provided the
    // control's ID is in the table.
    if (rightClick && ! e.mods.isShiftDown())
    {
        if (auto* chooser = dynamic_cast<QLModePopupChooser*> (component))
        {
            chooser->showPopup();
            return;
        }

        // Only the power button counts, not the rest of the slot. The return below applies even
        // when the action is empty or the menu button is already on, so this click does not fall
        // through to the MIDI menu.
        if (auto* slot = findDriveSlot (*component); slot != nullptr && slot->getPowerTextButton() == component)
        {
            const auto* menuButton = slot->getMenuButton();

            // A copy: opening the selector may rebuild the slot.
            if (auto action = slot->getMenuAction();
                action && ! (menuButton != nullptr && menuButton->getToggleState()))
                action();

            return;
        }
    }

    // A copy, because the range bar's ID is replaced below: on a bar 200 wide, a press at x 99
    // means the start and one at 100 the end.
    auto controlId = component->getComponentID();

    // The range bar stands for its two ends.
    if (controlId == QLControlIDs::sequenceRangeBar)
        controlId =
            e.getMouseDownX() < component->getWidth() / 2 ? QLControlIDs::sequenceStart : QLControlIDs::sequenceEnd;

    const auto controlIndex = findControlIndex (controlId);

    if (controlIndex < 0)
        return;

    const auto mapping = manager.getMidiMappingsManager().getMapping (controlIndex);
    // Either a CC or a note makes the control mapped. The flag travels with the menu, so the
    // action matches the label that was shown even if the mapping changes meanwhile.
    const bool mapped = mapping.cc != QLMidiMapping::unassigned || mapping.note != QLMidiMapping::unassigned;

    menu = std::make_unique<juce::PopupMenu>();
    menu->setLookAndFeel (&menuLook);
    menu->addSectionHeader (QLMidiMappingsManager::getControlDisplayName (controlId).toUpperCase());
    // The last argument ticks the item, which QLMidiPopupLAF shows as a different text colour.
    menu->addItem (learnOrRemoveResult, mapped ? "Remove MIDI CC" : "Learn MIDI CC", true, true);

    // Slot numbers start at 1 and the states at 0, so slot 16 reads index 15. An empty slot gets
    // no clear item.
    if (const auto number = getQuickPresetNumber (controlId); number > 0)
        if (manager.getLibraryManager().getQuickPresetStates()[(size_t) (number - 1)].occupied)
            menu->addItem (clearPresetResult, "CLEAR PRESET", true, true);

    // The target area has no size, so the menu opens at the pointer and not along the control's
    // edge.
    const auto mousePosition = e.source.getScreenPosition().roundToInt();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (component)
                             .withTargetScreenArea ({ mousePosition.x, mousePosition.y, 0, 0 })
                             .withParentComponent (editor.getComponent());

    // The menu may close after its editor or its control is gone (the host closed the window, a panel
    // was rebuilt): the result then does nothing.
    menu->showMenuAsync (
        options,
        [safeEditor = editor, safeComponent = juce::Component::SafePointer<juce::Component> (component),
         self = juce::WeakReference<QLGlobalMouseListener> (this), controlIndex, mapped, controlId] (int result)
        {
            if (safeEditor == nullptr || safeComponent == nullptr || self == nullptr)
                return;

            self->handleMenuResult (result, controlIndex, mapped, controlId);
        });
}

// Runs after the menu closes. A dismissed menu returns 0, which matches neither branch and changes
// nothing.
void QLGlobalMouseListener::handleMenuResult (int result, int controlIndex, bool mapped, const juce::String& controlId)
{
    auto& mappings = manager.getMidiMappingsManager();

    if (result == clearPresetResult)
    {
        if (const auto number = getQuickPresetNumber (controlId); number > 0)
        {
            auto& history = manager.getUndoHistory();
            history.beginTransaction();
            manager.getLibraryManager().clearQuickPreset ((juce::uint8) (number - 1));
            history.commitTransaction();
        }
    }
    else if (result == learnOrRemoveResult)
    {
        if (mapped)
            mappings.clearMidiAssignment (controlIndex);
        else
            mappings.startMidiLearn (controlIndex); // refuses the controls that cannot be learned
    }
}
