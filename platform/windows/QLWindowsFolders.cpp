/*
 * Builds the path of the presets or support folder from a base that the passed lookup supplies,
 * falling back to the framework's user folders when the answer is not an absolute path.
 */
#include "platform/windows/QLWindowsFolders.h"

#if JUCE_WINDOWS
#include <shlobj.h>
#endif

juce::File QLWindowsFolders::getFolder (bool presets, const ShellFolderLookup& lookup)
{
    const auto id = presets ? musicFolderId : appDataFolderId;
    // Calling an empty std::function would throw, so a missing lookup counts as a failed one.
    const auto found = lookup ? lookup (id) : juce::String();

    auto base = juce::File::isAbsolutePath (found)
                    ? juce::File (found)
                    : juce::File::getSpecialLocation (presets ? juce::File::userMusicDirectory
                                                              : juce::File::userApplicationDataDirectory);

    auto folder = base.getChildFile ("Quenlark").getChildFile ("Veltrace 2");
    return presets ? folder.getChildFile ("Presets") : folder;
}

juce::String QLWindowsFolders::lookupShellFolder (int folderId)
{
#if JUCE_WINDOWS
    WCHAR path[MAX_PATH + 256] = {};

    // FALSE asks the shell not to create the folder.
    if (SHGetSpecialFolderPathW (nullptr, path, folderId, FALSE))
        return juce::String (path);
#else
    juce::ignoreUnused (folderId);
#endif
    return {};
}
