/*
 * Runs the GoogleTest suite inside a JUCE GUI session and returns its result as the exit code.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "QLTestEnvironment.h"

int main (int argc, char** argv)
{
    const auto home = juce::File (juce::String (qltest::setUpTestProcess()));
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        // The inner scope shuts JUCE down before the folder is deleted.
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
