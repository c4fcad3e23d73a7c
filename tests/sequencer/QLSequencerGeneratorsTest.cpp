/*
 * Exercises the sequencer's pattern generators through one fixture: random and remix generation,
 * complexity gating, flow, the momentary remix, reset and the draw curves. A test usually writes a
 * known pattern with setPattern, triggers a generator, then compares the live steps with the
 * source steps and the remix order. Recorder logs what listeners hear and HostLog what the host
 * parameter hears, so a silent change can be told from an announced one. Generator calls made
 * inside processBlock or on another thread are expected to leave requests, which the test applies
 * by calling timerCallback itself.
 */
#include "core/QLExposedParameter.h"

#include "QLSequencerTestRig.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <thread>
#include <tuple>

namespace
{
    using Mode = QLSequencer::Mode;
    using qlseqtest::ScopedProcessBlockDepth;
    using Step = QLSequencer::Step;
    constexpr int maxSteps = QLSequencer::maxSteps;

    // Listens from construction to destruction, so edits made before it exists are not in its log.
    // It overrides two callbacks only: an empty log says nothing about the sequencer's other
    // notices.
    struct Recorder : QLSequencer::Listener
    {
        explicit Recorder (QLSequencer& s)
            : seq (s)
        {
            seq.addListener (this);
        }
        ~Recorder() override { seq.removeListener (this); }

        void add (const juce::String& name)
        {
            log.add (name);
            // Sticky: one call on another thread turns the flag false for good, so a single check
            // at the end of a test covers the whole log.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        void sequencePatternChanged() override { add ("pattern"); }
        void complexityChanged (double c) override
        {
            add ("complexity");
            complexities.push_back (c);
        }

        int count (const juce::String& name) const
        {
            int n = 0;
            for (const auto& s : log)
                n += s == name ? 1 : 0;
            return n;
        }

        QLSequencer& seq;
        juce::StringArray log;
        std::vector<double> complexities;
        bool onMessageThread = true;
    };

    /** Records what the host hears from one parameter. */
    struct HostLog : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    };

    // Comparing the sorted copy with 0 to n - 1 catches a wrong size, a duplicate, a gap and an
    // out-of-range entry at once. For n = 3, {2, 0, 1} passes, while {2, 0, 0} sorts to {0, 0, 2}
    // and fails.
    bool isPermutation (const std::vector<int>& order, int n)
    {
        std::vector<int> sorted (order);
        std::sort (sorted.begin(), sorted.end());
        std::vector<int> expected ((size_t) n);
        std::iota (expected.begin(), expected.end(), 0);
        return sorted == expected;
    }

    class Generators : public qltest::MessageThreadTest
    {
    protected:
        /** Sets both channels (live and source) from a per-step function; steps from n on are 0.9. */
        void setPattern (int n, const std::function<Step (bool left, int i)>& make)
        {
            // The length goes first because changing it captures new remix orders; the state read
            // next then holds orders that fit n steps, and restoring it keeps them.
            seq.setNumOfSteps ((juce::uint8) n, false, true);
            auto state = seq.getStepPatternState();

            for (int i = 0; i < maxSteps; ++i)
            {
                // The 0.9 filler marks the steps past the length, so a generator that writes too
                // far is noticed.
                state.left[(size_t) i] = i < n ? make (true, i) : Step { false, false, 0.9 };
                state.right[(size_t) i] = i < n ? make (false, i) : Step { false, false, 0.9 };
            }

            // Gating and flow work from the source steps, so a source left over from an earlier
            // case would leak into the results of this one.
            state.sourceLeft = state.left;
            state.sourceRight = state.right;
            seq.restoreStepPatternState (state);
        }

        // Returns all maxSteps steps rather than the current length, so comparing two results also
        // covers the steps past the length.
        std::vector<Step> steps (bool left) const
        {
            std::vector<Step> v;
            for (int i = 0; i < maxSteps; ++i)
                v.push_back (seq.getStep (left, i));
            return v;
        }

        // Call this before changing the complexity in a test that reads host.values, as the values
        // are gathered from the mapped parameter.
        QLExposedParameter& addComplexityParameter()
        {
            auto& p = qlseqtest::addPlainParameter (processor, "Complexity", 0.0f, host);
            seq.setHostParameter (QLSequencer::HostParameter::complexity, &p);
            return p;
        }

