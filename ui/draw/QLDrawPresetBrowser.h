#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Stand-in for the shape browser: its constructor, onClose and refreshSelection, a panel of 900 x 600 that
    shows nothing. [message thread] */
class QLDrawPresetBrowser : public juce::Component
{
public:
    QLDrawPresetBrowser (std::function<void (int)> onSelect, std::function<int()> currentIndex, juce::File pinsFile);
    ~QLDrawPresetBrowser() override;

    /** Fired whenever the browser hides itself. */
    std::function<void()> onClose;

    /** Reads the current shape index. */
    void refreshSelection();

private:
    std::function<void (int)> onSelect;
    std::function<int()> currentIndex;
    juce::File pinsFile;
    int selectedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDrawPresetBrowser)
};
