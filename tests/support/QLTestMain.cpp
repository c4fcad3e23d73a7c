// Test entry: the shared process set-up, then the framework's GUI initialiser with this thread as
// the message thread.

#include "QLTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "QLTestEnvironment.h"

namespace
{
    juce::File testHome;
} // namespace

namespace qltest
{
    juce::File getTestHome()
    {
        return testHome;
    }
} // namespace qltest

int main (int argc, char** argv)
{
    testHome = juce::File (juce::String (qltest::setUpTestProcess()));

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    testHome.deleteRecursively();
    return result;
}
