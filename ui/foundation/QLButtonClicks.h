#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The right-click filter shared by the program's buttons. [message thread] */
struct QLButtonClicks
{
    /** The property in which each press records whether it is an ignored right click. */
    static constexpr const char* ignoredRightClickProperty = "isRightMouseButtonAndIgnore";

    /** Records the press in the button's property; true when the press is to be ignored. */
    static bool recordPress (juce::Component& button, const juce::MouseEvent& e, bool ignoreRightClick)
    {
        const auto ignored = e.mods.isRightButtonDown() && ignoreRightClick;
        button.getProperties().set (ignoredRightClickProperty, ignored);
        return ignored;
    }
};