        qltest::BareProcessor processor;
        // Bound from processor, which therefore has to stay declared before it.
        QLSequencer& seq = processor.getManager().getSequencer();
        HostLog host;
    };
} // namespace

//==============================================================================
TEST_F (Generators, RandomKeepsLockedStepsAndBypassesByTheNewRemixOrder)
{
    // Step 3 differs from a default step in lock, bypass and value, so losing any one of the three
    // shows.
    setPattern (16, [] (bool, int i) { return i == 3 ? Step { true, true, 0.77 } : Step {}; });

    int publications = 0;
    // Installed after setPattern, whose own publication must not be counted.
    seq.setPublicationHook ([&] { ++publications; });
    Recorder r (seq);
    seq.generateRandomSequence();
    // The hook refers to a local counter while the sequencer belongs to the fixture, so it has to
    // be taken out before the test body ends.
    seq.setPublicationHook ({});

    EXPECT_EQ (publications, 1) << "one publication however many nested edits";
    EXPECT_EQ (r.count ("pattern"), 2) << "the complexity pass and the generator each tell";

    for (const bool left : { true, false })
    {
        const auto& order = seq.getRemixOrder (left);
        ASSERT_TRUE (isPermutation (order, 16));

        // Default complexity 0.55 with 16 steps: the first 8 steps of the order are bypassed.
        const std::set<int> gated (order.begin(), order.begin() + 8);

        for (int i = 0; i < maxSteps; ++i)
        {
            const auto s = seq.getStep (left, i);
            const auto source = seq.getSourceStep (left, i);

            // Step 3 may or may not be among the gated entries; its bypass flag stays true either
            // way, so it is checked apart from the rest.
            if (i == 3)
            {
                EXPECT_EQ (s, (Step { true, true, 0.77 })) << "a locked step keeps value, lock and bypass";
                continue;
            }

            if (i >= 16)
            {
                EXPECT_EQ (s.normalizedCutoff, 0.9) << "beyond the length nothing changes";
                continue;
            }

            EXPECT_GE (s.normalizedCutoff, 0.0);
            EXPECT_LT (s.normalizedCutoff, 1.0);
            // Gating only sets flags in the live steps. Their values still equal the source, which
            // lets a later complexity change start again from the ungated pattern.
            EXPECT_EQ (s.normalizedCutoff, source.normalizedCutoff);
            EXPECT_FALSE (source.bypassed) << "the source holds the generated steps";
            EXPECT_EQ (s.bypassed, gated.count (i) == 1) << (left ? "left " : "right ") << i;
        }
    }

    EXPECT_NE (seq.getStep (true, 0).normalizedCutoff, seq.getStep (false, 0).normalizedCutoff)
        << "each channel is drawn on its own";
    EXPECT_NE (seq.getRemixOrder (true), seq.getRemixOrder (false)) << "each channel has its own order";

    // Takes the published snapshot as the audio side would, to show that it agrees with the edited
    // steps.
    ASSERT_TRUE (seq.acquirePattern());
    EXPECT_EQ (seq.getAudioPattern().values[5], seq.getStep (true, 5).normalizedCutoff);
    // The snapshot is one flat array with the right channel behind the left, so right step 5 is at
    // 64 + 5 = 69.
    EXPECT_EQ (seq.getAudioPattern().bypassed[64 + 5], seq.getStep (false, 5).bypassed);
}

TEST_F (Generators, BinaryModeDrawsZerosAndOnesAndGatesEvenInFlow)
{
    setPattern (16, [] (bool, int) { return Step {}; });
    seq.setSequencerMode (Mode::binary);
    // Flow would pull values towards their mean and leave flags alone. Values of exactly 0 or 1
    // together with eight bypassed steps prove that binary mode takes the gating path instead.
    seq.setFlowMode (true);
    seq.generateRandomSequence();

    for (const bool left : { true, false })
    {
        int bypassed = 0;
        for (int i = 0; i < 16; ++i)
        {
            const auto v = seq.getStep (left, i).normalizedCutoff;
            EXPECT_TRUE (v == 0.0 || v == 1.0) << v;
            bypassed += seq.getStep (left, i).bypassed ? 1 : 0;
        }
        EXPECT_EQ (bypassed, 8) << "binary mode gates whatever the flow switch says";
    }
}

