/*
 * Tests what happens when the sequencer's settings and steps are edited: how values are clamped,
 * which listener calls follow and in what order, what the host is told, and when an edit made on
 * another thread takes effect. The fixture gives the sequencer one plain host parameter per slot.
 * HostLog gathers the values those parameters report, while Recorder turns listener calls into
 * short strings. A test makes its edits, then compares both logs and the getters with exact
 * expectations, so an extra, absent or reordered notice fails it. Logs are cleared between phases
 * so that setup calls don't count.
 */
#include "core/QLExposedParameter.h"

#include "QLSequencerTestRig.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace
{
    using Slot = QLSequencer::HostParameter;
    using Mode = QLSequencer::Mode;
    using qlseqtest::ScopedProcessBlockDepth;

    /** Records listener calls; the sequence operations with an argument log it. */
    struct Recorder : QLSequencer::Listener
    {
        // Listening starts here, so a test that builds its Recorder after preparing the sequencer
        // keeps the setup calls out of the log. The sequencer must outlive the Recorder, whose
        // destructor still calls it.
        explicit Recorder (QLSequencer& s)
            : seq (s)
        {
            seq.addListener (this);
        }
        ~Recorder() override { seq.removeListener (this); }

        // The thread flag is sticky: once a call arrives off the message thread it stays false, so
        // one check at the end of a test covers the whole log.
        void add (juce::String entry)
        {
            log.add (entry);
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        // Both ends name steps, unlike the usual half-open juce::Range: sixteen steps in full are
        // written "0..15".
        static juce::String range (juce::Range<unsigned char> r)
        {
            return juce::String ((int) r.getStart()) + ".." + juce::String ((int) r.getEnd());
        }

        void sequencePatternChanged() override { add ("pattern"); }
        void stepLockChanged (bool left, juce::uint8 step) override
        {
            add ("lock " + juce::String (left ? "L" : "R") + juce::String (step));
        }
        void numOfStepsChanged (juce::uint8 n) override
        {
            // The range is read from the sequencer at the moment of the call, so the entry shows
            // whether the range had already moved when the count was announced.
            add ("steps " + juce::String (n) + " while " + range (seq.getSequenceRange()));
        }
        void sequenceRangeChanged (juce::Range<unsigned char> r) override { add ("range " + range (r)); }
        void flowModeChanged (bool v) override { add ("flow " + juce::String ((int) v)); }
        void infinityStepsChanged (juce::uint8 v) override { add ("infinitySteps " + juce::String (v)); }
        void infinityActiveChanged (bool v) override { add ("infinity " + juce::String ((int) v)); }
        void lockStepsActiveChanged (bool v) override { add ("lockSteps " + juce::String ((int) v)); }
        void disintegrationActiveChanged (bool v) override { add ("dis " + juce::String ((int) v)); }
        void disGrowActiveChanged (bool v) override { add ("grow " + juce::String ((int) v)); }
        void disGrowStepsSizeChanged (juce::uint8 v) override { add ("growSteps " + juce::String (v)); }
        void randomModeChanged (QLRandomMode m) override { add ("random " + juce::String ((int) m)); }
        void stepChanged (bool left, juce::uint8 step) override
        {
            add ("step " + juce::String (left ? "L" : "R") + juce::String (step));
        }

        QLSequencer& seq;
        juce::StringArray log;
        bool onMessageThread = true;
    };

    /** Values a host sees, by slot. */
    struct HostLog : juce::AudioProcessorParameter::Listener
    {
        // at() throws for an index that has no slot, so the fixture has to fill the map before a
        // parameter may change.
        void parameterValueChanged (int index, float v) override { values[slots.at (index)].push_back (v); }
        void parameterGestureChanged (int, bool) override {}

        // An empty vector means the host was told nothing for that slot. Using find() adds no
        // empty entry to the map, so tests can also check host.values.empty().
        std::vector<float> of (Slot slot) const
        {
            const auto it = values.find (slot);
            return it == values.end() ? std::vector<float> {} : it->second;
        }

        // Maps the parameter index that the processor assigned to the slot it serves, as the
        // callback receives just the index.
        std::map<int, Slot> slots;
        std::map<Slot, std::vector<float>> values;
    };

    // GoogleTest builds a new fixture for each test, so a test starts from a fresh processor with
    // 16 steps and the range 0..15.
    class SequencerEditing : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            for (int i = 0; i < (int) Slot::numSlots; ++i)
            {
                auto& p = qlseqtest::addPlainParameter (processor, "p" + juce::String (i), 0.0f, host);
                // The map entry comes before the sequencer gets the parameter, so a value reported
                // from then on can be looked up.
                host.slots[p.getParameterIndex()] = (Slot) i;
                seq.setHostParameter ((Slot) i, &p);
            }
        }

        /** Left step values 0.125, 0.25, ... from step 0 on, for n steps. */
        void rampLeft (int n)
        {
            // Starts from the current state and changes the left cutoffs alone, so the other steps
            // and the right side are written back as they were. Multiples of 0.125 are exact in
            // binary, which lets the tests compare doubles with EXPECT_EQ.
            auto state = seq.getStepPatternState();
            for (int i = 0; i < n; ++i)
                state.left[(size_t) i].normalizedCutoff = 0.125 * (i + 1);
            seq.restoreStepPatternState (state);
        }

        std::vector<double> leftValues (int n) const
        {
            std::vector<double> v;
            for (int i = 0; i < n; ++i)
                v.push_back (seq.getStep (true, i).normalizedCutoff);
            return v;
        }

        // Member order matters: seq refers into processor, so processor is built first. host goes
        // away before processor does, so no parameter may change during that teardown.
        qltest::BareProcessor processor;
        QLSequencer& seq = processor.getManager().getSequencer();
        HostLog host;
    };
} // namespace

