#pragma once

#include <juce_core/juce_core.h>

class QLManager;

/** The preset library of one instance. This first form keeps the folder it was given (or the
    default presets folder) and takes part in the state calls without content of its own. */
class QLLibraryManager
{
public:
    /** An empty folder selects the default presets folder. [message thread] */
    QLLibraryManager (QLManager& manager, juce::File presetsFolder);
    ~QLLibraryManager();

    /** Loads the built-in start-up preset; false when it is not found. [message thread] */
    bool loadStartupPreset();

    /** Adds the library's part to a state or preset element. [any thread] */
    void saveStateToXml (juce::XmlElement* state, bool preset);
    /** Reads the library's part of a state or preset element. [any thread] */
    void loadStateFromXml (juce::XmlElement* state, bool preset);

    const juce::File& getPresetsFolder() const noexcept { return presetsFolder; }

private:
    QLManager& manager;
    juce::File presetsFolder;
};
