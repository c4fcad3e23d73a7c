// Times what a host does for every instance on a project load: construct, prepare (44.1 kHz, 512) and
// destroy, through the framework's VST3 hosting, for the built plug-in and for an empty plug-in of the same
// framework with the same MIDI input. Prints the mean and best of each and their ratio; a measurement, not
// a test. Run under an X server (xvfb-run); the optional argument is the number of rounds.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

// Last: Xlib's macros must not reach the framework's headers.
#include "QLTestEnvironment.h"

namespace
{
    struct Timing
    {
        double meanMs = 0.0, bestMs = 1.0e9;
    };

    std::unique_ptr<juce::PluginDescription> describe (juce::VST3PluginFormat& format, const char* bundle)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, juce::String (bundle));
        return types.size() == 1 ? std::make_unique<juce::PluginDescription> (*types[0]) : nullptr;
    }

    bool cycle (juce::VST3PluginFormat& format, const juce::PluginDescription& description)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 44100.0, 512, error);

        if (instance == nullptr)
            return false;

        instance->prepareToPlay (44100.0, 512);
        instance->releaseResources();
        return true;
    }
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File (juce::String (qltest::setUpTestProcess()));
    const int rounds = argc > 1 ? std::max (1, juce::String (argv[1]).getIntValue()) : 30;
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::VST3PluginFormat format;
        const auto ours = describe (format, VELTRACE_VST3_BUNDLE);
        const auto empty = describe (format, VELTRACE_EMPTY_BUNDLE);

        if (ours == nullptr || empty == nullptr)
        {
            std::fprintf (stderr, "a bundle could not be scanned\n");
            result = 1;
        }
        else
        {
            Timing times[2];
            const juce::PluginDescription* descriptions[2] = { ours.get(), empty.get() };

            // Warm-up (first load of each module), then the two alternate so that they see the same machine.
            for (auto* d : descriptions)
                cycle (format, *d);

            for (int i = 0; i < rounds; ++i)
                for (int k = 0; k < 2; ++k)
                {
                    const auto start = std::chrono::steady_clock::now();
                    cycle (format, *descriptions[k]);
                    const auto ms =
                        std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
                    times[k].meanMs += ms / rounds;
                    times[k].bestMs = std::min (times[k].bestMs, ms);
                }

            std::printf ("%-44s %10s %10s\n", "construct + prepare + destroy (VST3)", "mean ms", "best ms");
            std::printf ("%-44s %10.3f %10.3f\n", "Veltrace 2", times[0].meanMs, times[0].bestMs);
            std::printf ("%-44s %10.3f %10.3f\n", "empty plug-in", times[1].meanMs, times[1].bestMs);
            std::printf ("%-44s %10.2f %10.2f\n", "ratio", times[0].meanMs / times[1].meanMs,
                         times[0].bestMs / times[1].bestMs);
        }
    }

    home.deleteRecursively();
    return result;
}
