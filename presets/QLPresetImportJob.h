#pragma once

#include "presets/QLLibraryJobTracker.h"

#include <juce_core/juce_core.h>

#include <memory>

class QLLibraryManager;

/** Copies preset files into the top of the presets folder on a worker of the shared pool. It works on
    its own copies only: each file that is a preset file ("*.vtrc", any letter case) is copied unchanged
    (through a temporary file that replaces the target), a file already in place is passed over, a file
    whose name may not be created (a device name, QLPresetNameValidator::isValidName) fails like an
    unreadable one, and a file whose target exists is collected for the replace question unless
    overwrite is on. The result is posted to the message thread, where it reaches the library only if
    the library still exists. Stops before its next file when the pool or the library asks.
    [worker thread] */
class QLPresetImportJob : public juce::ThreadPoolJob
{
public:
    QLPresetImportJob (std::shared_ptr<QLLibraryJobTracker> tracker, juce::WeakReference<QLLibraryManager> library,
                       const juce::Array<juce::File>& files, const juce::File& presetsFolder, bool overwrite);

    JobStatus runJob() override;

private:
    std::shared_ptr<QLLibraryJobTracker> tracker;
    juce::WeakReference<QLLibraryManager> library;
    juce::Array<juce::File> files;
    juce::File presetsFolder;
    bool overwrite;
};
