#include "ui/panels/QLPresetFavoriteCache.h"

#include "presets/QLLibraryManager.h"

#include <chrono>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
    // Coarser than the stamps of any file system presets live on (FAT stamps to 2 s): a folder stamped
    // this long before a query would show a later change as another stamp.
    constexpr juce::int64 stampGranularityNs = 2'000'000'000;

    juce::int64 wallClockNs() noexcept
    {
        using namespace std::chrono;
        return (juce::int64) duration_cast<nanoseconds> (system_clock::now().time_since_epoch()).count();
    }
} // namespace

QLPresetFavoriteCache::QLPresetFavoriteCache (QLLibraryManager& manager)
    : libraryManager (manager)
{
}

bool QLPresetFavoriteCache::readStamp (const juce::File& file, const char* path, FileStamp& stamp, bool directory)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (path);

    if (directory ? ! file.isDirectory() : ! file.existsAsFile())
        return false;

    stamp.size = directory ? 0 : file.getSize();
    stamp.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    stamp.inode = 0;
    return true;
#else
    juce::ignoreUnused (file);
    struct stat info;

    if (::stat (path, &info) != 0 || ! (directory ? S_ISDIR (info.st_mode) : S_ISREG (info.st_mode)))
        return false;

    stamp.size = (juce::int64) info.st_size;
#if JUCE_MAC
    stamp.modifiedNs = (juce::int64) info.st_mtimespec.tv_sec * 1000000000 + info.st_mtimespec.tv_nsec;
#else
    stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
#endif
    // Preset writes replace the file by a rename, which gives it a new inode.
    stamp.inode = (juce::int64) info.st_ino;
    return true;
#endif
}

QLPresetFavoriteCache::Folder& QLPresetFavoriteCache::folderOf (const juce::File& file)
{
    const auto directory = file.getParentDirectory();
    auto path = directory.getFullPathName().toStdString();
    auto& folder = folders[path];

    if (folder.path.empty())
    {
        folder.directory = directory;
        folder.path = std::move (path);
    }

    checkFolder (folder);
    return folder;
}

void QLPresetFavoriteCache::checkFolder (Folder& folder)
{
    if (folder.checkedInPass == pass)
        return;

    const auto now = wallClockNs();
    FileStamp stamp;

    if (! readStamp (folder.directory, folder.path.c_str(), stamp, true))
    {
        folder.known = false;
        ++folder.generation;
    }
    else if (! folder.known || ! (stamp == folder.stamp))
    {
        folder.stamp = stamp;
        folder.known = true;
        ++folder.generation;
    }

    folder.observedAtNs = now;
    folder.checkedInPass = pass;
}

bool QLPresetFavoriteCache::folderVouchesFor (const Entry& entry) const noexcept
{
    const auto* folder = entry.folder;

    // The folder's stamp is the one seen before the file was last verified, and a change after that
    // verification would have given the folder a later stamp.
    return folder != nullptr && folder->known && folder->checkedInPass == pass
           && folder->generation == entry.folderGeneration
           && folder->stamp.modifiedNs < entry.verifiedAfterNs - stampGranularityNs;
}

bool QLPresetFavoriteCache::isFavorite (const juce::String& name)
{
    auto found = entries.find (name);
    FileStamp stamp;

    if (found != entries.end())
    {
        auto& entry = found->second;

        if (entry.checkedInPass == pass)
            return entry.favorite;

        checkFolder (*entry.folder);

        if (folderVouchesFor (entry))
        {
            entry.checkedInPass = pass;
            return entry.favorite;
        }

        if (readStamp (entry.file, entry.path.c_str(), stamp) && stamp == entry.stamp)
        {
            entry.checkedInPass = pass;
            entry.folderGeneration = entry.folder->generation;
            entry.verifiedAfterNs = entry.folder->observedAtNs;
            return entry.favorite;
        }

        entries.erase (found);
    }

    const auto file = libraryManager.getPresetFile (name);

    if (file == juce::File())
        return false;

    auto& folder = folderOf (file);
    const auto path = file.getFullPathName().toStdString();

    if (! readStamp (file, path.c_str(), stamp))
        return false;

    const auto favorite = libraryManager.isPresetFavorite (name);
    FileStamp after;

    // A file that changed while it was read is read again next time.
    if (readStamp (file, path.c_str(), after) && after == stamp)
        entries[name] = { file, path, stamp, favorite, pass, &folder, folder.generation, folder.observedAtNs };

    return favorite;
}
