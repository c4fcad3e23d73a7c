#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QLManager;
class QLLibraryManager;

/** The preset library panel. [message thread] */
class QLLibraryPanel : public juce::Component
{
public:
    QLLibraryPanel (QLManager& manager, QLLibraryManager& library);
    ~QLLibraryPanel() override;

    /** Shows or hides the save controls. */
    void showSaveControls (bool save);
    bool areSaveControlsShown() const noexcept { return saveControlsShown; }

    void paint (juce::Graphics& g) override;

private:
    bool saveControlsShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLLibraryPanel)
};
