// libFuzzer glue for one entry point, named by VELTRACE_FUZZ_ENTRY when compiled.

#include "QLFuzzEntries.h"
#include "QLTestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    const qlfuzz::Entry* entry = nullptr;
    juce::ScopedJuceInitialiser_GUI* framework = nullptr;
    juce::File* home = nullptr;

    void removeHome()
    {
        if (home != nullptr)
            home->deleteRecursively();
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    home = new juce::File (juce::String (qltest::setUpTestProcess()));
    std::atexit (removeHome);

    // Kept until the process ends: libFuzzer leaves through exit(), and a framework shut down by
    // static destructors frees its singletons twice.
    framework = new juce::ScopedJuceInitialiser_GUI();

    entry = qlfuzz::findEntry (VELTRACE_FUZZ_ENTRY);

    if (entry == nullptr)
    {
        std::fprintf (stderr, "no fuzz entry named %s\n", VELTRACE_FUZZ_ENTRY);
        std::abort();
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    entry->function (data, size);
    return 0;
}
