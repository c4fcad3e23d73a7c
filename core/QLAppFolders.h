#pragma once

#include <juce_core/juce_core.h>

/** Where the program keeps its files: the support folder (state, settings, pinned shapes) and the
    presets folder (user presets directly, factory presets in "Factory"). One record per process,
    built on first use; reading it needs no lock afterwards. [any thread] */
class QLAppFolders
{
public:
    juce::File supportFolder;
    juce::File presetsFolder;

    /** The presets folder (presets true) or the support folder; only computes the path. */
    static juce::File getFolder (bool presets);

    /** The shared record, built once, thread-safe on first use. */
    static const QLAppFolders& get();
};
