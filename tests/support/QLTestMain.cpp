// Test entry: a temporary home folder (no test touches the real one), the framework's GUI
// initialiser on this thread as message thread, and an X error handler for bare Xvfb.

#include "QLTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
    juce::File testHome;

    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    void setUpTestHome()
    {
        char pattern[] = "/tmp/veltrace-test-home-XXXXXX";
        const char* dir = mkdtemp (pattern);

        if (dir == nullptr)
            std::abort();

        setenv ("HOME", dir, 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
        unsetenv ("XDG_MUSIC_DIR");
        testHome = juce::File (juce::String (dir));
    }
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
    setUpTestHome();

    // The framework installs its X error handler only inside an application; without one a bare
    // X server without a window manager kills the process on harmless errors.
    XSetErrorHandler (ignoreXError);

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    testHome.deleteRecursively();
    return result;
}
