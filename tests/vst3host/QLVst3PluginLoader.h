#pragma once

// Loads the built bundle through the framework's VST3 hosting, as a host does.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace qlvst3test
{
    /** The bundle's one plug-in at 44.1 kHz and 512 samples, or null (a creation error also fails the
        test); descriptionOut, when given, receives its description. [message thread] */
    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::PluginDescription* descriptionOut = nullptr)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, juce::String (VELTRACE_VST3_BUNDLE));

        if (types.size() != 1)
            return {};

        if (descriptionOut != nullptr)
            *descriptionOut = *types[0];

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
} // namespace qlvst3test
