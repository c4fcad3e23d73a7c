/*
 * Checks that a pattern published by one thread reaches the reading thread whole, in order and
 * without making the reader wait. Each test fills patterns with a generation number, publishes
 * them through restoreStepPatternState and reads them back with acquirePattern followed by
 * getAudioPattern. The first test lets both sides run freely; the second stops the writer inside a
 * publication by means of the publication hook. Atomic flags set the order between the threads.
 */
#include "QLSequencerTestRig.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    using PatternHandOver = qltest::MessageThreadTest;

    /** A pattern whose every value carries the generation g; bypass flags carry its parity. */
    QLSequencer::StepPatternState generationPattern (QLSequencer& s, int g)
    {
        auto state = s.getStepPatternState();
        for (int i = 0; i < QLSequencer::maxSteps; ++i)
        {
            // The channels get opposite flags and the parity alternates, so flags taken from a
            // neighbouring generation show up even where the values agree.
            state.left[(size_t) i] = { false, (g & 1) != 0, double (g) };
            state.right[(size_t) i] = { false, (g & 1) == 0, double (g) };
        }
        return state;
    }

    /** Empty when the snapshot is whole, else what is wrong with it. */
    std::string tornSnapshot (const QLSequencer::PatternSnapshot& a)
    {
        // The first value names the generation that all the others must match; the comparison is
        // exact, as doubles hold these small integers without error.
        const auto g = a.values[0];
        for (int i = 0; i < QLSequencer::numPublishedSteps; ++i)
        {
            if (a.values[(size_t) i] != g)
                return "value " + std::to_string (i);
            const bool odd = ((int) g & 1) != 0;
            // For generation 3 the left half must be bypassed and the right half not. Generation 0
            // is excused, because a snapshot from before the first numbered pattern does not
            // follow the parity rule.
            if (a.bypassed[(size_t) i] != (i < QLSequencer::maxSteps ? odd : ! odd) && g != 0.0)
                return "bypass " + std::to_string (i);
        }
        return {};
    }
} // namespace

TEST_F (PatternHandOver, ConcurrentPublicationsAreTakenWhole)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    constexpr int publications = 3000;

    // Prepared before the reader starts, so the writer thread only stores.
    std::vector<QLSequencer::StepPatternState> patterns;
    for (int g = 1; g <= publications; ++g)
        patterns.push_back (generationPattern (s, g));

    std::atomic<bool> writerDone { false }, readerRunning { false };
    std::atomic<int> taken { 0 }, torn { 0 }, backwards { 0 };

    std::thread reader (
        [&]
        {
            double last = 0.0;
            readerRunning.store (true);
            while (! writerDone.load())
            {
                // The reader may miss generations while it is busy, so the test asks only that
                // numbers never fall, not that each one is seen.
                if (s.acquirePattern())
                {
                    ++taken;
                    const auto& a = s.getAudioPattern();
                    if (! tornSnapshot (a).empty())
                        ++torn;
                    if (a.values[0] < last)
                        ++backwards;
                    last = a.values[0];
                }
            }
        });

    // The message thread writes, as the editor does, once the reader runs (a loaded machine may
    // otherwise finish every publication before the reader is scheduled).
    while (! readerRunning.load())
        std::this_thread::yield();

    for (const auto& pattern : patterns)
        s.restoreStepPatternState (pattern);

    // Set after the last publication, so the reader keeps trying for as long as the writer runs.
    writerDone.store (true);
    reader.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_GT (taken.load(), 0);

    // The reader has been joined, so this thread may now take its place as the only user of the
    // audio copy.
    ASSERT_TRUE (s.acquirePattern());
    EXPECT_EQ (s.getAudioPattern().values[127], double (publications)) << "the last publication arrives";
}

TEST_F (PatternHandOver, ReaderKeepsItsCopyWhileAWriterIsMidway)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    s.restoreStepPatternState (generationPattern (s, 1));
    const auto next = generationPattern (s, 2);

    std::atomic<bool> readerReady { false }, writerInside { false }, readerDone { false };
    // Starts as true, the failing answer, so the check passes only if the reader really ran and
    // was refused.
    std::atomic<bool> takenWhileHeld { true };
    std::atomic<double> readerValue { -1.0 };
    std::atomic<long long> readerMicroseconds { -1 };

    std::thread reader (
        [&]
        {
            while (! s.acquirePattern()) // generation 1
                std::this_thread::yield();
            readerReady.store (true);

            while (! writerInside.load())
                std::this_thread::yield();

            const auto start = std::chrono::steady_clock::now();
            takenWhileHeld.store (s.acquirePattern());
            readerMicroseconds.store (
                std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now() - start)
                    .count());
            readerValue.store (s.getAudioPattern().values[0]);
            readerDone.store (true);
        });

    // Installed after generation 1 was published, so that one goes through unhindered and only
    // generation 2 is held. The deadline keeps a reader that waits for the writer from blocking
    // the test for ever.
    s.setPublicationHook (
        [&]
        {
            writerInside.store (true);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (! readerDone.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        });

    // The reader must own generation 1 before the writer is held, or its first loop would find the
    // writer midway and keep spinning.
    while (! readerReady.load())
        std::this_thread::yield();

    s.restoreStepPatternState (next); // held inside until the reader has tried
    // The hook refers to locals of this test, and later publications must not be held.
    s.setPublicationHook (nullptr);
    reader.join();

    EXPECT_FALSE (takenWhileHeld.load());
    EXPECT_EQ (readerValue.load(), 1.0) << "the previous snapshot stays";
    // The limit is 0.1 seconds against the 10 seconds the hook may hold the writer, so a reader
    // that waited would be far over it.
    EXPECT_LT (readerMicroseconds.load(), 100000) << "the reader returned without waiting for the writer";

    ASSERT_TRUE (s.acquirePattern());
    EXPECT_EQ (s.getAudioPattern().values[0], 2.0);
}