//==============================================================================
TEST_F (SequencerEditing, StepCountIsClampedAndTheRangeFollowsByWhoAsks)
{
    // Names the two flags passed to setNumOfSteps: panel is (false, true), hostParameter is (true,
    // false) and restore is (false, false).
    enum Caller
    {
        panel,
        hostParameter,
        restore
    };

    struct Case
    {
        int rangeStart, rangeEnd, from, to;
        Caller caller;
        int count, expectedStart, expectedEnd;
    };

    // A range end beyond the last step is pulled back, and the start then stays at least one below
    // it: 10..15 cut to 8 steps gives end 7 and start 6. When the count grows, a restore leaves
    // the range alone, while the panel moves the end to the new last step, even from 9..10 to
    // 9..31. Counts are held to 2..64.
    const Case cases[] = {
        { 0, 15, 16, 0, restore, 2, 0, 1 },
        { 0, 15, 16, 1, restore, 2, 0, 1 },
        { 0, 15, 16, 100, restore, 64, 0, 15 },
        { 0, 15, 16, 32, panel, 32, 0, 31 },
        { 0, 15, 16, 32, hostParameter, 32, 0, 31 },
        { 0, 15, 16, 32, restore, 32, 0, 15 },
        { 0, 15, 16, 8, restore, 8, 0, 7 },
        { 10, 15, 16, 8, restore, 8, 6, 7 },
        { 10, 15, 16, 8, panel, 8, 6, 7 },
        { 4, 9, 16, 12, restore, 12, 4, 9 },
        { 9, 10, 16, 32, restore, 32, 9, 10 },
        { 9, 10, 16, 32, panel, 32, 9, 31 },
        // A range ending at step 0 keeps its start at 0.
        { 0, 0, 16, 8, restore, 8, 0, 0 },
        { 0, 0, 16, 32, restore, 32, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rangeStart) + ".." + juce::String (c.rangeEnd) + " " + juce::String (c.from)
                      + " -> " + juce::String (c.to) + " caller " + juce::String ((int) c.caller));
        // The count goes first because setSequenceRange clamps to it. After a case that left 8
        // steps, asking for 0..15 would otherwise give 0..7.
        seq.setNumOfSteps ((juce::uint8) c.from);
        seq.setSequenceRange ({ (unsigned char) c.rangeStart, (unsigned char) c.rangeEnd });
        // Stops the test if the starting range did not take, since the results below would then
        // say nothing about the change of count.
        ASSERT_EQ (seq.getSequenceRange(),
                   juce::Range<unsigned char> ((unsigned char) c.rangeStart, (unsigned char) c.rangeEnd));

        seq.setNumOfSteps ((juce::uint8) c.to, c.caller == hostParameter, c.caller == panel);
        EXPECT_EQ (seq.getNumSteps(), c.count);
        EXPECT_EQ ((int) seq.getSequenceRange().getStart(), c.expectedStart);
        EXPECT_EQ ((int) seq.getSequenceRange().getEnd(), c.expectedEnd);
        // The playhead keeps its own copy of the range as doubles, which has to follow the
        // sequencer's.
        EXPECT_EQ (processor.getPlayhead().getSequenceRange(), juce::Range<double> (c.expectedStart, c.expectedEnd));
    }
}

