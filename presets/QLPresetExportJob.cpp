/*
 * Copies the files one after another, holding one tracker Use for the whole run so that the
 * library pointer stays valid for every callback. A failed copy is reported and the loop goes on,
 * while both early exits skip the finished callback.
 */
#include "presets/QLPresetExportJob.h"

#include "presets/QLLibraryManager.h"
#include "presets/QLPresetFile.h"

QLPresetExportJob::QLPresetExportJob (std::shared_ptr<QLLibraryJobTracker> t,
                                      const juce::Array<juce::File>& filesToExport, const juce::File& destinationFolder)
    : juce::ThreadPoolJob ("ExportFilesJob")
    , tracker (std::move (t))
    , files (filesToExport)
    , destination (destinationFolder)
{
}

juce::ThreadPoolJob::JobStatus QLPresetExportJob::runJob()
{
    const QLLibraryJobTracker::Use use (tracker);
    auto* library = use.get();

    if (library == nullptr)
        return jobHasFinished;

    library->onExportStarted();
    *library->exportProgress = 0.0;

    // An empty list skips the loop, and with it the division by total, so started is followed
    // directly by finished. With four files the progress reads 0.25 after the first.
    const auto total = files.size();

    for (int i = 0; i < total; ++i)
    {
        if (shouldExit())
            return jobNeedsRunningAgain; // the pool is going: it drops the job

        if (tracker->isDetached())
            return jobHasFinished; // the library is going: nothing more is reported

        const auto& file = files.getReference (i);

        if (! QLPresetFile::copyFile (file, destination.getChildFile (file.getFileName())))
            library->onExportError (file.getFullPathName());

        *library->exportProgress = (double) (i + 1) / (double) total;
    }

    library->onExportFinished();
    return jobHasFinished;
}
