// Writes the factory presets to resources/presets/ (or the folder given as the first argument): every
// preset is a processor's own preset document, its sound set from the word table, without the
// quick-preset items. The output depends only on this program and the table.

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "presets/QLPresetFile.h"
#include "sequencer/QLSequencer.h"

#include "QLPresetWordTable.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace
{
    /** The factory presets in resource order. */
    constexpr const char* presetNames[] {
        "001 Vuvoze Vadirare",    "002 Alternating Pulse", "003 Analog Mids",       "004 Bass Drift",
        "005 Bass Emphasis",      "006 Bass Groove",       "007 Bass Steps",        "008 Bold Peak",
        "009 Character Emphasis", "010 Cutoff Bloom",      "011 Cutoff Pattern",    "012 Cutoff Shift",
        "013 Cyclic Filter",      "014 Dirty Frequency",   "015 Drive Pattern",     "016 Flowing Frequency",
        "017 Focused Texture",    "018 Formant Cycle",     "019 Formant Pattern",   "020 Glassy Treble",
        "021 Gritty Colour",      "022 Gritty Drive",      "023 Gritty Rhythm",     "024 Harmonics Steps",
        "025 Liquid Notch",       "026 Low Emphasis",      "027 Low Pattern",       "028 Metallic Contour",
        "029 Mid Filter",         "030 Mid Harmonics",     "031 Mid Resonance",     "032 Mid Sequence",
        "033 Mids Steps",         "034 Notch Emphasis",    "035 Overtone Accent",   "036 Peak Sweep",
        "037 Resonance Flow",     "038 Resonance Pattern", "039 Resonance Pulse",   "040 Rich Spectrum",
        "041 Rich Treble",        "042 Rising Harmonics",  "043 Rolling Resonance", "044 Shifting Sequence",
        "045 Signal Emphasis",    "046 Skipping Tone",     "047 Smooth Resonance",  "048 Sound Bloom",
        "049 Sound Sweep",        "050 Spectrum Emphasis", "051 Spectrum Motion",   "052 Spectrum Steps",
        "053 Spiral Pattern",     "054 Spiral Resonance",  "055 Swinging Pattern",  "056 Swinging Pulse",
        "057 Tone Orbit",         "058 Treble Flow",       "059 Treble Groove",     "060 Triplet Accent",
        "061 Triplet Steps",      "062 Velvet Signal",     "063 Velvet Timbre",     "064 Wave Bloom",
        "065 Wave Drift",
    };

    void stripQuickPresetItems (juce::XmlElement& root)
    {
        root.removeAttribute ("noQuickPresetsLoaded");
        QLPresetFile::removeChildren (root, "quickPresetsStatus");
        QLPresetFile::removeChildren (root, "quickPresets");
    }

    double patternValue (const QLPresetSettings& s, int step, juce::Random& random)
    {
        const auto n = juce::jmax (1, s.numSteps - 1);
        const auto t = (double) step / n;
        double v = 0.0;

        switch (s.pattern)
        {
            case 1: v = t; break;
            case 2: v = 1.0 - t; break;
            case 3: v = (step % 2 == 0) ? 0.9 : 0.15; break;
            case 4: v = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * t); break;
            case 5: v = (double) ((step / 2) % 4) / 3.0; break;
            case 6: v = (step % 4 == 0) ? 1.0 : 0.2; break;
            default: v = random.nextDouble(); break;
        }

        // A little per-preset variation keeps presets with the same words apart.
        v = juce::jlimit (0.0, 1.0, v + 0.15 * (random.nextDouble() - 0.5));
        return s.lo + (s.hi - s.lo) * v;
    }

    void applySettings (QLSequencer& seq, const QLPresetSettings& s, int index)
    {
        juce::Random random (0x5eed0000 + index);

        seq.setNumOfSteps ((juce::uint8) s.numSteps, false, true);
        seq.setSequenceRange ({ 0, (unsigned char) (s.numSteps - 1) });
        seq.setFilterType ((juce::uint8) s.filterType);
        seq.setFilterResonance (juce::jlimit (1.0f, 15.0f, s.resonance));
        seq.setFilterFrequencyRange (s.minHz, s.maxHz);
        seq.setShuffle (s.shuffle);
        seq.setQuantization ((juce::uint8) s.quantization);
        seq.setMotion ((juce::uint8) s.motion);
        seq.setSmooth (s.smooth);
        seq.setFilterDryWet (s.dryWet);
        seq.setStereoSequencerActive (s.stereo);

        if (s.driveActive)
        {
            seq.setDriveAlgorithm (0, (QLDriveAlgorithm) s.driveAlgorithm);
            seq.setDriveValue (s.driveValue);
            seq.setDriveMix (s.driveMix);
            seq.setDriveActive (true);
        }

        for (int step = 0; step < s.numSteps; ++step)
            seq.setNormalizedCutOffFrequencyForSeqAndStep (true, (juce::uint8) step, patternValue (s, step, random));

        if (s.stereo)
            for (int step = 0; step < s.numSteps; ++step)
                seq.setNormalizedCutOffFrequencyForSeqAndStep (
                    false, (juce::uint8) step, patternValue (s, (step + s.numSteps / 2) % s.numSteps, random));
    }

    bool settingsFor (const juce::String& name, QLPresetSettings& settings)
    {
        auto words = juce::StringArray::fromTokens (name, " ", {});
        words.remove (0); // the number

        for (const auto& word : words)
        {
            const auto* entry = findPresetWord (word.toRawUTF8());

            if (entry == nullptr)
            {
                std::fprintf (stderr, "No table entry for \"%s\" (%s)\n", word.toRawUTF8(), name.toRawUTF8());
                return false;
            }

            entry->apply (settings);
        }

        return true;
    }

    int run (const juce::File& outputFolder)
    {
        if (! outputFolder.createDirectory())
            return 1;

        for (int index = 0; index < (int) std::size (presetNames); ++index)
        {
            const juce::String name (presetNames[index]);

            // A fresh processor per preset, so that no setting leaks from one preset into the next. Its
            // start-up preset load is undone by loading a fresh sequencer's state.
            QLProcessor processor;
            auto& manager = processor.getManager();
            auto& sequencer = manager.getSequencer();

            {
                QLSequencer fresh (manager);
                juce::XmlElement state ("sequencer");
                fresh.saveStateToXml (&state);
                sequencer.loadStateFromXml (&state);
            }

            if (index > 0)
            {
                QLPresetSettings settings;

                if (! settingsFor (name, settings))
                    return 1;

                applySettings (sequencer, settings, index);
            }

            juce::XmlElement root (presetRootTag);
            root.setAttribute ("plugin-version", pluginVersion);
            root.setAttribute ("name", name);
            root.setAttribute ("favorite", "0");
            manager.saveStateToXml (&root, true);
            stripQuickPresetItems (root);

            if (! QLPresetFile::writeDocument (outputFolder.getChildFile (name + "." + presetFileExtension), root))
            {
                std::fprintf (stderr, "Cannot write %s\n", name.toRawUTF8());
                return 1;
            }
        }

        return 0;
    }
} // namespace

int main (int argc, char* argv[])
{
    // The processor installs the factory presets into the user's presets folder: keep that away from
    // the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("veltrace-factory-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 1;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                     : juce::File (VELTRACE_PRESETS_FOLDER);
        result = run (folder);
    }

    home.deleteRecursively();
    return result;
}
