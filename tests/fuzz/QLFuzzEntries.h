#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/** The program's entry points for untrusted bytes, as fuzz targets: each feeds one input to the code
    under test. The libFuzzer targets and the replay test call the same functions. */
namespace qlfuzz
{
    /** Feeds one input to the code under test. [message thread] */
    using EntryFunction = void (*) (const uint8_t* data, size_t size);

    /** A fuzzed entry point. Its name names its fuzz target and its folders under corpus/ and
        regressions/. */
    struct Entry
    {
        const char* name;
        EntryFunction function;
    };

    /** Every fuzzed entry point: "processor_state" (host state), "preset_file" (preset documents and
        the library's loading path) and "sequencer_state" (the sequencer's element). A new entry also
        joins VELTRACE_FUZZ_ENTRIES in this folder's CMakeLists.txt. */
    const std::vector<Entry>& getEntries();

    /** The entry of that name, or null. */
    const Entry* findEntry (const std::string& name);

    /** Receives a description when an input breaks a property (output not finite, a state that does not
        survive its own round trip). Without a handler the description is printed and the process aborts,
        so the fuzzer keeps the input. */
    void setFailureHandler (std::function<void (const std::string&)> handler);

    /** Deletes the processor that every input runs on. The replay test calls it before the framework
        shuts down; a fuzzer keeps the processor until the process ends. [message thread] */
    void releaseSharedState();
} // namespace qlfuzz
