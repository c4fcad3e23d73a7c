#include "presets/QLLibraryManager.h"

#include "core/QLAppFolders.h"

QLLibraryManager::QLLibraryManager (QLManager& m, juce::File folder)
    : manager (m)
    , presetsFolder (folder == juce::File() ? QLAppFolders::get().presetsFolder : folder)
{
    (void) manager;
}

QLLibraryManager::~QLLibraryManager() = default;

bool QLLibraryManager::loadStartupPreset()
{
    return false;
}

void QLLibraryManager::saveStateToXml (juce::XmlElement*, bool)
{
}

void QLLibraryManager::loadStateFromXml (juce::XmlElement*, bool)
{
}