TEST_F (Generators, RemixRotatesWholeRecordsAlongOneCycle)
{
    struct Case
    {
        int numSteps;
        /** Steps [0, lockedUpTo) are locked. */
        int lockedUpTo;
        int expectedMoved;
    };

    // A quarter of the length moves, rounded down: 11 steps give 2. The count comes from the whole
    // length, not from the unlocked steps, as 16 steps with 8 locked still move 4. With one
    // unlocked step left there is nothing to swap with, so none moves.
    const Case cases[] = {
        { 16, 0, 4 }, { 8, 0, 2 }, { 24, 0, 6 }, { 11, 0, 2 }, { 16, 8, 4 }, { 16, 15, 0 }, { 12, 11, 0 },
    };

    seq.setRandomMode (QLRandomMode::remix);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numSteps) + " steps, " + juce::String (c.lockedUpTo) + " locked");

        // Distinct values per channel, bypass on every third step, so a record is known by its value.
        setPattern (c.numSteps,
                    [&] (bool left, int i) {
                        return Step { i < c.lockedUpTo, i % 3 == 0, (left ? 0.01 : 0.5) + 0.005 * i };
                    });

        // Taken after setPattern and before the generator, as it is the reference for tracing each
        // record back to its old place.
        const auto before = std::make_pair (steps (true), steps (false));
        seq.generateRandomSequence();

        for (const bool left : { true, false })
        {
            const auto& old = left ? before.first : before.second;
            const auto now = steps (left);
            // from[i] is the old index of the record now at step i, so from[i] == i means that the
            // step stayed.
            std::vector<int> from ((size_t) c.numSteps);

            for (int i = 0; i < c.numSteps; ++i)
            {
                // Compares whole steps, so lock and bypass must have travelled with the value. The
                // search ends at the length, which keeps the 0.9 filler from counting as a match.
                const auto it = std::find (old.begin(), old.begin() + c.numSteps, now[(size_t) i]);
                ASSERT_NE (it, old.begin() + c.numSteps) << "step " << i << " holds a record of the pattern";
                from[(size_t) i] = (int) (it - old.begin());
                EXPECT_EQ (now[(size_t) i], seq.getSourceStep (left, i)) << "the remix becomes the source";
            }

            std::vector<int> moved;
            for (int i = 0; i < c.numSteps; ++i)
                if (from[(size_t) i] != i)
                    moved.push_back (i);

            EXPECT_EQ ((int) moved.size(), c.expectedMoved);

            for (const auto i : moved)
                EXPECT_GE (i, c.lockedUpTo) << "locked steps never move";

            if (! moved.empty())
            {
                // Following "takes the record of" from one moved step visits all of them before coming back.
                int length = 0;
                auto at = moved.front();
                // With from[2] = 5, from[5] = 7 and from[7] = 2 the walk counts 3. Two separate
                // swaps among four moved steps would count 2 instead of 4 and fail. The bound on
                // length ends the walk if from is not a permutation and never leads back to the
                // start.
                do
                {
                    at = from[(size_t) at];
                    ++length;
                } while (at != moved.front() && length <= c.numSteps);
                EXPECT_EQ (length, c.expectedMoved) << "one cycle";
            }

            // Filler steps take no part in the rotation.
            for (int i = c.numSteps; i < maxSteps; ++i)
                EXPECT_EQ (now[(size_t) i], old[(size_t) i]);
        }
    }
}