TEST_F (SequencerEditing, StepCountNotifiesBeforeTheRangeAndTellsTheHost)
{
    Recorder r (seq);
    const auto generation = seq.getInfinityClockGeneration();

    seq.setNumOfSteps (8);
    // The count is announced while the old range still stands, and the range follows in a second
    // call. A listener that reads the range inside numOfStepsChanged therefore sees the previous
    // one.
    EXPECT_EQ (r.log, juce::StringArray ({ "steps 8 while 0..15", "range 0..7" }));
    EXPECT_GT (seq.getInfinityClockGeneration(), generation);
    // The host value maps 2..64 steps to 0..1, so 8 steps give (8 - 2) / 62.
    EXPECT_EQ (host.of (Slot::sequenceLength), std::vector<float> { 6.0f / 62.0f });

    // Of these four calls one has an effect. The first two repeat the stored 8, the third is
    // raised from 1 to 2, and the fourth then finds 2 already stored.
    seq.setNumOfSteps (8);
    seq.setNumOfSteps (8, true, false);
    seq.setNumOfSteps (1);
    seq.setNumOfSteps (2);
    EXPECT_EQ (r.log, juce::StringArray ({ "steps 8 while 0..15", "range 0..7", "steps 2 while 0..7", "range 0..1" }));

    // The new source pattern and remix orders cover the new count.
    const auto state = seq.getStepPatternState();
    EXPECT_EQ (state.remixOrderLeft.size(), 2u);
    EXPECT_EQ (state.remixOrderRight.size(), 2u);

    seq.setNumOfSteps (64, true, false);
    // The two values are those for 8 and for 2 steps; the change to 64 came from the host and adds
    // none.
    EXPECT_EQ (host.of (Slot::sequenceLength).size(), 2u) << "a host change is not reported back";
}

TEST_F (SequencerEditing, RangeIsClampedToTheStepsAndAnnouncedWhenAsked)
{
    Recorder r (seq);
    auto& ph = processor.getPlayhead();

    seq.setSequenceRange ({ 2, 9 });
    EXPECT_EQ (ph.getSequenceRange(), juce::Range<double> (2.0, 9.0));
    EXPECT_NE (ph.getPendingFlags() & QLPlayhead::rangeFlag, 0u);
    // Clears the pending flags, so that a rangeFlag seen later must come from a later call.
    ph.flushNotifications();

    // Repeating the stored range logs nothing. The next call keeps its start and has its end cut
    // from 40 to 15, the last of 16 steps.
    seq.setSequenceRange ({ 2, 9 });
    seq.setSequenceRange ({ 12, 40 });
    EXPECT_EQ (seq.getSequenceRange(), juce::Range<unsigned char> (12, 15));

    ph.flushNotifications();
    // The clamped range equals the stored one: still announced, but the playhead sees no change.
    seq.setSequenceRange ({ 12, 30 });
    EXPECT_EQ (seq.getSequenceRange(), juce::Range<unsigned char> (12, 15));
    EXPECT_EQ (ph.getPendingFlags() & QLPlayhead::rangeFlag, 0u);
    // With both ends past the last step the range shrinks to that single step, 15..15, and is not
    // emptied or refused.
    seq.setSequenceRange ({ 30, 40 });
    EXPECT_EQ (seq.getSequenceRange(), juce::Range<unsigned char> (15, 15));

    EXPECT_EQ (r.log, juce::StringArray ({ "range 2..9", "range 12..15", "range 12..15", "range 15..15" }));
}

