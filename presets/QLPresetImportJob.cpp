/*
 * Sorts each chosen file into copied, already in place, failed or existing, then hands the last
 * two lists to the library on the message thread. The worker itself uses only its own copies of
 * the file list and folder and never follows the weak library reference.
 */
#include "presets/QLPresetImportJob.h"

#include "core/QLConstants.h"
#include "presets/QLLibraryManager.h"
#include "presets/QLPresetFile.h"
#include "presets/QLPresetNameValidator.h"

QLPresetImportJob::QLPresetImportJob (std::shared_ptr<QLLibraryJobTracker> t, juce::WeakReference<QLLibraryManager> lib,
                                      const juce::Array<juce::File>& filesToImport, const juce::File& folder,
                                      bool overwriteExisting)
    : juce::ThreadPoolJob ("ImportFilesJob")
    , tracker (std::move (t))
    , library (std::move (lib))
    , files (filesToImport)
    , presetsFolder (folder)
    , overwrite (overwriteExisting)
{
}

juce::ThreadPoolJob::JobStatus QLPresetImportJob::runJob()
{
    juce::Array<juce::File> existing;
    juce::StringArray failed;

    for (const auto& file : files)
    {
        // Leaves the loop instead of returning, so the results gathered so far are still posted.
        if (shouldExit() || tracker->isDetached())
            break;

        // Source folders are dropped: of two files named Bass.vtrc, the second counts as existing,
        // or replaces the first when overwrite is set.
        const auto target = presetsFolder.getChildFile (file.getFileName());
        const bool isPresetFile = file.getFileName().endsWithIgnoreCase ("." + presetFileExtension);

        if (! isPresetFile || ! file.exists() || file.isDirectory())
        {
            failed.add (file.getFileName());
        }
        else if (file.getFullPathName().equalsIgnoreCase (target.getFullPathName()))
        {
            // already in place
        }
        else if (! target.isAChildOf (presetsFolder)
                 || ! QLPresetNameValidator::isValidName (QLPresetFile::presetNameOf (file)))
        {
            // The import creates this name: one that some system cannot hold stays out of the library.
            failed.add (file.getFileName());
        }
        else if (! target.exists() || target.isDirectory() || overwrite)
        {
            // A folder at the target path also comes here, since overwriting could not help:
            // copyFile refuses it and the name is reported as failed.
            if (! QLPresetFile::copyFile (file, target))
                failed.add (file.getFileName());
        }
        else
        {
            existing.add (file);
        }
    }

    // The lists are captured by value because the job may be gone when the call runs.
    juce::MessageManager::callAsync (
        [lib = library, existing, failed]
        {
            if (auto* l = lib.get())
                l->handleImportResult (existing, failed);
        });

    return jobHasFinished;
}