TEST_F (Generators, ComplexityGatesInRemixOrderAndFlowPullsTowardsTheMean)
{
    struct GatedCase
    {
        int numSteps;
        double complexity;
        bool lockFirstOfOrder;
        int expectedBypassed;
    };

    // The expected counts follow n - complexity * (n - 1): 10 steps at 0.3 give 7.3, so 7. Full
    // complexity still reaches one entry and zero complexity reaches them all. A lock on the first
    // entry lowers the count by one, because no later entry is gated in its place.
    const GatedCase gatedCases[] = {
        { 16, 1.0, false, 1 },  { 16, 1.0, true, 0 },  { 16, 0.0, false, 16 }, { 16, 0.0, true, 15 },
        { 16, 0.55, false, 8 }, { 10, 0.3, false, 7 }, { 3, 0.25, false, 2 }, // 2.5 rounds to even
        { 64, 0.5, false, 32 },                                               // 32.5 as well
    };

    for (const auto& c : gatedCases)
    {
        SCOPED_TRACE (juce::String (c.numSteps) + " steps at " + juce::String (c.complexity));
        setPattern (c.numSteps, [] (bool, int i) { return Step { false, false, 0.1 + 0.01 * i }; });
        // Captures a new order as well, so the state has to be read after this call; an earlier
        // copy would name the wrong steps.
        seq.captureSourcePattern();

        auto state = seq.getStepPatternState();
        if (c.lockFirstOfOrder)
        {
            // The lock is set in the live and the source steps alike, so both agree on which steps
            // gating may touch. Only the left channel is locked, and only the left is checked
            // below.
            for (auto* steps : { &state.left, &state.sourceLeft })
                (*steps)[(size_t) state.remixOrderLeft[0]].locked = true;
            seq.restoreStepPatternState (state);
        }

        // The gating pass is called separately on the next line, so the test does not depend on
        // the setter to run it.
        seq.setComplexity (c.complexity, false, false);
        seq.updateSequenceForComplexityChanged();

        // The order entries the complexity reaches; a locked first entry stays as it is.
        const auto reached = c.expectedBypassed + (c.lockFirstOfOrder ? 1 : 0);
        int bypassed = 0;

        // Walks the order rather than the steps: k is the place in the order and i the step found
        // there.
        for (int k = 0; k < c.numSteps; ++k)
        {
            const auto i = state.remixOrderLeft[(size_t) k];
            const bool expected = k < reached && ! (c.lockFirstOfOrder && k == 0);
            EXPECT_EQ (seq.getStep (true, i).bypassed, expected) << "order entry " << k;
            EXPECT_EQ (seq.getStep (true, i).normalizedCutoff, 0.1 + 0.01 * i) << "gating keeps the values";
            bypassed += seq.getStep (true, i).bypassed ? 1 : 0;
        }
        EXPECT_EQ (bypassed, c.expectedBypassed);
    }

    // Flow: unlocked steps move towards the mean of the unlocked source values; bypass flags stay.
    seq.setFlowMode (true);
    const std::vector<double> values { 0.2, 0.4, 0.9, 0.1, 0.6, 0.3, 0.8, 0.5 };

    struct FlowCase
    {
        double complexity;
        bool lockAll;
    };

    // The last case locks every step. There are then no unlocked values to average, and each step
    // must keep its own.
    const FlowCase flowCases[] = { { 0.0, false }, { 0.5, false }, { 1.0, false }, { 0.0, true } };

    for (const auto& c : flowCases)
    {
        SCOPED_TRACE ("flow at " + juce::String (c.complexity) + (c.lockAll ? ", all locked" : ""));
        setPattern (8, [&] (bool, int i) { return Step { c.lockAll || i == 2, i == 5, values[(size_t) i] }; });
        seq.setComplexity (c.complexity, false, false);
        seq.updateSequenceForComplexityChanged();

        // Leaves out the 0.9 of the locked step 2: 2.9 / 7 is about 0.4143. At complexity 0.5 step
        // 0 goes from 0.2 to about 0.3071, half of the way; at 0 it lands on the mean and at 1 it
        // stays.
        const auto mean = (0.2 + 0.4 + 0.1 + 0.6 + 0.3 + 0.8 + 0.5) / 7.0;

        for (int i = 0; i < 8; ++i)
        {
            const auto s = seq.getStep (true, i);
            const bool locked = c.lockAll || i == 2;
            const auto expected = locked ? values[(size_t) i] : mean + (values[(size_t) i] - mean) * c.complexity;
            EXPECT_NEAR (s.normalizedCutoff, expected, 1.0e-12) << i;
            // Step 5 was bypassed by the pattern, and flow neither clears its flag nor sets
            // another.
            EXPECT_EQ (s.bypassed, i == 5);
        }
    }
}

