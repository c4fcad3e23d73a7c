#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the desktop mouse listener needs of a drive/effect slot: a right click (without Shift) on the
    slot's power button opens the drive selector instead of the MIDI-learn menu. The listener finds the
    slot as the nearest ancestor of this type of the clicked component. [message thread] */
class QLDriveSlotButtons
{
public:
    virtual ~QLDriveSlotButtons() = default;

    /** The inner text button of the slot's power button; null while there is none. [message thread] */
    virtual juce::Component* getPowerTextButton() const noexcept = 0;

    /** The slot's menu button, toggled on while the drive selector is shown for the slot; null while
        there is none. [message thread] */
    virtual juce::Button* getMenuButton() const noexcept = 0;

    /** The slot's menu action (opens the drive selector); may be empty. [message thread] */
    virtual const std::function<void()>& getMenuAction() const noexcept = 0;
};
