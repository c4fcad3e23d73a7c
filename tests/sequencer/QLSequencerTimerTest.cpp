/*
 * Checks what the sequencer's timer tick does with work that other code has left for it, by
 * calling timerCallback() by hand on the test's own thread. Work reaches the tick from setters run
 * on a second thread, from passes counted while audio is rendered, and from requests made at a
 * raised process-block depth. A recorder logs the listener calls by name, so the tests can compare
 * both their number and their order. JUCE delivers timer callbacks through the message loop, so
 * the real timer matters just in the test that pumps that loop.
 */
#include "core/QLExposedParameter.h"

#include "QLSequencerTestRig.h"

#include "QLTestSupport.h"

#include <thread>

using qlseqtest::Rig;

namespace
{
    using Mode = QLSequencer::Mode;
    using qlseqtest::ScopedProcessBlockDepth;

    // Registers itself for its own lifetime, so what happens before it is constructed stays out of
    // the log. It keeps a reference to the sequencer and uses it in the destructor, so the
    // sequencer has to outlive it.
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
            // Latches: one call from another thread turns the flag false for the rest of the
            // recorder's life.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        void sequencePatternChanged() override { add ("pattern"); }
        void dryWetChanged (double) override { add ("dryWet"); }
        void shuffleChanged (double) override { add ("shuffle"); }
        // The flag value becomes part of the entry, so switching on logs "freeze 1" and switching
        // off "freeze 0"; count() needs that full text.
        void freezeChanged (bool v) override { add ("freeze " + juce::String ((int) v)); }
        void minFilterFrequencyChanged (float) override { add ("min"); }
        void maxFilterFrequencyChanged (float) override { add ("max"); }
        void disintegrationActiveChanged (bool v) override { add ("dis " + juce::String ((int) v)); }
        void disGrowActiveChanged (bool v) override { add ("grow " + juce::String ((int) v)); }
        void disintegrationProgressChanged() override { add ("progress"); }
        void infinityProgressChanged() override { add ("infinityProgress"); }
        void complexityChanged (double) override { add ("complexity"); }

        int count (const juce::String& name) const
        {
            int n = 0;
            for (const auto& s : log)
                n += s == name ? 1 : 0;
            return n;
        }

        QLSequencer& seq;
        juce::StringArray log;
        bool onMessageThread = true;
    };

    /** A rig with 1/64 steps: at 44.1 kHz and 120 bpm a step lasts 1378.125 samples, a pass through an 8-step
        range 11025 samples. Renders silence and keeps the transport position, which starts at 0 with every
        start. */
    class SequencerTimer : public qltest::MessageThreadTest
    {
    protected:
        // A whole number because 8 x 1378.125 leaves no fraction. Shorter ranges need not come out
        // whole, which is why renderPasses() takes its pass length as a double.
        static constexpr int samplesPerEightStepPass = 11025;

        // Runs after the rig's constructor has chosen 1/16 steps and replaces that choice; the
        // pass lengths used below depend on it.
        void SetUp() override { seq.setQuantization (11); }

        void start()
        {
            rig.start();
            // renderPasses() works out boundaries from this count, so it has to go back to 0
            // together with the transport.
            position = 0;
        }

        void render (int numSamples)
        {
            juce::AudioBuffer<float> audio (2, numSamples);
            audio.clear();
            rig.render (audio, { 512 });
            // Advances even while the transport is stopped; the next start() discards that part.
            position += numSamples;
        }

        /** Renders until `passes` more boundaries of a pass of `passLength` samples lie behind. */
        void renderPasses (int passes, double passLength = samplesPerEightStepPass)
        {
            // From position 2000 with one pass of 11025 the boundary is (0 + 1) x 11025, so 9025 +
            // 8 samples are rendered and the position becomes 11033. The 8 extra samples put the
            // position clearly past the boundary, so the next call counts from the following pass
            // and aims at 22050.
            const auto boundary = (std::floor ((double) position / passLength) + passes) * passLength;
            render ((int) std::ceil (boundary - (double) position) + 8);
        }

        /** Left and right steps 0..n-1 at value v, the rest 0; unlocked, not bypassed. */
        void fill (int n, double v)
        {
            auto state = seq.getStepPatternState();
            // Writes the whole pattern, not just the first n steps, so locks, bypass flags and
            // values from an earlier case are overwritten.
            for (int i = 0; i < QLSequencer::maxSteps; ++i)
                state.left[(size_t) i] = state.right[(size_t) i] = { false, false, i < n ? v : 0.0 };
            seq.restoreStepPatternState (state);
        }

        // Both ends are inclusive. The defaults cover the whole pattern, so a step bypassed
        // outside the sequence range would show up in the count too.
        int bypassedCount (bool left, int first = 0, int last = QLSequencer::maxSteps - 1) const
        {
            int n = 0;
            for (int i = first; i <= last; ++i)
                n += seq.getStep (left, i).bypassed ? 1 : 0;
            return n;
        }

        // Has to be declared before seq, which is bound to the sequencer inside it. The block size
        // of 512 is also the largest block that render() passes on.
        Rig rig { 44100.0, 512 };
        QLSequencer& seq = rig.sequencer();
        int64_t position = 0;
    };
} // namespace