TEST_F (Generators, SetComplexityStoresSinglePrecisionAndTellsOnlyOfChanges)
{
    addComplexityParameter();
    Recorder r (seq);

    seq.setComplexity (std::nan (""), false, true);
    seq.setComplexity (HUGE_VAL, false, true);
    // The cast matters: the value is held in single precision, and (double) 0.55f is not equal to
    // 0.55.
    EXPECT_EQ (seq.getComplexity(), (double) 0.55f);
    EXPECT_TRUE (r.log.isEmpty()) << "non-finite values are ignored";

    seq.setComplexity (0.1, false, true);
    EXPECT_EQ (seq.getComplexity(), (double) 0.1f);
    // The same value again is no change. That holds only if the comparison happens after narrowing
    // to single precision, since the double 0.1 never equals the stored (double) 0.1f.
    seq.setComplexity (0.1, false, true);
    // Clamped to 1.0. The second argument marks the change as coming from the host, so listeners
    // hear of it and the host parameter does not.
    seq.setComplexity (1.7, true, true);
    EXPECT_EQ (seq.getComplexity(), 1.0);
    EXPECT_EQ (r.complexities, (std::vector<double> { (double) 0.1f, 1.0 }));
    EXPECT_EQ (host.values, (std::vector<float> { 0.1f })) << "a change from the host is not sent back";

    // In snake mode the value changes and the pattern does not.
    setPattern (16, [] (bool, int i) { return Step { false, false, 0.05 * i }; });
    seq.setSequencerMode (Mode::snake);
    // Taken after the switch to snake mode, so the comparison shows the effect of the complexity
    // change alone.
    const auto pattern = steps (true);
    r.log.clear();
    seq.setComplexity (0.0, false, true);
    EXPECT_EQ (seq.getComplexity(), 0.0);
    EXPECT_EQ (steps (true), pattern);
    EXPECT_EQ (r.count ("pattern"), 0);
}

TEST_F (Generators, RequestsFromTheAudioThreadWaitForTheTimerWithoutLockingOrAllocating)
{
    addComplexityParameter();
    setPattern (16, [] (bool, int) { return Step { false, false, 0.5 }; });
    const auto before = steps (true);

    {
        // Makes the sequencer treat this thread as being inside processBlock until the scope ends,
        // so its calls must take the audio thread's path.
        const ScopedProcessBlockDepth insideProcessBlock;
        const qltest::RealtimeCounter counter;
        seq.setComplexity (0.25, false, true);
        seq.setComplexity (0.75, false, true);
        seq.generateRandomSequence();
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }

    // The second request replaced the first; one slot holds the latest value. It needs no cast
    // because 0.75 is exact in single precision.
    EXPECT_EQ (seq.getPendingComplexity(), 0.75);
    EXPECT_TRUE (seq.isRandomRequestPending());
    EXPECT_EQ (steps (true), before);
    EXPECT_EQ (seq.getComplexity(), (double) 0.55f);

    // Stands in for the sequencer timer, so the test applies the requests at a known moment.
    seq.timerCallback();
    EXPECT_EQ (seq.getComplexity(), 0.75);
    EXPECT_NE (steps (true), before);
    EXPECT_EQ (host.values, (std::vector<float> { 0.75f })) << "the host hears of the applied request once";

    // A direct edit cancels a request still waiting.
    {
        const ScopedProcessBlockDepth insideProcessBlock;
        seq.setComplexity (0.3, false, true);
    }
    seq.setComplexity (0.6, false, true);
    // A negative value means that no request is waiting. Otherwise the next tick would apply the
    // older 0.3 over the newer 0.6.
    EXPECT_LT (seq.getPendingComplexity(), 0.0);
    seq.timerCallback();
    EXPECT_EQ (seq.getComplexity(), (double) 0.6f);
}

