#pragma once

#include "presets/QLLibraryJobTracker.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Copies files into one flat destination folder on a worker of the shared pool, replacing files of
    the same name, and reports through the library's export callbacks (started, one error per file
    that cannot be copied, finished) with the progress after each file. It reaches the library only
    through the tracker, so a library being destroyed waits for it and it stops before its next file.
    [worker thread] */
class QLPresetExportJob : public juce::ThreadPoolJob
{
public:
    QLPresetExportJob (std::shared_ptr<QLLibraryJobTracker> tracker, const juce::Array<juce::File>& files,
                       const juce::File& destination);

    JobStatus runJob() override;

private:
    std::shared_ptr<QLLibraryJobTracker> tracker;
    juce::Array<juce::File> files;
    juce::File destination;
};