//==============================================================================
TEST_F (SequencerTimer, ATickWithNothingPendingCallsNoListener)
{
    Recorder r (seq);
    seq.timerCallback();
    seq.timerCallback();
    EXPECT_TRUE (r.log.isEmpty());

    // Joining before the tick makes sure the notice is already waiting. The second tick then shows
    // that it is delivered once and not repeated.
    std::thread ([this] { seq.setFilterDryWet (0.2); }).join();
    seq.timerCallback();
    seq.timerCallback();
    EXPECT_EQ (r.log, juce::StringArray ({ "dryWet" }));
}

TEST_F (SequencerTimer, NoticesLeftByOtherThreadsArriveAtTheNextTickInOrder)
{
    Recorder r (seq);

    std::thread (
        [this]
        {
            seq.setShuffle (0.3);
            seq.setFreeze (true);
            seq.setFilterFrequencyRange (100.0f, 900.0f);
            seq.setSequencerMode (Mode::binary);
        })
        .join();

    EXPECT_TRUE (r.log.isEmpty());
    seq.timerCallback();
    // The order is the tick's, not that of the calls: freeze was set before the frequency range,
    // yet "min" and "max" come ahead of "freeze 1".
    EXPECT_EQ (r.log, juce::StringArray ({ "shuffle", "min", "max", "freeze 1", "infinityProgress" }));
    EXPECT_TRUE (r.onMessageThread);
}

TEST_F (SequencerTimer, TheConstructorStartsTheTimer)
{
    Recorder r (seq);
    std::thread ([this] { seq.setFreeze (true); }).join();
    // No tick is called by hand here, so the notice can arrive only if the timer is already
    // running and the message loop is pumped.
    EXPECT_TRUE (qltest::pumpUntil ([&] { return r.log.contains ("freeze 1"); }, 1000));
}