TEST_F (SequencerEditing, InfinityControlsClampRestartAndTellTheHost)
{
    Recorder r (seq);

    struct Case
    {
        int steps, stored;
        bool notifies;
    };

    // The cases run in order, each starting from the value the one before left. Steps are held to
    // 1..16 and compared after clamping: 0 becomes the initial 1 and 20 becomes 16, so neither the
    // first case nor the following 16 is a change.
    const Case cases[] = { { 0, 1, false }, { 20, 16, true }, { 16, 16, false }, { 4, 4, true }, { 1, 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        r.log.clear();
        host.values.clear();
        const auto generation = seq.getInfinityClockGeneration();

        seq.setInfinitySteps ((juce::uint8) c.steps);
        EXPECT_EQ (seq.getInfinitySteps(), c.stored);
        EXPECT_EQ (r.log.size(), c.notifies ? 1 : 0);
        // A real change restarts the infinity clock exactly once. A call that changes nothing must
        // leave the generation alone, or a repeated host value would restart a running cycle.
        EXPECT_EQ (seq.getInfinityClockGeneration(), generation + (c.notifies ? 1 : 0));

        if (c.notifies)
        {
            // The host value maps 1..16 to 0..1: 4 steps give 3 / 15, or 0.2.
            EXPECT_EQ (host.of (Slot::infinitySteps), std::vector<float> { float (c.stored - 1) / 15.0f });
        }
    }

    r.log.clear();
    seq.setInfinityActive (true);
    seq.setInfinityActive (true);
    // The second argument marks the change as the host's own. Listeners hear of it, but it is not
    // sent back, which is why the host log below holds a single 1.
    seq.setInfinityActive (false, true);
    EXPECT_EQ (r.log, juce::StringArray ({ "infinity 1", "infinity 0" }));
    EXPECT_EQ (host.of (Slot::infinityActive), std::vector<float> { 1.0f });
    EXPECT_EQ (seq.getInfinityProgress(), 0);
    EXPECT_EQ (seq.getInfinityCycleDone(), 0);
}

TEST_F (SequencerEditing, DisintegrationAndGrowExcludeEachOther)
{
    Recorder r (seq);

    seq.setDisGrowStepsSize (5);
    seq.setDisGrowActive (true);
    EXPECT_EQ (r.log, juce::StringArray ({ "growSteps 5", "grow 1" }));

    const auto generation = seq.getStepClockGeneration();
    r.log.clear();
    host.values.clear();
    seq.setDisintegrationActive (true);
    EXPECT_TRUE (seq.isDisintegrationActive());
    EXPECT_FALSE (seq.isDisGrowActive());
    // The partner is switched off before the new one goes on, so a listener never sees both
    // announced as active. As this edit is not from the host, both parameters are updated.
    EXPECT_EQ (r.log, juce::StringArray ({ "grow 0", "dis 1" }));
    EXPECT_EQ (host.of (Slot::disGrowEnabled), std::vector<float> { 0.0f });
    EXPECT_EQ (host.of (Slot::disEnabled), std::vector<float> { 1.0f });
    EXPECT_GT (seq.getStepClockGeneration(), generation) << "the pass count restarts";

    // From the host, neither of the two is reported back.
    r.log.clear();
    host.values.clear();
    // Switching grow on also turns disintegration off. That side effect counts as the host's
    // change too, so it reaches the listeners and not the host.
    seq.setDisGrowActive (true, true);
    EXPECT_EQ (r.log, juce::StringArray ({ "dis 0", "grow 1" }));
    EXPECT_TRUE (host.values.empty());

    r.log.clear();
    seq.setDisGrowActive (true);
    seq.setDisintegrationActive (false);
    EXPECT_TRUE (r.log.isEmpty()) << "unchanged switches say nothing";
}

TEST_F (SequencerEditing, GrowStepsAreClampedToOneToSixtyFour)
{
    Recorder r (seq);

    struct Case
    {
        int steps, stored;
        float hostValue;
    };

    // The host value is (steps - 1) / 63, so 32 steps give 31 / 63. The order matters: 255 follows
    // 100, and both clamp to 64, so 255 is no change.
    const Case cases[] = {
        { 64, 64, 1.0f }, { 0, 1, 0.0f }, { 100, 64, 1.0f }, { 255, 64, 1.0f }, { 32, 32, 31.0f / 63.0f }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        host.values.clear();
        seq.setDisGrowStepsSize ((juce::uint8) c.steps);
        EXPECT_EQ (seq.getDisGrowSteps(), c.stored);

        // The 255 case repeats the stored 64 and reports nothing, so there is no first element to
        // read.
        if (! host.of (Slot::disGrowSteps).empty())
        {
            EXPECT_FLOAT_EQ (host.of (Slot::disGrowSteps)[0], c.hostValue);
        }
    }

    EXPECT_EQ (r.log, juce::StringArray ({ "growSteps 64", "growSteps 1", "growSteps 64", "growSteps 32" }));

    // The countdown that a switch-on loads is never 0.
    seq.setDisGrowStepsSize (0);
    // The size is set before the switch because switching on loads the countdown. The 0 was stored
    // as 1, so the first disintegrationAction() uses up the run.
    seq.setDisintegrationActive (true);
    seq.disintegrationAction();
    EXPECT_FALSE (seq.isDisintegrationActive()) << "one pass of a one-pass run ends it";
}

TEST_F (SequencerEditing, MovesRotateTheUsedStepsWithTheirLocksAndFlags)
{
    seq.setNumOfSteps (4);
    rampLeft (4);
    seq.setLockForStep (true, 0);
    seq.setStepBypassed (true, 1, true);
    // The state is read after the lock and bypass edits, so that restoring it below starts from
    // them and not from an older pattern.
    auto state = seq.getStepPatternState();
    state.right[3].normalizedCutoff = 0.9;
    state.left[10].normalizedCutoff = 0.7;
    seq.restoreStepPatternState (state);
    seq.setSequenceRange ({ 1, 2 });

    Recorder r (seq);
    seq.setMoveSequenceToRight();
    // With four used steps the last value wraps to the front: 0.125, 0.25, 0.375, 0.5 becomes 0.5,
    // 0.125, 0.25, 0.375. Step 10 lies beyond the count and takes no part.
    EXPECT_EQ (leftValues (4), (std::vector<double> { 0.5, 0.125, 0.25, 0.375 }));
    EXPECT_TRUE (seq.getStep (true, 1).locked) << "the lock travels with the first value";
    EXPECT_TRUE (seq.getStep (true, 2).bypassed) << "the bypass travels with the second value";
    EXPECT_EQ (seq.getStep (false, 0).normalizedCutoff, 0.9) << "the right sequence turns too";
    EXPECT_EQ (seq.getStep (true, 10).normalizedCutoff, 0.7) << "unused steps stay";
    EXPECT_EQ (seq.getSequenceRange(), juce::Range<unsigned char> (1, 2)) << "the range stays";

    seq.setMoveSequenceToLeft();
    seq.setMoveSequenceToLeft();
    // The first move left undoes the move right and the second turns the original order by one, so
    // 0.125 and its lock end on step 3.
    EXPECT_EQ (leftValues (4), (std::vector<double> { 0.25, 0.375, 0.5, 0.125 }));
    EXPECT_TRUE (seq.getStep (true, 3).locked);
    EXPECT_EQ (r.log, juce::StringArray ({ "pattern", "pattern", "pattern" }));

    // The source pattern follows the move.
    EXPECT_EQ (seq.getStepPatternState().sourceLeft[0].normalizedCutoff, 0.25);

    // In these two modes a move does nothing. Right followed by left would cancel out anyway, so
    // the values alone can't prove it; the unchanged log size below does.
    for (auto m : { Mode::draw, Mode::snake })
    {
        seq.setSequencerMode (m);
        seq.setMoveSequenceToRight();
        seq.setMoveSequenceToLeft();
        EXPECT_EQ (leftValues (4), (std::vector<double> { 0.25, 0.375, 0.5, 0.125 }));
    }

    EXPECT_EQ (r.log.size(), 3);

    // Binary mode moves like steps mode.
    seq.setSequencerMode (Mode::binary);
    // Moving does not snap values: 0.125 to 0.5 stay as they are although binary mode is active.
    seq.setMoveSequenceToRight();
    EXPECT_EQ (leftValues (4), (std::vector<double> { 0.125, 0.25, 0.375, 0.5 }));
}

TEST_F (SequencerEditing, StepValuesSnapInBinaryModeAndLockedStepsKeepTheirs)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        Mode mode;
        double value, stored;
    };

    // Binary mode stores 1 from 0.5 upwards and 0 below. NaN must become 0, as a stored NaN would
    // fail every later comparison. The last case leaves 0.25 in right step 6, which the lock
    // checks below rely on.
    const Case cases[] = { { Mode::binary, 0.49, 0.0 }, { Mode::binary, 0.5, 1.0 },  { Mode::binary, nan, 0.0 },
                           { Mode::binary, 0.9, 1.0 },  { Mode::steps, 0.49, 0.49 }, { Mode::draw, 0.25, 0.25 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        seq.setSequencerMode (c.mode);
        seq.setNormalizedCutOffFrequencyForSeqAndStep (false, 6, c.value);
        EXPECT_EQ (seq.getStep (false, 6).normalizedCutoff, c.stored);
        EXPECT_EQ (seq.getStepPatternState().sourceRight[6].normalizedCutoff, c.stored) << "source captured";
    }

    Recorder r (seq);
    seq.setLockForStep (false, 6);
    seq.setNormalizedCutOffFrequencyForSeqAndStep (false, 6, 0.8);
    seq.setStepBypassed (false, 6, true);
    EXPECT_EQ (seq.getStep (false, 6).normalizedCutoff, 0.25);
    EXPECT_FALSE (seq.getStep (false, 6).bypassed);
    // Edits to a locked step change nothing but still call stepChanged, so a listener can show the
    // kept value again.
    EXPECT_EQ (r.log, juce::StringArray ({ "lock R6", "step R6", "step R6" }));

    // Indices past the last step are ignored.
    seq.setNormalizedCutOffFrequencyForSeqAndStep (true, 64, 0.5);
    seq.setStepBypassed (true, 200, true);
    seq.setLockForStep (true, 64);
    EXPECT_EQ (r.log.size(), 3);
}