TEST_F (Generators, MomentaryRemixStartedTwiceAndEndedOnceRestoresTheFirstPattern)
{
    setPattern (16, [] (bool left, int i) { return Step { i == 4, i % 5 == 0, (left ? 0.02 : 0.6) + 0.02 * i }; });
    seq.captureSourcePattern();
    // Holds live steps, source steps and orders of both channels, as ending the remix has to bring
    // all of them back.
    const auto before = seq.getStepPatternState();
    Recorder r (seq);

    seq.applyMomentaryRemix (true);
    EXPECT_TRUE (seq.isMomentaryRemixActive());
    const auto first = steps (true);
    EXPECT_NE (first, std::vector<Step> (before.left.begin(), before.left.end()));

    // The second start must not replace the saved pattern with the first remix, or the single end
    // below would restore the wrong one.
    seq.applyMomentaryRemix (true);
    EXPECT_NE (steps (true), first) << "a second start generates again";

    // Forgets the notices of both starts, so that only the end is counted.
    r.log.clear();
    seq.applyMomentaryRemix (false);
    EXPECT_FALSE (seq.isMomentaryRemixActive());
    const auto after = seq.getStepPatternState();
    EXPECT_EQ (after.left, before.left);
    EXPECT_EQ (after.right, before.right);
    EXPECT_EQ (after.sourceLeft, before.sourceLeft);
    EXPECT_EQ (after.sourceRight, before.sourceRight);
    EXPECT_EQ (after.remixOrderLeft, before.remixOrderLeft);
    EXPECT_EQ (after.remixOrderRight, before.remixOrderRight);
    EXPECT_EQ (r.count ("pattern"), 1);

    r.log.clear();
    seq.applyMomentaryRemix (false);
    EXPECT_TRUE (r.log.isEmpty()) << "an end without a held remix does nothing";

    // Begun in draw mode the remix keeps the curves, and drops a pending infinity regeneration.
    seq.setSequencerMode (Mode::draw);
    const auto curves = seq.getDrawCurves();
    // Reports a finished cycle under the current clock generation, which leaves a regeneration
    // waiting for the remix to drop.
    seq.reportInfinityCycleForTesting (seq.getInfinityClockGeneration());
    seq.applyMomentaryRemix (true);
    EXPECT_EQ (seq.getInfinityCycleDone(), 0);
    // The second start in draw mode again has to leave the saved curves untouched; the end below
    // is compared with those taken before the first.
    seq.applyMomentaryRemix (true);
    EXPECT_NE (seq.getDrawCurves().left, curves.left);
    seq.applyMomentaryRemix (false);
    const auto restored = seq.getDrawCurves();
    EXPECT_EQ (restored.left, curves.left);
    EXPECT_EQ (restored.right, curves.right);
    EXPECT_EQ (restored.sourceLeft, curves.sourceLeft);
}

TEST_F (Generators, ResetClearsStepsOrFlattensCurvesAndLeavesSnakeAlone)
{
    setPattern (16, [] (bool, int i) { return Step { i % 2 == 0, i % 3 == 0, 0.3 + 0.01 * i }; });
    seq.captureSourcePattern();
    // Kept because reset must leave the orders alone although it clears every step.
    const auto orders = std::make_pair (seq.getRemixOrder (true), seq.getRemixOrder (false));
    Recorder r (seq);

    seq.setSequencerMode (Mode::snake);
    seq.reset();
    EXPECT_EQ (seq.getStep (true, 0), (Step { true, true, 0.3 })) << "snake mode: nothing";

    seq.setSequencerMode (Mode::steps);
    seq.reset();
    // Runs over all maxSteps: locked steps and the filler past the length are cleared as well, in
    // both the live and the source pattern.
    for (int i = 0; i < maxSteps; ++i)
        for (const bool left : { true, false })
        {
            EXPECT_EQ (seq.getStep (left, i), Step {});
            EXPECT_EQ (seq.getSourceStep (left, i), Step {});
        }
    EXPECT_EQ (seq.getRemixOrder (true), orders.first) << "the orders stay";
    EXPECT_EQ (seq.getRemixOrder (false), orders.second);
    // One notice for the reset in steps mode; the reset in snake mode and the mode switches added
    // none.
    EXPECT_EQ (r.count ("pattern"), 1);

    seq.setSequencerMode (Mode::draw);
    auto settings = seq.getDrawCurves();
    // A grid value set on purpose, so that a reset of the whole settings object would show.
    settings.gridX = 5;
    seq.setDrawCurves (settings);
    r.log.clear();
    seq.reset();
    const auto flat = seq.getDrawCurves();
    for (const auto* shape : { &flat.left, &flat.right, &flat.sourceLeft, &flat.sourceRight })
        EXPECT_EQ (*shape, QLDraw::Shape());
    EXPECT_EQ (flat.gridX, 5) << "grid settings stay";
    EXPECT_TRUE (r.log.isEmpty()) << "no listener call in draw mode";
}

