#pragma once

// Process set-up shared by every test entry: a temporary home folder, so no test touches the
// user's real folders (also inside a loaded plug-in bundle, which has its own copy of the code),
// and an X error handler, which the framework installs only inside an application; without one a
// bare X server with no window manager ends the process on harmless errors.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace qltest
{
    inline int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    /** Creates the temporary home, points HOME and the XDG folders at it and returns its path. Leaves
        standard output unbuffered: a sanitizer that ends the process at its first report would lose
        what waits in the buffer. */
    inline std::string setUpTestProcess()
    {
        std::setvbuf (stdout, nullptr, _IONBF, 0);

        char pattern[] = "/tmp/veltrace-test-home-XXXXXX";
        const char* dir = mkdtemp (pattern);

        if (dir == nullptr)
            std::abort();

        setenv ("HOME", dir, 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
        unsetenv ("XDG_MUSIC_DIR");
        XSetErrorHandler (ignoreXError);
        return dir;
    }
} // namespace qltest