TEST_F (SequencerEditing, BypassIsPublishedBeforeItsStepChangedArrives)
{
    // Acts as a reader of the published pattern from inside the callback. If the notice came
    // before publishing, acquirePattern() would have nothing new to take here.
    struct Reader : QLSequencer::Listener
    {
        void stepChanged (bool, juce::uint8 step) override
        {
            taken = seq->acquirePattern();
            // The audio pattern holds the 64 left steps first and the right ones after them, so
            // right step 5 is at index 69.
            bypassedSeen = seq->getAudioPattern().bypassed[64 + step];
        }
        QLSequencer* seq = nullptr;
        bool taken = false, bypassedSeen = false;
    } reader;

    reader.seq = &seq;
    seq.addListener (&reader);
    seq.setStepBypassed (false, 5, true);
    // The reader is a local object, so it must be removed before the test function ends and
    // destroys it.
    seq.removeListener (&reader);

    EXPECT_TRUE (reader.taken);
    EXPECT_TRUE (reader.bypassedSeen);
    EXPECT_FALSE (seq.getStepPatternState().sourceRight[5].bypassed) << "the source steps are not touched";
}

TEST_F (SequencerEditing, LocksToggleIntoTheSourceAndResetClearsThemAll)
{
    Recorder r (seq);

    seq.setLockForStep (true, 3);
    EXPECT_TRUE (seq.getStep (true, 3).locked);
    EXPECT_TRUE (seq.getStepPatternState().sourceLeft[3].locked);
    seq.setLockForStep (true, 3);
    EXPECT_FALSE (seq.getStep (true, 3).locked);
    EXPECT_FALSE (seq.getStepPatternState().sourceLeft[3].locked);
    EXPECT_EQ (r.log, juce::StringArray ({ "lock L3", "lock L3" }));

    seq.setLockForStep (true, 1);
    // Step 40 is beyond the 16 used steps; the reset has to clear locks there as well.
    seq.setLockForStep (false, 40);
    seq.setLockStepsActive (true);
    seq.setLockStepsActive (true);
    EXPECT_EQ (host.of (Slot::lockStepsActive), std::vector<float> { 1.0f });
    EXPECT_TRUE (seq.getStep (true, 1).locked) << "the mode leaves the locks alone";

    r.log.clear();
    seq.resetLockSteps();
    EXPECT_EQ (r.log, juce::StringArray ({ "lockSteps 0", "pattern" }));
    EXPECT_FALSE (seq.isLockStepsActive());
    EXPECT_FALSE (seq.getStep (true, 1).locked);
    EXPECT_FALSE (seq.getStep (false, 40).locked);
    EXPECT_FALSE (seq.getStepPatternState().sourceRight[40].locked);

    r.log.clear();
    seq.resetLockSteps();
    // The pattern notice comes on each reset, even with no lock set, while the lock mode is
    // announced just when it really goes off.
    EXPECT_EQ (r.log, juce::StringArray ({ "pattern" }));
}

