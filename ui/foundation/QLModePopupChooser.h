#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A chooser whose right click (without Shift) opens its own popup instead of the MIDI-learn menu:
    the desktop mouse listener finds it by type on the clicked component. [message thread] */
class QLModePopupChooser
{
public:
    virtual ~QLModePopupChooser() = default;

    /** Builds the chooser's popup for its current value, places it and shows it. [message thread] */
    virtual void showPopup() = 0;
};