//==============================================================================
TEST_F (SequencerTimer, GatedDisintegrationBypassesAShareOfTheCandidatesEachPass)
{
    struct Case
    {
        int passes;
        bool stereo;
        // Running totals, not the number added by each pass. They fit the candidates left divided
        // by max(1, passes - pass), rounded down. With 4 passes, 8 / 3 gives 2, then 6 / 2 gives 3
        // for a total of 5, then 3 / 1 gives 8, and the last pass finds nothing left.
        std::vector<int> bypassedAfterPass;
    };

    // Range 0..9: steps 0..7 are the candidates; 8 is locked, 9 has the value 0, 12 lies outside.
    const Case cases[] = {
        { 1, true, { 8 } },          { 2, true, { 8, 8 } },        { 3, true, { 4, 8, 8 } },
        { 4, true, { 2, 5, 8, 8 } }, { 4, false, { 2, 5, 8, 8 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.passes) + (c.stereo ? " stereo" : " mono"));
        seq.setStereoSequencerActive (c.stereo);
        fill (8, 0.5);
        // Has to follow fill(), which sets the steps from 8 on to 0. With a real value, step 8 can
        // be spared only by its lock and step 12 only by the range.
        seq.setNormalizedCutOffFrequencyForSeqAndStep (true, 8, 0.5);
        seq.setNormalizedCutOffFrequencyForSeqAndStep (false, 8, 0.5);
        seq.setNormalizedCutOffFrequencyForSeqAndStep (true, 12, 0.5);
        seq.setLockForStep (true, 8);
        seq.setLockForStep (false, 8);
        seq.setSequenceRange ({ 0, 9 });
        seq.setDisGrowStepsSize ((juce::uint8) c.passes);
        seq.setDisintegrationActive (true);

        // Created after the setup, so the notices caused by the setters above do not enter the
        // log.
        Recorder r (seq);

        for (size_t pass = 0; pass < c.bypassedAfterPass.size(); ++pass)
        {
            // Calls the action directly, so neither the transport nor the pass counting plays a
            // part in this test.
            seq.disintegrationAction();
            EXPECT_EQ (bypassedCount (true), c.bypassedAfterPass[pass]) << "pass " << pass + 1;
            EXPECT_EQ (bypassedCount (false), c.stereo ? c.bypassedAfterPass[pass] : 0) << "pass " << pass + 1;
        }

        EXPECT_FALSE (seq.getStep (true, 8).bypassed);
        EXPECT_FALSE (seq.getStep (true, 9).bypassed);
        EXPECT_FALSE (seq.getStep (true, 12).bypassed);
        EXPECT_FALSE (seq.isDisintegrationActive()) << "switched off on the last pass";

        // A pass before the last logs two entries, and the last one puts "dis 0" in front of them.
        // Three passes therefore give 2 + 2 + 3 = 7 entries, a single pass just 3.
        juce::StringArray expected;
        for (int pass = 1; pass < c.passes; ++pass)
            expected.addArray ({ "progress", "pattern" });
        expected.addArray ({ "dis 0", "progress", "pattern" });
        EXPECT_EQ (r.log, expected);
    }
}

TEST_F (SequencerTimer, FlowDisintegrationLowersTheValuesAndSilencesThemOnTheLastPass)
{
    fill (8, 0.8);
    seq.setStepBypassed (true, 2, true);
    seq.setFlowMode (true);
    seq.setSequenceRange ({ 0, 7 });
    seq.setDisGrowStepsSize (3);
    seq.setDisintegrationActive (true);

    std::vector<double> previous (8, 0.8);

    for (int pass = 1; pass <= 3; ++pass)
    {
        SCOPED_TRACE (pass);
        seq.disintegrationAction();
        // Gives 2, 1 and 1 for the three passes. The first pass may therefore lower 0.8 to just
        // above 0.4, while in the second the lower bound falls to 0; the third is checked for
        // exactly 0 instead.
        const auto remaining = std::max (1, 3 - pass);

        for (int i = 0; i < 8; ++i)
        {
            const auto v = seq.getStep (true, i).normalizedCutoff;

            if (i == 2)
            {
                EXPECT_EQ (v, 0.8) << "a bypassed step is no candidate";
            }
            else if (pass == 3)
                EXPECT_EQ (v, 0.0) << i;
            else
            {
                // v - r v / t with r in [0, 1): at most the old value, above (1 - 1 / t) of it.
                EXPECT_LE (v, previous[(size_t) i]) << i;
                // The small margin allows for rounding, and keeps the check valid in the second
                // pass, where the bound is 0 and a value may come out at or near it.
                EXPECT_GT (v, previous[(size_t) i] * (1.0 - 1.0 / remaining) - 1.0e-6) << i;
            }

            previous[(size_t) i] = v;
        }

        // The one flag is that of step 2, set before the run.
        EXPECT_EQ (bypassedCount (true), 1) << "flow mode leaves the bypass flags";
        EXPECT_EQ (seq.isDisintegrationActive(), pass < 3);
    }

    // Binary mode disintegrates gated even with flow on.
    fill (8, 1.0);
    seq.setSequencerMode (Mode::binary);
    // With a single pass all eight candidates go at once. Flow mode is still on from above, so the
    // flags set and the values left at 1.0 show that binary mode took the gated way.
    seq.setDisGrowStepsSize (1);
    seq.setDisintegrationActive (true);
    seq.disintegrationAction();
    EXPECT_EQ (bypassedCount (true), 8);
    EXPECT_EQ (seq.getStep (true, 0).normalizedCutoff, 1.0);
}

