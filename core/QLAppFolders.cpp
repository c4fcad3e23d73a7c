/*
 * Picks the support and presets folders for the platform and keeps the pair in one record, which
 * get builds on its first call and then returns by reference.
 */
#include "core/QLAppFolders.h"

#include "platform/windows/QLWindowsFolders.h"

juce::File QLAppFolders::getFolder (bool presets)
{
#if JUCE_WINDOWS
    return QLWindowsFolders::getFolder (presets, &QLWindowsFolders::lookupShellFolder);
#else
    if (presets)
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
            .getChildFile ("Quenlark")
            .getChildFile ("Veltrace 2")
            .getChildFile ("Presets");

    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    // On macOS the framework's application data directory is the user's Library folder, so this
    // level has to be added.
    base = base.getChildFile ("Application Support");
#endif
    return base.getChildFile ("Quenlark").getChildFile ("Veltrace 2");
#endif
}

const QLAppFolders& QLAppFolders::get()
{
    static const QLAppFolders folders = []
    {
        QLAppFolders f;
        f.supportFolder = getFolder (false);
        f.presetsFolder = getFolder (true);
        return f;
    }();
    return folders;
}
