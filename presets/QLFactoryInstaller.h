#pragma once

#include "presets/QLFactoryPresets.h"

#include <juce_core/juce_core.h>

/** Installs the built-in factory presets into a factory folder: creates the folder, deletes every
    "*.vtrc" file at its top that is not a factory preset (subfolders, other files and temporary
    files are left alone), and writes each built-in document byte for byte, except that a preset
    marked as favourite (in its installed file, or in the file of its former name given by
    "factoryPreviousName") is written from the parsed document with "favorite" set to "1". Files that
    already hold the bytes to be written are left untouched.

    Every instance of the program installs at start, in any thread and in any process that shares the
    folder, so one installation runs at a time: a process-wide mutex orders the threads of a process,
    and a lock file orders the processes (one descriptor per process, taken under the mutex, since
    the operating system's file lock does not exclude threads of one process). [any thread] */
class QLFactoryInstaller
{
public:
    /** What an installation ran into. */
    enum class Result
    {
        installed,      ///< every step succeeded
        folderFailed,   ///< the folder is missing and could not be created; nothing was installed
        someFilesFailed ///< a stray file could not be deleted, a document was missing or empty, or a write failed
    };

    /** Installs the presets into the folder. */
    static Result install (const QLFactoryPresets& presets, const juce::File& factoryFolder);

    /** Longest wait for another process's installation, in milliseconds; after it the installation
        goes ahead (every write replaces its file in one step, so nothing is torn). */
    static constexpr int processLockTimeoutMs = 10000;

private:
    static Result installLocked (const QLFactoryPresets& presets, const juce::File& factoryFolder);
};