TEST_F (Generators, DrawCurvesAreNewInRandomModeAndRotatedInRemixMode)
{
    seq.setSequencerMode (Mode::draw);
    // With the stereo sequencer off only the left curve may be generated; the start curves serve
    // as the reference for the right one.
    seq.setStereoSequencerActive (false);
    seq.setNumOfSteps (16, false, true);
    const auto start = seq.getDrawCurves();

    struct Case
    {
        int numSteps, gridX;
        bool snapX;
        int expectedPoints;
    };

    // With snapping the count is the smaller of length and gridX, plus one for the closing point:
    // 16 steps on a grid of 4 give 5, and 2 steps on a grid of 16 give 3. Without snapping 40
    // steps are expected to give 32 points.
    const Case cases[] = { { 16, 16, true, 17 }, { 16, 4, true, 5 }, { 40, 16, false, 32 }, { 2, 16, true, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numSteps) + " steps, grid " + juce::String (c.gridX));
        seq.setNumOfSteps ((juce::uint8) c.numSteps, false, true);
        auto settings = seq.getDrawCurves();
        settings.gridX = c.gridX;
        settings.snapX = c.snapX;
        settings.gridY = 8;
        seq.setDrawCurves (settings);

        seq.generateRandomSequence();
        const auto curves = seq.getDrawCurves();
        const auto& s = curves.sourceLeft;

        EXPECT_EQ (s.numPoints, c.expectedPoints);
        EXPECT_EQ (s.length, c.numSteps);
        EXPECT_EQ (s.points[(size_t) s.numPoints - 1].y, s.points[0].y) << "the curve joins itself";

        for (int i = 0; i < s.numPoints; ++i)
        {
            const auto& p = s.points[(size_t) i];
            // Points are evenly spaced from 0 to 1; with 5 points they lie at 0, 0.25, 0.5, 0.75
            // and 1.
            EXPECT_NEAR (p.x, (float) i / (float) (s.numPoints - 1), 1.0e-6f);
            // The exact comparison works because multiples of 1/8 have no rounding error in single
            // precision.
            EXPECT_EQ (p.y * 8.0f, std::round (p.y * 8.0f)) << "y snapped to the grid";
            EXPECT_GE (p.curve, -1.0f);
            EXPECT_LE (p.curve, 1.0f);
        }

        // The live curve is derived from the source by the current complexity, so it is checked by
        // repeating that derivation.
        EXPECT_EQ (curves.left, QLSequencer::applyComplexityToShape (s, (float) seq.getComplexity()));
        EXPECT_EQ (curves.right, start.right) << "the right curve waits for the stereo sequencer";
        EXPECT_EQ (curves.sourceRight, start.sourceRight);
    }

    // Remix: (y, curve) pairs rotate along m of the points, x stays; a closed curve stays closed.
    seq.setRandomMode (QLRandomMode::remix);

    // A quarter of 20 points is 5. A quarter of 6 would be 1, but a rotation needs at least two
    // members, hence 2.
    for (const auto& [numPoints, closed, expectedMoved] : { std::tuple { 6, true, 2 }, std::tuple { 20, false, 5 } })
    {
        auto settings = seq.getDrawCurves();
        auto& s = settings.sourceLeft;
        s.numPoints = numPoints;
        // The curve value encodes the point's index and y is twice that, so after the remix each
        // pair tells where it came from.
        for (int i = 0; i < numPoints; ++i)
            s.points[(size_t) i] = { (float) i / (float) (numPoints - 1), 0.02f * (float) i, 0.01f * (float) i };
        // Equal y at both ends is what makes the curve closed.
        if (closed)
            s.points[(size_t) numPoints - 1].y = s.points[0].y;
        seq.setDrawCurves (settings);

        seq.generateRandomSequence();
        const auto after = seq.getDrawCurves().sourceLeft;
        int moved = 0;

        for (int i = 0; i < numPoints; ++i)
        {
            const auto& p = after.points[(size_t) i];
            EXPECT_EQ (p.x, s.points[(size_t) i].x);
            // Recovers the old index from the curve: 0.03 / 0.01 rounds to 3. Rounding absorbs the
            // single precision error.
            const auto from = (int) std::lround (p.curve / 0.01f);
            // The last point of a closed curve repeats the y of the first, so its y need not match
            // its own curve value.
            if (! (closed && i == numPoints - 1))
            {
                EXPECT_FLOAT_EQ (p.y, s.points[(size_t) from].y) << "y and curve travel together";
            }
            moved += from != i ? 1 : 0;
        }

        EXPECT_EQ (moved, expectedMoved);
        if (closed)
        {
            EXPECT_EQ (after.points[(size_t) numPoints - 1].y, after.points[0].y);
        }
    }
}

