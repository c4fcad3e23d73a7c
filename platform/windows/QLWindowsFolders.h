#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The Windows branch of the application folders: base folders from the shell's special-folder
    lookup, then "Quenlark", "Veltrace 2" (and "Presets" for the presets folder).
    The lookup is a seam so the branch builds and is tested on every platform. [any thread] */
class QLWindowsFolders
{
public:
    /** Shell special-folder ids. */
    static constexpr int musicFolderId = 13;   // the user's music folder
    static constexpr int appDataFolderId = 26; // the user's roaming application-data folder

    /** Returns the folder path for a special-folder id, or an empty string when the lookup fails. */
    using ShellFolderLookup = std::function<juce::String (int folderId)>;

    /** The presets folder (presets true) or the support folder. Only builds the path. When the lookup
        fails, the framework's own user folders are the base, never the root of a drive. */
    static juce::File getFolder (bool presets, const ShellFolderLookup& lookup);

    /** The shell's lookup on Windows; elsewhere it always fails. */
    static juce::String lookupShellFolder (int folderId);
};
