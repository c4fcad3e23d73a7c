#include "ui/draw/QLDrawPresetBrowser.h"

QLDrawPresetBrowser::QLDrawPresetBrowser (std::function<void (int)> select, std::function<int()> current,
                                          juce::File file)
    : onSelect (std::move (select))
    , currentIndex (std::move (current))
    , pinsFile (std::move (file))
{
    juce::ignoreUnused (onSelect, pinsFile);
    refreshSelection();
    setSize (900, 600);
}

QLDrawPresetBrowser::~QLDrawPresetBrowser() = default;

void QLDrawPresetBrowser::refreshSelection()
{
    selectedIndex = currentIndex != nullptr ? currentIndex() : -1;
}
