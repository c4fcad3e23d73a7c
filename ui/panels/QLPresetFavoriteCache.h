#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>

class QLLibraryManager;

/** The favourite marks of the presets, read from a preset's file only when that file changed since the
    last read (another file, size or modification time), so a list refresh over hundreds of presets
    costs one status query per file. A missing or unreadable file counts as not favourite.
    [message thread] */
class QLPresetFavoriteCache
{
public:
    explicit QLPresetFavoriteCache (QLLibraryManager& libraryManager);

    /** The preset's mark as its file holds it now. */
    bool isFavorite (const juce::String& name);

    /** Starts a new pass: each file is checked again at its first query after this, and trusted for the
        rest of the pass (a list refresh asks for the same names more than once). */
    void beginPass() noexcept { ++pass; }

    /** Forgets every mark (the next query reads the files again). */
    void clear() { entries.clear(); }

private:
    struct FileStamp
    {
        juce::int64 size = -1, modifiedNs = 0, inode = 0;
        bool operator== (const FileStamp& other) const noexcept
        {
            return size == other.size && modifiedNs == other.modifiedNs && inode == other.inode;
        }
    };

    struct Entry
    {
        juce::File file;
        std::string path; // the file's path as the system call takes it
        FileStamp stamp;
        bool favorite = false;
        juce::uint64 checkedInPass = 0;
    };

    static bool readStamp (const juce::File& file, const char* path, FileStamp& stamp);

    QLLibraryManager& libraryManager;
    std::unordered_map<juce::String, Entry> entries;
    juce::uint64 pass = 1;

    JUCE_DECLARE_NON_COPYABLE (QLPresetFavoriteCache)
};