TEST_F (SequencerEditing, FlowModeNotifiesOnChangeOnly)
{
    Recorder r (seq);
    seq.setFlowMode (false);
    seq.setFlowMode (true);
    seq.setFlowMode (true);
    seq.setFlowMode (false, true);
    EXPECT_EQ (r.log, juce::StringArray ({ "flow 1", "flow 0" }));
    EXPECT_EQ (host.of (Slot::flowMode), std::vector<float> { 1.0f });
}

TEST_F (SequencerEditing, ModeChangesRestartAndTellTheSwitchesThatChange)
{
    struct Case
    {
        Mode mode;
        bool fromHost;
        std::vector<float> draw, binary, snake, pause;
    };

    seq.setSnakePaused (true);
    host.values.clear();

    // Each case continues from the mode the previous one left, and the four lists hold what the
    // host should hear. An empty list means no report, so moving from draw to binary tells draw 0
    // and binary 1 and leaves snake silent.
    const Case cases[] = {
        { Mode::steps, false, {}, {}, {}, {} },
        { Mode::snake, false, {}, {}, { 1.0f }, { 0.0f } }, // entering snake un-pauses
        { Mode::snake, false, {}, {}, {}, {} },
        { Mode::draw, false, { 1.0f }, {}, { 0.0f }, {} },
        { Mode::binary, false, { 0.0f }, { 1.0f }, {}, {} },
        { Mode::snake, true, {}, {}, {}, {} },     // from the host: nothing is told
        { (Mode) 7, false, {}, {}, { 0.0f }, {} }, // an unknown mode is steps
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.mode);

        // The earlier switch to snake cleared the pause. It is set again here, before the host log
        // is cleared, to show that a switch made by the host lifts it too.
        if (c.mode == Mode::snake && c.fromHost)
            seq.setSnakePaused (true, true);

        host.values.clear();
        const auto generation = seq.getInfinityClockGeneration();
        const auto stepGeneration = seq.getStepClockGeneration();

        seq.setSequencerMode (c.mode, c.fromHost);
        // Modes 0 to 3 are known; the cast 7 stands for a value out of range and must be stored as
        // steps.
        EXPECT_EQ (seq.getMode(), (int) c.mode > 3 ? Mode::steps : c.mode);
        EXPECT_EQ (seq.getInfinityClockGeneration(), generation + 1) << "every call restarts infinity";
        EXPECT_GT (seq.getStepClockGeneration(), stepGeneration);
        EXPECT_EQ (seq.getInfinityProgress(), 0);
        EXPECT_EQ (host.of (Slot::drawMode), c.draw);
        EXPECT_EQ (host.of (Slot::binaryMode), c.binary);
        EXPECT_EQ (host.of (Slot::snakeMode), c.snake);
        EXPECT_EQ (host.of (Slot::snakePause), c.pause);

        if (c.mode == Mode::snake)
        {
            EXPECT_FALSE (seq.isSnakePaused());
        }
    }

    EXPECT_FALSE (seq.isSnakePaused()) << "the host's switch into snake un-paused too";

    host.values.clear();
    seq.setSnakePaused (true);
    seq.setSnakePaused (true);
    seq.setSnakePaused (false, true);
    EXPECT_EQ (host.of (Slot::snakePause), std::vector<float> { 1.0f });
}

