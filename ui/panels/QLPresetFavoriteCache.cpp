#include "ui/panels/QLPresetFavoriteCache.h"

#include "presets/QLLibraryManager.h"

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

QLPresetFavoriteCache::QLPresetFavoriteCache (QLLibraryManager& manager)
    : libraryManager (manager)
{
}

bool QLPresetFavoriteCache::readStamp (const juce::File& file, const char* path, FileStamp& stamp)
{
#if JUCE_WINDOWS
    if (! file.existsAsFile())
        return false;

    stamp.size = file.getSize();
    stamp.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    stamp.inode = 0;
    return true;
#else
    struct stat info;

    if (::stat (path, &info) != 0 || ! S_ISREG (info.st_mode))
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

bool QLPresetFavoriteCache::isFavorite (const juce::String& name)
{
    auto found = entries.find (name);
    FileStamp stamp;

    if (found != entries.end())
    {
        auto& entry = found->second;

        if (entry.checkedInPass == pass)
            return entry.favorite;

        if (readStamp (entry.file, entry.path.c_str(), stamp) && stamp == entry.stamp)
        {
            entry.checkedInPass = pass;
            return entry.favorite;
        }

        entries.erase (found);
    }

    const auto file = libraryManager.getPresetFile (name);

    if (file == juce::File())
        return false;

    const auto path = file.getFullPathName().toStdString();

    if (! readStamp (file, path.c_str(), stamp))
        return false;

    const auto favorite = libraryManager.isPresetFavorite (name);
    FileStamp after;

    // A file that changed while it was read is read again next time.
    if (readStamp (file, path.c_str(), after) && after == stamp)
        entries[name] = { file, path, stamp, favorite, pass };

    return favorite;
}
