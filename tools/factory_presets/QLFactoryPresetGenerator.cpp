// Writes the factory presets to resources/presets/ (or the folder given as the first argument). A preset
// test checks that the committed files are this program's output: run it after changing the table.

#include "QLFactoryPresetWriter.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char* argv[])
{
    // The processor installs the factory presets into the user's presets folder: keep that away from
    // the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("veltrace-factory-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    bool written = false;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                     : juce::File (VELTRACE_PRESETS_FOLDER);
        written = QLFactoryPresetWriter::writeAll (folder);

        if (! written)
            std::fprintf (stderr, "Cannot write the factory presets into %s\n", folder.getFullPathName().toRawUTF8());
    }

    home.deleteRecursively();
    return written ? 0 : 1;
}
