// The processor linked directly, driven as demanding hosts drive it: every rate and block size with
// hostile input, re-preparing without release, hostile state, state from another thread while audio
// runs, blocks larger than prepared and many instances on their own threads.

#include "core/QLProcessor.h"
#include "presets/QLLibraryManager.h"

#include "QLRobustnessCases.h"
#include "QLTestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
    using Robustness = qltest::MessageThreadTest;

    // Joins the message-thread fixture with a rate parameter, so each TEST_P below runs once for
    // every rate in the list.
    class RobustnessAtRate : public qltest::MessageThreadTest, public ::testing::WithParamInterface<double>
    {
    };

} // namespace

// One processor goes through all plans and signals, so whatever a NaN or a burst leaves in its
// state is carried into the next render and would show up there.
TEST_P (RobustnessAtRate, EveryBlockPlanAndSignalGivesFiniteOutputWithoutSubnormals)
{
    const auto rate = GetParam();
    QLProcessor processor;
    qlrobust::RunningPlayHead playHead;
    playHead.sampleRate = rate;
    processor.setPlayHead (&playHead);
    // Seeding with the rate makes a run repeatable while each rate still gets its own sequence.
    juce::Random rng ((juce::int64) rate);
    auto* bypass = processor.getBypassParameter();

    for (const auto& plan : qlrobust::blockPlans())
    {
        // A host prepares again when its block size changes, without a release in between.
        qlrobust::prepare (processor, rate, plan.maxBlock);

        // Gives at least two full blocks and never less than 2048 samples: a plan of 7 renders
        // 2048, a plan of 8192 renders 16384.
        const auto length = juce::jmax (2 * plan.maxBlock, 2048);

        for (const auto signal : qlrobust::allSignals)
        {
            const auto failure = qlrobust::renderAndCheck (processor, plan, signal, length, rng, &playHead);
            EXPECT_TRUE (failure.empty()) << plan.name() << ", " << qlrobust::nameOf (signal) << ": " << failure;
        }

        // After all of that, and with whatever values the parameters were left at, bypass still nulls.
        if (bypass != nullptr)
        {
            // This overload does not prepare, so the bypass is tested on the processor just as the
            // signals left it. It switches the bypass off again before the next plan.
            const auto failure = qlrobust::bypassNullFailure (processor, *bypass, rate, plan);
            EXPECT_TRUE (failure.empty()) << failure;
        }
    }

    processor.releaseResources();
    // The play head is declared after the processor and is destroyed first, so the processor must
    // let go of its pointer here.
    processor.setPlayHead (nullptr);
}

