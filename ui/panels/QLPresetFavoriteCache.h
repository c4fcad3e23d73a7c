#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>

class QLLibraryManager;

/** The favourite marks of the presets, read from a preset's file only when that file changed since the
    last read (another file, size or modification time). Preset files are only ever replaced by a rename,
    which also stamps their folder: while a folder's stamp stays as it was, and is old enough that a later
    change would have moved it, its files are not queried at all, so a list refresh over hundreds of
    presets costs one status query per folder. A missing or unreadable file counts as not favourite.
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
    void clear()
    {
        entries.clear();
        folders.clear();
    }

private:
    struct FileStamp
    {
        juce::int64 size = -1, modifiedNs = 0, inode = 0;
        bool operator== (const FileStamp& other) const noexcept
        {
            return size == other.size && modifiedNs == other.modifiedNs && inode == other.inode;
        }
    };

    struct Folder
    {
        juce::File directory;
        std::string path;
        FileStamp stamp;
        bool known = false;
        juce::uint64 generation = 0;  // counts the stamps seen
        juce::int64 observedAtNs = 0; // wall-clock time of this pass's query
        juce::uint64 checkedInPass = 0;
    };

    struct Entry
    {
        juce::File file;
        std::string path; // the file's path as the system call takes it
        FileStamp stamp;
        bool favorite = false;
        juce::uint64 checkedInPass = 0;
        Folder* folder = nullptr; // nodes of an unordered_map keep their addresses
        juce::uint64 folderGeneration = 0;
        juce::int64 verifiedAfterNs = 0; // the folder was queried at this time, before the file
    };

    static bool readStamp (const juce::File& file, const char* path, FileStamp& stamp, bool directory = false);
    Folder& folderOf (const juce::File& file);
    void checkFolder (Folder& folder);
    bool folderVouchesFor (const Entry& entry) const noexcept;

    QLLibraryManager& libraryManager;
    std::unordered_map<juce::String, Entry> entries;
    std::unordered_map<std::string, Folder> folders;
    juce::uint64 pass = 1;

    JUCE_DECLARE_NON_COPYABLE (QLPresetFavoriteCache)
};