TEST_F (SequencerEditing, HostChangesOffTheMessageThreadWaitForTheTimer)
{
    Recorder r (seq);

    // Makes the edits on a worker thread with the from-host flag set, so they can't be applied on
    // the spot. It joins before returning, so the checks that follow don't race with it.
    const auto asHost = [this] (bool insideProcessBlock)
    {
        std::thread worker (
            [this, insideProcessBlock]
            {
                // Created before the counter, so that the allocation by make_unique is not
                // counted.
                std::unique_ptr<ScopedProcessBlockDepth> depth;
                if (insideProcessBlock)
                    depth = std::make_unique<ScopedProcessBlockDepth>();

                const qltest::RealtimeCounter counter;
                seq.setNumOfSteps (24, true, false);
                seq.setLockStepsActive (true, true);
                seq.setInfinityActive (true, true);
                seq.setInfinitySteps (6, true);
                seq.setDisGrowStepsSize (9, true);
                seq.setDisintegrationActive (true, true);
                seq.setRandomMode (QLRandomMode::remix, true);
                // The counts are copied before the assertions, whose own work must not be added to
                // them.
                const auto locks = counter.locks(), allocations = counter.allocations();

                // Inside processBlock nothing may lock or allocate; elsewhere asking for the message thread locks.
                if (insideProcessBlock)
                {
                    EXPECT_EQ (locks, 0);
                    EXPECT_EQ (allocations, 0);
                }
            });
        worker.join();
    };

    for (bool insideProcessBlock : { false, true })
    {
        SCOPED_TRACE ((int) insideProcessBlock);
        asHost (insideProcessBlock);

        // Until the timer runs, the plain getters keep the old values and the ForHost getters
        // already give the waiting ones. A host reading its parameter back thus gets what it just
        // wrote.
        EXPECT_EQ (seq.getNumSteps(), 16);
        EXPECT_FALSE (seq.isLockStepsActive());
        EXPECT_FALSE (seq.isInfinityActive());
        EXPECT_EQ (seq.getInfinitySteps(), 1);
        EXPECT_EQ (seq.getDisGrowSteps(), 1);
        EXPECT_FALSE (seq.isDisintegrationActive());
        EXPECT_EQ (seq.getRandomMode(), QLRandomMode::random);

        // The host parameters report what the host set meanwhile.
        EXPECT_EQ (seq.getNumStepsForHost(), 24);
        EXPECT_TRUE (seq.isLockStepsActiveForHost());
        EXPECT_TRUE (seq.isInfinityActiveForHost());
        EXPECT_EQ (seq.getInfinityStepsForHost(), 6);
        EXPECT_EQ (seq.getDisGrowStepsForHost(), 9);
        EXPECT_TRUE (seq.isDisintegrationActiveForHost());
        EXPECT_EQ (seq.getRandomModeForHost(), QLRandomMode::remix);
        EXPECT_TRUE (r.log.isEmpty());

        // Called directly on the message thread, so the test does not have to run a message loop
        // or wait for a real timer.
        seq.timerCallback();
        EXPECT_EQ (seq.getNumSteps(), 24);
        EXPECT_EQ (seq.getSequenceRange(), juce::Range<unsigned char> (0, 23)) << "as the host parameter extends it";
        EXPECT_TRUE (seq.isLockStepsActive());
        EXPECT_TRUE (seq.isInfinityActive());
        EXPECT_EQ (seq.getInfinitySteps(), 6);
        EXPECT_EQ (seq.getDisGrowSteps(), 9);
        EXPECT_TRUE (seq.isDisintegrationActive());
        EXPECT_EQ (seq.getRandomMode(), QLRandomMode::remix);
        // growSteps comes before dis, so the switch-on loads its countdown from the new size of 9.
        // Here the count is announced while 0..15 still stands, as in an edit made directly.
        EXPECT_EQ (r.log, juce::StringArray ({ "steps 24 while 0..15", "range 0..23", "lockSteps 1", "infinity 1",
                                               "infinitySteps 6", "growSteps 9", "dis 1", "random 1" }));
        EXPECT_TRUE (r.onMessageThread);
        EXPECT_TRUE (host.values.empty()) << "the host's own changes are not reported back";

        // Nothing waits any more; the getters read the stored values again.
        r.log.clear();
        seq.timerCallback();
        EXPECT_TRUE (r.log.isEmpty());
        EXPECT_EQ (seq.getNumStepsForHost(), 24);

        // Back to the start for the second round.
        seq.setNumOfSteps (16);
        seq.setSequenceRange ({ 0, 15 });
        seq.setLockStepsActive (false);
        seq.setInfinityActive (false);
        seq.setInfinitySteps (1);
        seq.setDisGrowStepsSize (1);
        seq.setDisintegrationActive (false);
        seq.setRandomMode (QLRandomMode::random);
        r.log.clear();
        host.values.clear();
    }
}