// Starts from a state built from scratch, so the result does not depend on the preset a new
// instance loads. Forty decibels is a factor of 100 in amplitude.
TEST_P (RobustnessAtRate, AbsurdBurstsLeaveATailAtMostFortyDecibelsAboveAFullScaleBurst)
{
    QLProcessor processor;
    const auto failure =
        qlrobust::burstTailFailure (processor, qlrobust::freshProcessorState(), GetParam(), qlrobust::burstPlans());
    EXPECT_TRUE (failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P (Rates, RobustnessAtRate, ::testing::ValuesIn (qlrobust::sampleRates), qlrobust::rateName);

TEST_F (Robustness, PreparesAgainAtNewRatesWithoutARelease)
{
    QLProcessor processor;
    qlrobust::RunningPlayHead playHead;
    processor.setPlayHead (&playHead);

    const auto failure = qlrobust::prepareAgainWithoutRelease (processor, &playHead);
    EXPECT_TRUE (failure.empty()) << failure;
    processor.setPlayHead (nullptr);
}

TEST_F (Robustness, BypassNullsAgainstTheInputDelayedByTheReportedLatency)
{
    QLProcessor processor;
    auto* bypass = processor.getBypassParameter();

    if (bypass == nullptr)
        GTEST_SKIP() << "the processor has no bypass parameter yet";

    // The overload without a rate prepares by itself, at 44100 and 96000 Hz with blocks of 64 and
    // 511, and stops at the first failure.
    const auto failure = qlrobust::bypassNullFailure (processor, *bypass);
    EXPECT_TRUE (failure.empty()) << failure;
}

TEST_F (Robustness, ParameterFuzzFromTheAudioAndMessageThreadsAtOnce)
{
    QLProcessor processor;
    // Pins the number of host parameters, so adding or removing one means changing this number as
    // well.
    ASSERT_EQ (processor.getParameters().size(), 59);

    for (const auto& [rate, block] : { std::pair { 48000.0, 512 }, std::pair { 96000.0, 7 } })
    {
        qlrobust::RunningPlayHead playHead;
        playHead.sampleRate = rate;
        processor.setPlayHead (&playHead);
        qlrobust::prepare (processor, rate, block);

        // Passing the rate as the sample count renders about one second of audio for each pair.
        const auto failure = qlrobust::parameterFuzzFailure (processor, block, (int) rate, &playHead);
        EXPECT_TRUE (failure.empty()) << rate << " Hz, blocks up to " << block << ": " << failure;
        // The play head lives for one pass of the loop, so it has to be detached before the pass
        // ends.
        processor.setPlayHead (nullptr);
    }

    // What the fuzz left behind survives a state round trip.
    qltest::pumpMessages (50);
    const auto saved = qlrobust::saveState (processor);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (qlrobust::bytesOf (qlrobust::saveState (processor)), qlrobust::bytesOf (saved));
}

TEST_F (Robustness, StateRoundTripGivesTheSameBytesAndHostileStatesChangeNothing)
{
    QLProcessor processor;
    qlrobust::prepare (processor, 48000.0, 256);

    const auto saved = qlrobust::saveState (processor);
    // Two empty states would compare equal whatever the processor did, so the test ends here if
    // nothing was saved.
    ASSERT_GT (saved.getSize(), 0u);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (qlrobust::bytesOf (qlrobust::saveState (processor)), qlrobust::bytesOf (saved));

    juce::Random rng (3);

    for (const auto& [name, state] : qlrobust::hostileStates (saved, rng))
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (qlrobust::bytesOf (qlrobust::saveState (processor)), qlrobust::bytesOf (saved)) << name;
        // Loading the valid state again keeps a hostile state that did get through from failing
        // the cases after it.
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }

    // A null pointer with a size and a valid pointer with size zero must both leave the state as
    // it was.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (saved.getData(), 0);
    EXPECT_EQ (qlrobust::bytesOf (qlrobust::saveState (processor)), qlrobust::bytesOf (saved));
}

TEST_F (Robustness, StateSetFromAnotherThreadWhileAudioRuns)
{
    QLProcessor processor;
    auto& library = processor.getManager().getLibraryManager();
    const auto first = qlrobust::saveState (processor);

    library.savePreset ("Robustness Other");
    const auto second = qlrobust::saveState (processor);
    // With equal states the thread below would switch between them without changing anything.
    ASSERT_NE (first, second);

    qlrobust::RunningPlayHead playHead;
    playHead.sampleRate = 48000.0;
    processor.setPlayHead (&playHead);
    qlrobust::prepare (processor, 48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> stateThreadDone { false };
    std::string audioFailure;

    std::thread audio (
        [&]
        {
            juce::Random rng (11);

            // Only this thread writes audioFailure, and the test reads it after the join, so the
            // string needs no lock.
            while (! stop.load() && audioFailure.empty())
            {
                // Renders exactly one block, since the sample count equals the block size, so the
                // counter below counts blocks.
                audioFailure =
                    qlrobust::renderAndCheck (processor, { 256 }, qlrobust::Signal::noise, 256, rng, &playHead);
                ++blocks;
            }
        });

    std::thread state (
        [&]
        {
            for (int i = 0; i < 100; ++i)
            {
                // Begins with second and ends, at i = 99, with first. The load of second after the
                // join is therefore a real change again.
                const auto& next = i % 2 == 0 ? second : first;
                processor.setStateInformation (next.getData(), (int) next.getSize());
                juce::MemoryBlock readBack;
                processor.getStateInformation (readBack);
            }

            stateThreadDone = true;
        });

    // The message thread delivers what the other threads queue meanwhile.
    EXPECT_TRUE (qltest::pumpUntil ([&] { return stateThreadDone.load() && blocks.load() > 50; }, 60000));
    // Reached after a timeout too, so the audio loop ends in either case and the joins can return.
    stop = true;
    state.join();
    audio.join();

    EXPECT_TRUE (audioFailure.empty()) << audioFailure;

    // Loaded again now that the audio thread, which also moves parameters, has ended; otherwise
    // its moves could alter the state between loading and comparing.
    processor.setStateInformation (second.getData(), (int) second.getSize());
    qltest::pumpMessages (20);
    EXPECT_EQ (qlrobust::bytesOf (qlrobust::saveState (processor)), qlrobust::bytesOf (second));
    processor.setPlayHead (nullptr);
}

TEST_F (Robustness, BlocksLargerThanPreparedGiveTheSameOutputAsPreparedBlocks)
{
    constexpr int prepared = 64;
    // The sum of the two large blocks, so that render takes two calls, while blocks of 64 take
    // 192.
    constexpr int numSamples = 4096 + 8192;

    const auto render = [] (std::initializer_list<int> blockSizes)
    {
        QLProcessor processor;
        processor.getPlayhead().setSync (false);
        processor.getPlayhead().setPlaying (true);
        qlrobust::prepare (processor, 44100.0, prepared);

        juce::AudioBuffer<float> audio (2, numSamples);
        // The fixed seed gives both renders the same input, which the sample-by-sample comparison
        // relies on.
        qlrobust::SignalGenerator (qlrobust::Signal::noise, 8).fill (audio);
        juce::MidiBuffer midi;
        const std::vector<int> sizes (blockSizes);
        size_t next = 0;

        for (int done = 0; done < numSamples;)
        {
            // Walks through the sizes in a circle and cuts the last block to what is left. The
            // counter advances on each call, so a single size simply repeats.
            const auto n = juce::jmin (sizes[next++ % sizes.size()], numSamples - done);
            // The block points into audio at the offset done, so processing happens in place and
            // the lambda returns the output.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, done, n);
            processor.processBlock (block, midi);
            done += n;
        }

        return audio;
    };

    const auto large = render ({ 4096, 8192 });
    const auto small = render ({ prepared });

    // Checked before the comparison because NaN is unequal even to itself and would otherwise be
    // reported as a mere mismatch.
    EXPECT_TRUE (qlrobust::findBadSample (large).empty()) << qlrobust::findBadSample (large);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            ASSERT_EQ (large.getSample (ch, i), small.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST_F (Robustness, SixteenInstancesCreatedRunAndDestroyedOnTheirOwnThreads)
{
    constexpr int numInstances = 16;
    // Sized before any thread starts and never resized, so each thread can write its own element
    // without a lock.
    std::vector<std::string> failures (numInstances);
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;

    for (int k = 0; k < numInstances; ++k)
    {
        threads.emplace_back (
            [&failures, &finished, k]
            {
                {
                    // Rates and plans cycle separately: instance 7 takes rate 7 % 6 = 1, 44100 Hz,
                    // and plan 7 % 9 = 7, blocks of 8192. The inner scope destroys the processor
                    // before finished is raised, so destruction is covered by the wait as well.
                    const auto rate = qlrobust::sampleRates[(size_t) k % qlrobust::sampleRates.size()];
                    const auto& plan = qlrobust::blockPlans()[(size_t) k % qlrobust::blockPlans().size()];
                    juce::Random rng (k);

                    QLProcessor processor;
                    qlrobust::RunningPlayHead playHead;
                    playHead.sampleRate = rate;
                    processor.setPlayHead (&playHead);
                    qlrobust::prepare (processor, rate, plan.maxBlock);

                    failures[(size_t) k] = qlrobust::renderAndCheck (processor, plan, qlrobust::Signal::noise,
                                                                     juce::jmax (plan.maxBlock, 4096), rng, &playHead);

                    const auto saved = qlrobust::saveState (processor);
                    processor.setStateInformation (saved.getData(), (int) saved.getSize());

                    // Names the first differing line of the state and appends it, so a render
                    // failure found earlier is kept.
                    if (const auto changed = qlrobust::firstStateDifference (saved, qlrobust::saveState (processor));
                        ! changed.empty())
                        failures[(size_t) k] += " the state changed on a round trip: " + changed;

                    processor.releaseResources();
                    processor.setPlayHead (nullptr);
                }

                ++finished;
            });
    }

    // Messages are pumped until all instances are destroyed. Joining first would stop their
    // delivery while the instances still run.
    EXPECT_TRUE (qltest::pumpUntil ([&] { return finished.load() == numInstances; }, 120000));

    for (auto& t : threads)
        t.join();

    qltest::pumpMessages (20);

    for (int k = 0; k < numInstances; ++k)
        EXPECT_TRUE (failures[(size_t) k].empty()) << "instance " << k << ": " << failures[(size_t) k];
}

#if VELTRACE_REALTIME_SANITIZER
TEST_F (Robustness, TheRealtimeSanitizerEndsTheRunOnAnAllocationInsideProcessBlock)
{
    // Shows that this build checks the audio path: the host's play head is called inside it, and this
    // one allocates. The sanitizer ends the process with exit code 43.
    struct AllocatingPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            // The volatile write keeps the compiler from removing an allocation whose result is
            // otherwise unused.
            const std::unique_ptr<volatile int[]> scratch (new volatile int[64]);
            scratch[0] = 1;
            return {};
        }
    };

    // This style starts the test program afresh for the child process instead of going on from a
    // plain fork, which matters when other threads exist.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Passes when the child ends with code 43 and its error output mentions RealtimeSanitizer. If
    // the allocation goes unnoticed, the child reaches _Exit (0) and the test fails.
    EXPECT_EXIT (
        {
            QLProcessor processor;
            AllocatingPlayHead playHead;
            processor.setPlayHead (&playHead);
            qlrobust::prepare (processor, 44100.0, 64);
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            std::_Exit (0);
        },
        ::testing::ExitedWithCode (43), "RealtimeSanitizer");
}
#endif
