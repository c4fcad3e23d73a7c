/*
 * Brings the factory folder in line with the built-in presets while keeping the user's favourite
 * marks. install takes the locks, then installLocked removes preset files that are not expected
 * and writes those that differ from the built-in data. The clean-up has to run first, because it
 * collects the marks that renamed presets inherit in the second loop. A failure on one file is
 * remembered and the rest still get their turn.
 */
#include "presets/QLFactoryInstaller.h"

#include "core/QLConstants.h"
#include "core/QLXmlGuard.h"
#include "presets/QLPresetFile.h"
#include "presets/QLPresetNameValidator.h"

#include <mutex>

namespace
{
    // A function-local static is created once, on first use, even when several threads arrive
    // together.
    std::mutex& installationMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
} // namespace

QLFactoryInstaller::Result QLFactoryInstaller::install (const QLFactoryPresets& presets,
                                                        const juce::File& factoryFolder)
{
    // The mutex holds off other threads of this process, the named lock below other processes.
    const std::lock_guard<std::mutex> threads (installationMutex());

    // The folder's path is part of the name, so installations into different folders need not wait
    // for each other.
    juce::InterProcessLock processes ("Quenlark.Veltrace2.FactoryPresets."
                                      + juce::String::toHexString (factoryFolder.getFullPathName().hashCode64()));
    // A timeout does not stop the installation; the result only decides whether there is a lock to
    // release.
    const bool locked = processes.enter (processLockTimeoutMs);

    const auto result = installLocked (presets, factoryFolder);

    if (locked)
        processes.exit();

    return result;
}

QLFactoryInstaller::Result QLFactoryInstaller::installLocked (const QLFactoryPresets& presets,
                                                              const juce::File& factoryFolder)
{
    if (! factoryFolder.isDirectory() && ! factoryFolder.createDirectory().wasOk())
        return Result::folderFailed;

    const auto extension = "." + presetFileExtension;
    bool failed = false;

    juce::StringArray expectedFileNames;

    for (int i = 0; i < presets.size(); ++i)
        if (presets.getName (i).isNotEmpty())
            expectedFileNames.add (presets.getName (i) + extension);

    // Clean-up: delete what is not a factory preset, remembering the favourite marks of what goes (a renamed
    // factory preset inherits its former file's mark). The marks of the files that stay are read only when
    // a missing preset asks for its former name's.
    juce::StringArray favourites;

    for (const auto& file : factoryFolder.findChildFiles (juce::File::findFiles, false, "*" + extension,
                                                          juce::File::FollowSymlinks::noCycles))
    {
        if (QLPresetFile::isTemporaryFileName (file.getFileName()))
            continue; // another writer's file, about to replace its target

        if (expectedFileNames.contains (file.getFileName()))
            continue;

        // The mark must be read before the deletion, which takes it away with the file.
        if (auto root = QLPresetFile::readRoot (file))
            if (root->getBoolAttribute ("favorite", false))
                favourites.add (QLPresetFile::presetNameOf (file));

        if (! file.deleteFile())
            failed = true;
    }

    // Looks first among the deleted files, then at a factory file that stays. The second loop may
    // already have rewritten that file, but a readable file keeps its mark when rewritten.
    const auto wasFavourite = [&] (const juce::String& name)
    {
        if (favourites.contains (name))
            return true;

        const auto file = factoryFolder.getChildFile (name + extension);

        if (! expectedFileNames.contains (file.getFileName()) || ! file.existsAsFile())
            return false;

        const auto root = QLPresetFile::readRoot (file);
        return root != nullptr && root->getBoolAttribute ("favorite", false);
    };

    for (int i = 0; i < presets.size(); ++i)
    {
        const auto* doc = presets.getDocument (i);

        // An unusable entry counts as a failure without holding up the others.
        if (doc == nullptr || doc->data == nullptr || doc->size <= 0
            || ! QLPresetNameValidator::isValidName (doc->name))
        {
            failed = true;
            continue;
        }

        const auto target = factoryFolder.getChildFile (doc->name + extension);

        // Installed as built: nothing to parse or write.
        if (QLPresetFile::hasBytes (target, doc->data, (size_t) doc->size))
            continue;

        // A readable installed file decides by its own mark. If it is missing or unreadable, the
        // former name does: when "Bass A" becomes "Bass B", the clean-up deletes "Bass A" and
        // notes its mark, and "Bass B", naming "Bass A" in factoryPreviousName, is written as a
        // favourite.
        const auto installedRoot = target.existsAsFile() ? QLPresetFile::readRoot (target) : nullptr;
        std::unique_ptr<juce::XmlElement> builtIn;

        bool favourite = false;

        if (installedRoot != nullptr)
        {
            favourite = installedRoot->getBoolAttribute ("favorite", false);
        }
        else
        {
            builtIn = QLXmlGuard::parse (doc->data, (size_t) doc->size);
            const auto previousName =
                builtIn != nullptr ? builtIn->getStringAttribute ("factoryPreviousName") : juce::String();
            favourite = previousName.isNotEmpty() && wasFavourite (previousName);
        }

        // Without a mark the built-in bytes go out unaltered, so the next run can skip the file at
        // the byte comparison.
        if (! favourite)
        {
            if (! QLPresetFile::writeBytesIfChanged (target, doc->data, (size_t) doc->size))
                failed = true;

            continue;
        }

        // Still null when the mark came from the installed file.
        if (builtIn == nullptr)
            builtIn = QLXmlGuard::parse (doc->data, (size_t) doc->size);

        if (builtIn == nullptr)
        {
            failed = true;
            continue;
        }

        // The mark goes into the built-in document, not the installed one, so new preset content
        // arrives and other changes in the installed file are dropped.
        builtIn->setAttribute ("favorite", "1");
        const auto bytes = QLPresetFile::toBytes (*builtIn);

        if (! QLPresetFile::writeBytesIfChanged (target, bytes.getData(), bytes.getSize()))
            failed = true;
    }

    return failed ? Result::someFilesFailed : Result::installed;
}