TEST_F (SequencerEditing, PendingSwitchesKeepTheHostsLastWord)
{
    struct Case
    {
        bool disFirst;
        bool disOn, growOn;
    };

    // Switched on in this order by a host thread: the second one wins.
    for (const auto& c : { Case { true, false, true }, Case { false, true, false } })
    {
        SCOPED_TRACE ((int) c.disFirst);
        std::thread (
            [&]
            {
                if (c.disFirst)
                {
                    seq.setDisintegrationActive (true, true);
                    seq.setDisGrowActive (true, true);
                }
                else
                {
                    seq.setDisGrowActive (true, true);
                    seq.setDisintegrationActive (true, true);
                }
            })
            .join();

        EXPECT_EQ (seq.isDisintegrationActiveForHost(), c.disOn);
        EXPECT_EQ (seq.isDisGrowActiveForHost(), c.growOn);
        seq.timerCallback();
        EXPECT_EQ (seq.isDisintegrationActive(), c.disOn);
        EXPECT_EQ (seq.isDisGrowActive(), c.growOn);
    }

    // A direct edit replaces a waiting host value.
    std::thread ([&] { seq.setInfinitySteps (9, true); }).join();
    seq.setInfinitySteps (3);
    seq.timerCallback();
    EXPECT_EQ (seq.getInfinitySteps(), 3);
}

TEST_F (SequencerEditing, StateLoadsOnAHostThreadEditAtOnce)
{
    Recorder r (seq);

    std::thread (
        [&]
        {
            // Without the from-host flag the values are stored at once even on this thread; just
            // the notices to the listeners and the host are put off.
            seq.setNumOfSteps (12);
            seq.setInfinitySteps (3);
            seq.setDisGrowActive (true);
            seq.setRandomMode (QLRandomMode::remix);
        })
        .join();

    EXPECT_EQ (seq.getNumSteps(), 12);
    EXPECT_EQ (seq.getInfinitySteps(), 3);
    EXPECT_TRUE (seq.isDisGrowActive());
    EXPECT_EQ (seq.getRandomMode(), QLRandomMode::remix);
    EXPECT_TRUE (r.log.isEmpty()) << "their notices are queued";
    EXPECT_TRUE (seq.getHostParameter (Slot::sequenceLength)->isNotifyPending())
        << "the manager's timer tells the host";

    // Runs the message loop until the five queued notices have arrived. Stopping here on a timeout
    // keeps the comparison below from failing on a half-filled log.
    ASSERT_TRUE (qltest::pumpUntil ([&] { return r.log.size() >= 5; }));
    // The first entry reads "while 0..11", not "while 0..15" as in a direct edit, because the
    // range had already changed when the queued count notice was delivered.
    EXPECT_EQ (r.log,
               juce::StringArray ({ "steps 12 while 0..11", "range 0..11", "infinitySteps 3", "grow 1", "random 1" }))
        << "queued notices read the values current at delivery";
    EXPECT_TRUE (r.onMessageThread);
}