TEST_F (SequencerTimer, GrowGivesBackTheBypassedStepsOverItsPasses)
{
    struct Case
    {
        int passes, bypassed;
        std::vector<int> givenBack;
    };

    // The shares fit the bypassed steps left divided by the passes left, with fractions going up:
    // 8 / 3 gives 3, 5 / 2 gives 3, and 2 remain for the last pass. In the last case there is
    // nothing to give back, yet both passes still run and growing ends.
    const Case cases[] = { { 4, 8, { 2, 2, 2, 2 } }, { 3, 8, { 3, 3, 2 } }, { 1, 5, { 5 } }, { 2, 0, { 0, 0 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.passes) + " passes, " + juce::String (c.bypassed) + " bypassed");
        fill (16, 0.5);
        seq.setSequenceRange ({ 0, 9 });

        for (int i = 0; i < c.bypassed; ++i)
            seq.setStepBypassed (true, (juce::uint8) i, true);

        // Outside the range or locked: never given back.
        seq.setStepBypassed (true, 12, true);
        // Step 9 lies inside the range 0..9, so its lock is the only thing that holds it back;
        // step 12 is unlocked and held back by the range.
        seq.setStepBypassed (true, 9, true);
        seq.setLockForStep (true, 9);

        seq.setDisGrowStepsSize ((juce::uint8) c.passes);
        seq.setDisGrowActive (true);
        Recorder r (seq);

        // Stops at step 8, so the two steps that must stay bypassed do not blur the differences
        // between passes.
        auto before = bypassedCount (true, 0, 8);

        for (size_t pass = 0; pass < c.givenBack.size(); ++pass)
        {
            seq.disGrowAction();
            const auto now = bypassedCount (true, 0, 8);
            EXPECT_EQ (before - now, c.givenBack[pass]) << "pass " << pass + 1;
            before = now;
        }

        EXPECT_EQ (bypassedCount (true, 0, 8), 0);
        EXPECT_TRUE (seq.getStep (true, 9).bypassed);
        EXPECT_TRUE (seq.getStep (true, 12).bypassed);
        EXPECT_FALSE (seq.isDisGrowActive());
        // The switch-off notice comes third from the end, ahead of the other notices of the last
        // pass.
        EXPECT_EQ (r.log[r.log.size() - 3], "grow 0");
        EXPECT_EQ (r.count ("progress"), c.passes);

        seq.resetLockSteps();
    }
}

//==============================================================================
TEST_F (SequencerTimer, DisintegrationFollowsThePassesTheAudioPathCounts)
{
    fill (8, 0.5);
    seq.setSequenceRange ({ 0, 7 });
    seq.setDisGrowStepsSize (4);
    seq.setDisintegrationActive (true);
    start();
    Recorder r (seq);

    // 2000 samples are well short of the 11025 of a pass, so the tick has nothing to act on.
    render (2000);
    seq.timerCallback();
    EXPECT_EQ (bypassedCount (true), 0) << "no pass completed yet";

    renderPasses (1);
    seq.timerCallback();
    EXPECT_EQ (bypassedCount (true), 2);

    renderPasses (1);
    seq.timerCallback();
    // The second tick has no new pass, so the total stays at 5: a pass is acted on once.
    seq.timerCallback();
    EXPECT_EQ (bypassedCount (true), 5);

    // Two passes between two ticks: two actions in one tick.
    renderPasses (2);
    // The third pass takes the total from 5 to 8. The fourth finds no candidate but still logs its
    // progress and switches disintegration off.
    seq.timerCallback();
    EXPECT_EQ (bypassedCount (true), 8);
    EXPECT_FALSE (seq.isDisintegrationActive());
    EXPECT_EQ (r.log, juce::StringArray ({ "progress", "pattern", "progress", "pattern", "progress", "pattern", "dis 0",
                                           "progress", "pattern" }));

    // The published pattern carries the bypass flags to the audio path.
    render (512);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (seq.getAudioPattern().bypassed[(size_t) i]) << i;
}

