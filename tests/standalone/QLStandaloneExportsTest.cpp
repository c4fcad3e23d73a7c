/*
 * Lists the built program's exported symbols with nm and checks that the functions under one
 * prefix are exactly the six expected.
 */
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    TEST (StandaloneProgram, ExportsTheDriveEnginesFlatInterface)
    {
        juce::ChildProcess nm;
        ASSERT_TRUE (nm.start (juce::StringArray ({ "nm", "-D", "--defined-only", VELTRACE_STANDALONE_PROGRAM })));
        // Reading returns when the output ends, so the exit code is asked for after it.
        const auto output = nm.readAllProcessOutput();
        ASSERT_EQ (nm.getExitCode(), 0u) << output;

        juce::StringArray exported;
        for (const auto& line : juce::StringArray::fromLines (output))
        {
            const auto fields = juce::StringArray::fromTokens (line, false);
            // A defined symbol prints as address, type and name; T is a global function in the
            // code section.
            if (fields.size() == 3 && fields[1] == "T" && fields[2].startsWith ("brenvoxa_PV1_parallel_"))
                exported.add (fields[2]);
        }
        exported.sort (false);

        EXPECT_EQ (exported, juce::StringArray (
                                 { "brenvoxa_PV1_parallel_create", "brenvoxa_PV1_parallel_destroy",
                                   "brenvoxa_PV1_parallel_get_latency_frames", "brenvoxa_PV1_parallel_process_channels",
                                   "brenvoxa_PV1_parallel_reset", "brenvoxa_PV1_parallel_set_parameters" }));
    }
} // namespace