TEST_F (Generators, CapturedOrdersArePermutationsAndNeedNoAllocation)
{
    seq.setNumOfSteps (64, false, true);
    const auto previous = seq.getRemixOrder (true);

    {
        const qltest::RealtimeCounter counter;
        // Reshuffles both orders in place for 64 entries, the longest used here.
        seq.captureSourcePattern();
        EXPECT_EQ (counter.allocations(), 0) << "the orders' storage is reserved up front";
    }

    EXPECT_TRUE (isPermutation (seq.getRemixOrder (true), 64));
    EXPECT_TRUE (isPermutation (seq.getRemixOrder (false), 64));
    // Two random shuffles of 64 entries are equal with negligible probability.
    EXPECT_NE (seq.getRemixOrder (true), previous) << "a fresh shuffle";

    // No explicit capture follows: an order left at 64 entries would fail the check for 5.
    seq.setNumOfSteps (5, false, true);
    EXPECT_TRUE (isPermutation (seq.getRemixOrder (true), 5)) << "the length change captured anew";
}

TEST_F (Generators, ListenersHearOfGeneratorsOnTheMessageThreadOnly)
{
    setPattern (16, [] (bool, int) { return Step { false, false, 0.5 }; });
    Recorder r (seq);

    // A state load on a host thread sets the complexity there; its notice carries the value it set.
    std::thread worker (
        [this]
        {
            // With false as last argument the value is set at once on the calling thread, while
            // the 0.9 below, passed with true, becomes a request for the timer.
            seq.setComplexity (0.2, false, false);
            seq.generateRandomSequence();
            seq.setComplexity (0.9, false, true);
        });
    worker.join();

    std::thread audio (
        [this]
        {
            const ScopedProcessBlockDepth insideProcessBlock;
            seq.applyMomentaryRemix (true);
        });
    audio.join();

    // The message thread has been blocked in join and has dispatched nothing, so an entry here
    // could only come from a listener run on another thread.
    EXPECT_TRUE (r.log.isEmpty()) << "nothing ran on the other threads";
    EXPECT_EQ (seq.getComplexity(), (double) 0.2f);
    EXPECT_FALSE (seq.isMomentaryRemixActive());

    // The tick comes before any message is dispatched (the timer's own and the queued notices alike): its
    // first direct notice delivers what the worker queued ahead of itself.
    seq.timerCallback();
    // Lets the queued messages through, so that late notices are part of the log before it is
    // checked.
    qltest::pumpMessages (20);

    EXPECT_TRUE (r.onMessageThread);
    ASSERT_GE (r.complexities.size(), 2u);
    // The notice carries 0.2 although the tick has since moved the complexity to 0.9; reading the
    // current value at delivery would have lost it.
    EXPECT_EQ (r.complexities.front(), (double) 0.2f) << "captured when set";
    EXPECT_EQ (r.complexities.back(), (double) 0.9f) << "the deferred request";
    EXPECT_TRUE (seq.isMomentaryRemixActive());
    EXPECT_GE (r.count ("pattern"), 2);
}