TEST_F (SequencerTimer, DisintegrationWaitsForTheTransportTheStepModesAndTheCurrentTracker)
{
    fill (8, 0.5);
    seq.setSequenceRange ({ 0, 7 });
    seq.setDisGrowStepsSize (8);
    seq.setDisintegrationActive (true);
    Recorder r (seq);

    // Stopped: the audio path counts nothing, and passes seen before a stop are not acted on.
    renderPasses (2);
    seq.timerCallback();
    start();
    renderPasses (1);
    rig.stop();
    // A full pass was played, but the transport has stopped by the time of the tick, so it is
    // dropped.
    seq.timerCallback();
    EXPECT_EQ (r.count ("progress"), 0);

    // A restart by an edit voids the passes counted before it, until the audio path has run again.
    start();
    renderPasses (1);
    // Changing the size from 8 to 6 during a run is the edit that restarts it, after a pass has
    // been completed but before a tick has seen it.
    seq.setDisGrowStepsSize (6);
    seq.timerCallback();
    EXPECT_EQ (r.count ("progress"), 0);
    renderPasses (1);
    seq.timerCallback();
    EXPECT_EQ (r.count ("progress"), 1) << "only the pass after the restart";

    for (auto m : { Mode::draw, Mode::snake })
    {
        SCOPED_TRACE ((int) m);
        seq.setSequencerMode (m);
        renderPasses (2);
        seq.timerCallback();
        EXPECT_EQ (r.count ("progress"), 1);
    }

    seq.setSequencerMode (Mode::binary);
    renderPasses (1);
    seq.timerCallback();
    // The count rises by exactly one, so the passes played in draw and snake mode are not caught
    // up on.
    EXPECT_EQ (r.count ("progress"), 2) << "binary mode counts like steps mode";
}

TEST_F (SequencerTimer, AtMostSixtyFourActionsRunInOneTick)
{
    fill (2, 0.5);
    seq.setSequenceRange ({ 0, 1 });
    seq.setDisGrowStepsSize (64);
    seq.setDisintegrationActive (true);
    start();
    // Less than one pass, which for two steps is 2 x 1378.125 = 2756.25 samples, so the tick below
    // finds nothing to do.
    render (256);
    seq.timerCallback();

    Recorder r (seq);
    // Leaves 70 passes for a single tick, six more than it may handle.
    renderPasses (70, samplesPerEightStepPass / 4.0);
    seq.timerCallback();
    EXPECT_EQ (r.count ("progress"), 64);
    EXPECT_FALSE (seq.isDisintegrationActive()) << "the 64th pass ends a 64-pass run";
    EXPECT_EQ (bypassedCount (true), 2);

    renderPasses (3, samplesPerEightStepPass / 4.0);
    seq.timerCallback();
    EXPECT_EQ (r.count ("progress"), 64) << "switched off; the passes beyond 64 are not made up";
}

//==============================================================================
TEST_F (SequencerTimer, InfinityRegeneratesOnlyForACurrentCompletedCycle)
{
    fill (16, 0.0);
    seq.setSequenceRange ({ 0, 7 });
    seq.setInfinityActive (true);
    start();
    Recorder r (seq);

    renderPasses (1);
    // Read before the tick, because the tick sets the reported cycle back to 0. A report carries
    // the generation of the clock it was made for, which lets the tick tell a current one from a
    // stale one.
    const auto generation = seq.getInfinityClockGeneration();
    EXPECT_EQ (seq.getInfinityCycleDone(), generation) << "the audio path reported the cycle";
    seq.timerCallback();
    EXPECT_GT (r.count ("pattern"), 0) << "a new pattern";
    EXPECT_EQ (seq.getInfinityCycleDone(), 0);

    struct Case
    {
        const char* what;
        // Added to the current generation for the faked report, so -1 stands for a cycle completed
        // before the latest restart.
        int generationOffset;
        bool infinityOn, playing;
        Mode mode;
        bool generates;
    };

    const Case cases[] = {
        { "current", 0, true, true, Mode::steps, true },        { "stale", -1, true, true, Mode::steps, false },
        { "infinity off", 0, false, true, Mode::steps, false }, { "stopped", 0, true, false, Mode::steps, false },
        { "snake", 0, true, true, Mode::snake, false },         { "binary", 0, true, true, Mode::binary, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        seq.setSequencerMode (c.mode);
        seq.setInfinityActive (c.infinityOn);
        rig.playhead().setPlaying (c.playing);
        // Lets the notices of the mode and transport changes out first; they are then cleared, so
        // a "pattern" entry can come only from the report below.
        seq.timerCallback();
        r.log.clear();

        seq.reportInfinityCycleForTesting (seq.getInfinityClockGeneration() + c.generationOffset);
        seq.timerCallback();
        EXPECT_EQ (r.count ("pattern") > 0, c.generates);
        // Holds for the cases that generate nothing as well: a report that is turned down is
        // discarded, not kept for a later tick.
        EXPECT_EQ (seq.getInfinityCycleDone(), 0) << "the report is consumed";

        seq.setSequencerMode (Mode::steps);
    }
}

TEST_F (SequencerTimer, RequestsLeftInsideProcessBlockAreCarriedOutAtTheNextTick)
{
    Recorder r (seq);

    {
        // The scope closes before the tick, so the requests are made at a raised depth but carried
        // out at the normal one.
        const ScopedProcessBlockDepth insideProcessBlock;
        seq.generateRandomSequence();
        seq.setComplexity (0.3, false, true);
        seq.setComplexity (0.2, false, true);
    }

    EXPECT_TRUE (r.log.isEmpty());
    EXPECT_NE (seq.getComplexity(), (double) 0.2f);

    seq.timerCallback();
    // The expected value is cast from float because 0.2f widened to double differs from 0.2, and
    // the comparison is exact.
    EXPECT_EQ (seq.getComplexity(), (double) 0.2f) << "the later request wins";
    EXPECT_EQ (r.count ("complexity"), 1);
    EXPECT_GT (r.count ("pattern"), 0) << "the random request ran with infinity off";

    r.log.clear();
    seq.timerCallback();
    EXPECT_TRUE (r.log.isEmpty()) << "each request is carried out once";
}

TEST_F (SequencerTimer, MomentaryRemixRequestsAndRemixEndsLeftElsewhereRunAtTheTick)
{
    fill (16, 0.5);
    const auto before = seq.getStepPatternState();
    seq.applyMomentaryRemix (true);
    ASSERT_TRUE (seq.isMomentaryRemixActive());

    // While a remix is held an infinity cycle is consumed without a new pattern.
    seq.setInfinityActive (true);
    // With infinity on, the transport playing and a current report, the held remix is the one
    // thing left that can prevent a new pattern.
    rig.playhead().setPlaying (true);
    Recorder r (seq);
    seq.reportInfinityCycleForTesting (seq.getInfinityClockGeneration());
    seq.timerCallback();
    EXPECT_EQ (r.count ("pattern"), 0);
    EXPECT_EQ (seq.getInfinityCycleDone(), 0);

    // A mode change on a host thread leaves the end of the remix to the timer.
    std::thread ([this] { seq.setSequencerMode (Mode::steps); }).join();
    // The thread has been joined, so the mode change is complete, and the remix is still held
    // until the tick.
    EXPECT_TRUE (seq.isMomentaryRemixActive());
    seq.timerCallback();
    EXPECT_FALSE (seq.isMomentaryRemixActive());
    EXPECT_EQ (seq.getStepPatternState().left, before.left) << "the pattern from before the remix";

    // Start and end asked for inside processBlock run at the next tick; a start in snake mode is dropped.
    const auto requestInsideProcessBlock = [this] (bool on)
    {
        // Lives only for this call, so the ticks that follow run outside the simulated block.
        const ScopedProcessBlockDepth insideProcessBlock;
        seq.applyMomentaryRemix (on);
    };

    requestInsideProcessBlock (true);
    EXPECT_FALSE (seq.isMomentaryRemixActive());
    seq.timerCallback();
    EXPECT_TRUE (seq.isMomentaryRemixActive());

    requestInsideProcessBlock (false);
    seq.timerCallback();
    EXPECT_FALSE (seq.isMomentaryRemixActive());

    seq.setSequencerMode (Mode::snake);
    requestInsideProcessBlock (true);
    // Two ticks, to show that the start is dropped for good and not put off to a later tick.
    seq.timerCallback();
    seq.timerCallback();
    EXPECT_FALSE (seq.isMomentaryRemixActive());
}
