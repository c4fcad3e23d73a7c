/*
 * Checks how the sequencer's control setters behave, by comparing the stored value with what two
 * recorders saw: one listening to the sequencer, one to the host parameters. The fixture puts a
 * plain parameter in each host slot, so one setter call can be followed down both paths. Called
 * directly from a test, a setter mostly reports to both at once; under a process block scope it
 * only leaves marks. The sequencer's timer callback then delivers the listener calls and the
 * manager's timer callback sends the parameter values, so tests of deferred delivery must run
 * these ticks before looking for results.
 */
#include "core/QLExposedParameter.h"
#include "dsp/QLDriveProcessor.h"

#include "QLSequencerTestRig.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace
{
    using qlseqtest::ScopedProcessBlockDepth;
    using Slot = QLSequencer::HostParameter;

    // Non-finite inputs for the sanitising tests. They appear only as arguments, never as expected
    // results, since NaN compares unequal even to itself.
    constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
    constexpr float infF = std::numeric_limits<float>::infinity();

    /** Records listener calls with their value and whether they arrived on the message thread. */
    struct Recorder : QLSequencer::Listener
    {
        struct Call
        {
            juce::String name;
            double value;
            // Taken at the moment of the call, because the thread can't be found out later when a
            // test inspects the list.
            bool onMessageThread;
        };

        // Every override ends here, so one list holds the calls of all controls in order of
        // arrival. Values are widened to double: a bool becomes 0 or 1, and a float or small
        // integer converts without loss, so tests can compare exactly.
        void add (const char* name, double value = 0.0)
        {
            calls.push_back ({ name, value, juce::MessageManager::getInstance()->isThisTheMessageThread() });
        }

        void dryWetChanged (double v) override { add ("dryWet", v); }
        void filterResonanceChanged (float v) override { add ("resonance", v); }
        void filterTypeChanged (juce::uint8 v) override { add ("filterType", v); }
        void driveValueChanged (float v) override { add ("driveValue", v); }
        void driveMixChanged (float v) override { add ("driveMix", v); }
        void driveActiveChanged (bool v) override { add ("driveActive", v); }
        void driveLinkChanged (bool v) override { add ("driveLink", v); }
        void driveStereoChanged (bool v) override { add ("driveStereo", v); }
        void smoothChanged (double v) override { add ("smooth", v); }
        void shuffleChanged (double v) override { add ("shuffle", v); }
        void bypassChanged (bool v) override { add ("bypass", v); }
        void stereoSequencerActiveChanged (bool v) override { add ("stereo", v); }
        void motionChanged (juce::uint8 v) override { add ("motion", v); }
        // The triplet flag goes into the name and the index into the value, so names() alone shows
        // whether an index was announced as a triplet.
        void quantizationChanged (juce::uint8 i, bool t) override
        {
            add (t ? "quantizationTriplet" : "quantization", i);
        }
        void freezeChanged (bool v) override { add ("freeze", v); }
        void minFilterFrequencyChanged (float v) override { add ("min", v); }
        void maxFilterFrequencyChanged (float v) override { add ("max", v); }
        void randomModeChanged (QLRandomMode m) override { add ("randomMode", (double) (int) m); }
        void flowModeChanged (bool v) override { add ("flow", v); }
        void numOfStepsChanged (juce::uint8 v) override { add ("numSteps", v); }
        void infinityActiveChanged (bool v) override { add ("infinityActive", v); }
        void infinityStepsChanged (juce::uint8 v) override { add ("infinitySteps", v); }
        void disintegrationActiveChanged (bool v) override { add ("dis", v); }
        void disGrowActiveChanged (bool v) override { add ("grow", v); }
        void disGrowStepsSizeChanged (juce::uint8 v) override { add ("growSteps", v); }
        void lockStepsActiveChanged (bool v) override { add ("lockSteps", v); }
        // Only the end of the range is kept; a change of its start alone would not show in the
        // recorded value.
        void sequenceRangeChanged (juce::Range<unsigned char> r) override { add ("range", r.getEnd()); }
        void stepChanged (bool, juce::uint8 step) override { add ("step", step); }

        // Keeps order and duplicates, so comparing the result with a list also proves that nothing
        // was announced twice or in between.
        juce::StringArray names() const
        {
            juce::StringArray n;
            for (const auto& c : calls)
                n.add (c.name);
            return n;
        }

        std::vector<Call> calls;
    };

    /** What a host sees of the parameters in the sequencer's slots. */
    struct HostLog : juce::AudioProcessorParameter::Listener
    {
        struct Event
        {
            // The slot is stored rather than the parameter index, so tests don't depend on the
            // order in which the processor numbers its parameters.
            Slot slot;
            juce::String kind;
            float value;
        };

        // The lookup uses at(), which throws for an index missing from the map. A parameter must
        // therefore be entered in slots before anything notifies through it; operator[] would
        // silently add an entry for the first slot value instead.
        void parameterValueChanged (int index, float v) override
        {
            events.push_back ({ slots.at (index), "value", v });
        }
        void parameterGestureChanged (int index, bool starting) override
        {
            events.push_back ({ slots.at (index), starting ? "begin" : "end", 0.0f });
        }

        /** Values sent, in order, as "slot:value" pairs of one slot. */
        std::vector<float> valuesOf (Slot slot) const
        {
            // Gesture events are skipped because they carry a filler value of 0, which would
            // otherwise look like a real 0 sent to the host.
            std::vector<float> v;
            for (const auto& e : events)
                if (e.slot == slot && e.kind == "value")
                    v.push_back (e.value);
            return v;
        }

        // Gives the shape of the conversation with the host: "begin", "value", "end" is one
        // complete gesture, and a missing "end" means that it is still open.
        juce::StringArray kindsOf (Slot slot) const
        {
            juce::StringArray k;
            for (const auto& e : events)
                if (e.slot == slot)
                    k.add (e.kind);
            return k;
        }

        std::map<int, Slot> slots;
        std::vector<Event> events;
    };

    /** Makes the program look like the standalone application while alive. */
    struct ScopedStandalone
    {
        // JUCE takes a program for a standalone application when this function pointer is set, so
        // a non-null function is enough. It creates nothing and returns null.
        ScopedStandalone()
            : previous (juce::JUCEApplicationBase::createInstance)
        {
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        }
        // Puts the old pointer back; otherwise every later test in the same process would also run
        // as standalone and see no host traffic.
        ~ScopedStandalone() { juce::JUCEApplicationBase::createInstance = previous; }
        juce::JUCEApplicationBase::CreateInstanceFunction previous;
    };

    /** A processor whose sequencer has a host parameter in every slot and a recording listener. */
    class SequencerControls : public qltest::MessageThreadTest
    {
    protected:
        // Slot numbers are used as loop indices, so the enum has to run from 0 to numSlots without
        // gaps. Each parameter is given 0.5, a value that a later test recognises when a
        // parameter's own value is sent instead of the sequencer's.
        void SetUp() override
        {
            for (int i = 0; i < (int) Slot::numSlots; ++i)
            {
                auto& p = qlseqtest::addPlainParameter (processor, "p" + juce::String (i), 0.5f, host);
                // Entered before the sequencer learns of the parameter, so the log can already
                // name the slot when the first notification arrives.
                host.slots[p.getParameterIndex()] = (Slot) i;
                seq.setHostParameter ((Slot) i, &p);
            }

            seq.addListener (&listener);
        }

        void TearDown() override
        {
            // The listener member is destroyed before the processor, which was declared earlier
            // and owns the sequencer. Removing it here keeps the sequencer from holding a dangling
            // pointer during that time.
            seq.removeListener (&listener);
            qltest::MessageThreadTest::TearDown();
        }

        // Dereferences without a check, which relies on SetUp having filled every slot.
        QLExposedParameter& parameter (Slot slot) { return *seq.getHostParameter (slot); }

        qltest::BareProcessor processor;
        // A reference into the processor, so it must stay declared after it: members are
        // initialised in order of declaration.
        QLSequencer& seq = processor.getManager().getSequencer();
        Recorder listener;
        HostLog host;
    };
} // namespace

//==============================================================================
TEST_F (SequencerControls, DirtyBitSettersStoreNotifyListenersAndTellTheHostOnce)
{
    struct Case
    {
        const char* listenerName;
        Slot slot;
        std::function<void (QLSequencer&, double, bool)> set;
        std::function<double (const QLSequencer&)> get;
        // The argument given to the setter, what the getter then returns, and the normalised value
        // the host receives. They can differ: a drive value of 1.7 is stored as 1.0, while a
        // shuffle of 1.7 is stored unchanged and only the host's copy is limited to 1.0.
        double value, stored, hostValue;
        /** A further value for the change that comes from the host. */
        double hostSideValue;
    };

    // All rows run on the same sequencer, so each first value must differ from what is stored by
    // then, or the setter would stay silent. The second dryWet row starts from the 0.6 left by the
    // first, and the stereo row sets 0 because that control starts out active. Controls held as
    // float use values such as 0.25 that float represents exactly, which allows the exact
    // comparison below.
    const std::vector<Case> cases {
        { "dryWet", Slot::dryWet, [] (QLSequencer& s, double v, bool h) { s.setFilterDryWet (v, h); },
          [] (const QLSequencer& s) { return s.getDryWet(); }, 0.3, 0.3, 0.3, 0.6 },
        { "dryWet", Slot::dryWet, [] (QLSequencer& s, double v, bool h) { s.setFilterDryWet (v, h); },
          [] (const QLSequencer& s) { return s.getDryWet(); }, -0.5, -0.5, 0.0, 0.2 },
        { "resonance", Slot::resonance, [] (QLSequencer& s, double v, bool h) { s.setFilterResonance ((float) v, h); },
          [] (const QLSequencer& s) { return (double) s.getFilterResonance(); }, 8.0, 8.0, 0.5, 3.0 },
        { "filterType", Slot::filterType,
          [] (QLSequencer& s, double v, bool h) { s.setFilterType ((juce::uint8) v, h); },
          [] (const QLSequencer& s) { return (double) s.getFilterType(); }, 2.0, 2.0, 1.0, 1.0 },
        { "driveValue", Slot::drive1Value, [] (QLSequencer& s, double v, bool h) { s.setDriveValue ((float) v, h); },
          [] (const QLSequencer& s) { return (double) s.getDriveValue(); }, 1.7, 1.0, 1.0, 0.25 },
        { "driveMix", Slot::drive1Mix, [] (QLSequencer& s, double v, bool h) { s.setDriveMix ((float) v, h); },
          [] (const QLSequencer& s) { return (double) s.getDriveMix(); }, 0.25, 0.25, 0.25, 0.5 },
        { "driveActive", Slot::drive1Active, [] (QLSequencer& s, double v, bool h) { s.setDriveActive (v != 0, h); },
          [] (const QLSequencer& s) { return (double) s.isDriveActive(); }, 1.0, 1.0, 1.0, 0.0 },
        { "driveLink", Slot::drive1Link, [] (QLSequencer& s, double v, bool h) { s.setDriveLink (v != 0, h); },
          [] (const QLSequencer& s) { return (double) s.isDriveLink(); }, 1.0, 1.0, 1.0, 0.0 },
        { "driveStereo", Slot::drive1Stereo, [] (QLSequencer& s, double v, bool h) { s.setDriveStereo (v != 0, h); },
          [] (const QLSequencer& s) { return (double) s.isDriveStereo(); }, 1.0, 1.0, 1.0, 0.0 },
        { "smooth", Slot::smooth, [] (QLSequencer& s, double v, bool h) { s.setSmooth (v, h); },
          [] (const QLSequencer& s) { return s.getSmooth(); }, 1.5, 1.0, 1.0, 0.25 },
        { "shuffle", Slot::shuffle, [] (QLSequencer& s, double v, bool h) { s.setShuffle (v, h); },
          [] (const QLSequencer& s) { return s.getShuffle(); }, 1.7, 1.7, 1.0, 0.5 },
        { "bypass", Slot::bypass, [] (QLSequencer& s, double v, bool h) { s.setBypass (v != 0, h); },
          [] (const QLSequencer& s) { return (double) s.isBypassed(); }, 1.0, 1.0, 1.0, 0.0 },
        { "stereo", Slot::stereoSequencers,
          [] (QLSequencer& s, double v, bool h) { s.setStereoSequencerActive (v != 0, h); },
          [] (const QLSequencer& s) { return (double) s.isStereoSequencerActive(); }, 0.0, 0.0, 0.0, 1.0 },
        { "motion", Slot::motion, [] (QLSequencer& s, double v, bool h) { s.setMotion ((juce::uint8) v, h); },
          [] (const QLSequencer& s) { return (double) s.getMotion(); }, 2.0, 2.0, 1.0, 1.0 },
        { "quantization", Slot::quantization,
          [] (QLSequencer& s, double v, bool h) { s.setQuantization ((juce::uint8) v, h); },
          [] (const QLSequencer& s) { return (double) s.getQuantization(); }, 3.0, 3.0, 3.0f / 11.0f, 7.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.listenerName) + " " + juce::String (c.value));
        listener.calls.clear();
        host.events.clear();

        // The last argument says whether the change comes from the host. With false, the parameter
        // must be told as well as the listener.
        c.set (seq, c.value, false);
        EXPECT_EQ (c.get (seq), c.stored);
        // An assertion rather than an expectation, since the next lines index the first element.
        ASSERT_EQ (listener.calls.size(), 1u);
        EXPECT_EQ (listener.calls[0].name, c.listenerName);
        EXPECT_DOUBLE_EQ (listener.calls[0].value, c.stored) << "the stored value reaches the listener";
        EXPECT_EQ (host.kindsOf (c.slot), juce::StringArray ({ "begin", "value", "end" }));
        EXPECT_EQ (host.events.size(), 3u) << "only the control's own parameter is told";
        ASSERT_EQ (host.valuesOf (c.slot).size(), 1u);
        EXPECT_FLOAT_EQ (host.valuesOf (c.slot)[0], (float) c.hostValue);
        // The control's bit was delivered and cleared within the call, so the next timer tick will
        // not announce it a second time.
        EXPECT_EQ (seq.getPendingControlNotifications(), 0u);

        // The same value again changes and tells nothing.
        c.set (seq, c.stored, false);
        EXPECT_EQ (listener.calls.size(), 1u);
        EXPECT_EQ (host.events.size(), 3u);

        // A change from the host still reaches the listeners, never the host.
        c.set (seq, c.hostSideValue, true);
        EXPECT_EQ (listener.calls.size(), 2u);
        EXPECT_EQ (host.events.size(), 3u);
    }
}

TEST_F (SequencerControls, QuantizationSetsTripletAndThePlayheadDivisionWithinTheTable)
{
    struct Case
    {
        juce::uint8 index;
        bool triplet;
        float hostValue;
        // The playhead follows only indices inside its table of 0 to 11. Index 12 is stored and
        // announced, but the playhead stays at the 7 set by the row before, so the order of the
        // rows matters.
        juce::uint8 playheadIndex;
    };

    // The rig-free sequencer starts at 5 ("1/8").
    const Case cases[] = { { 2, true, 2.0f / 11.0f, 2 },
                           { 0, false, 0.0f, 0 },
                           { 7, false, 7.0f / 11.0f, 7 },
                           { 12, true, 1.0f, 7 },
                           { 4, true, 4.0f / 11.0f, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.index);
        host.events.clear();
        // Read before the change, so that each row must advance both clock generations by exactly
        // one. This holds for index 12 too, although the playhead's division doesn't move.
        const auto generation = seq.getStepClockGeneration();
        const auto infinityGeneration = seq.getInfinityClockGeneration();

        seq.setQuantization (c.index);
        EXPECT_EQ (seq.getQuantization(), c.index);
        EXPECT_EQ (seq.isTriplet(), c.triplet);
        EXPECT_EQ (processor.getPlayhead().getQuantizationIndex(), c.playheadIndex);
        EXPECT_EQ (seq.getStepClockGeneration(), generation + 1);
        EXPECT_EQ (seq.getInfinityClockGeneration(), infinityGeneration + 1);
        ASSERT_EQ (host.valuesOf (Slot::quantization).size(), 1u);
        EXPECT_FLOAT_EQ (host.valuesOf (Slot::quantization)[0], c.hostValue);
    }

    // The rows 2, 0, 7, 12 and 4 in order, with the triplet ones under their own name.
    EXPECT_EQ (listener.names(), juce::StringArray ({ "quantizationTriplet", "quantization", "quantization",
                                                      "quantizationTriplet", "quantizationTriplet" }));
    EXPECT_EQ (listener.calls[3].value, 12.0) << "an index beyond the table is still announced";
}

TEST_F (SequencerControls, FilterRangeIsSanitisedAnnouncedAndToldToItsFourParameters)
{
    struct Case
    {
        float minHz, maxHz, expectedMin, expectedMax;
    };

    // Swapped bounds are put in order and finite ones limited to 20 to 20001. A non-finite bound
    // falls back to the limit of its own end, whatever its sign: a maximum of minus infinity
    // becomes 20001, not 20.
    const Case cases[] = { { 5000.0f, 100.0f, 100.0f, 5000.0f },
                           { 10.0f, 30000.0f, 20.0f, 20001.0f },
                           { nanF, 400.0f, 20.0f, 400.0f },
                           { 300.0f, infF, 300.0f, 20001.0f },
                           { 30.0f, -infF, 30.0f, 20001.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minHz) + " " + juce::String (c.maxHz));
        listener.calls.clear();
        host.events.clear();

        seq.setFilterFrequencyRange (c.minHz, c.maxHz);
        EXPECT_EQ (seq.getMinFilterFrequency(), c.expectedMin);
        EXPECT_EQ (seq.getMaxFilterFrequency(), c.expectedMax);
        // The two bounds are announced as a pair even if only one moved. From the fourth row to
        // the fifth the maximum stays at 20001, yet "max" is still expected, and so is a value for
        // its parameter.
        EXPECT_EQ (listener.names(), juce::StringArray ({ "min", "max" }));
        EXPECT_EQ (listener.calls[0].value, c.expectedMin);
        EXPECT_EQ (listener.calls[1].value, c.expectedMax);

        // Places a frequency on a logarithmic scale where 20 gives 0 and 20001 gives 1. For the
        // full range the geometric centre lands at 0.5 and the depth is 1. The minimum and maximum
        // parameters are linear instead: 100 gives 80 / 19981, about 0.004.
        const auto ln = [] (double x) { return std::log (x / 20.0) / std::log (20001.0 / 20.0); };
        const auto centre = std::sqrt ((double) c.expectedMin * c.expectedMax);
        const Slot slots[] = { Slot::minFrequency, Slot::maxFrequency, Slot::filterPosition, Slot::filterDepth };
        const double expected[] = { (c.expectedMin - 20.0) / 19981.0, (c.expectedMax - 20.0) / 19981.0, ln (centre),
                                    ln (c.expectedMax) - ln (c.expectedMin) };

        for (size_t k = 0; k < 4; ++k)
        {
            ASSERT_EQ (host.valuesOf (slots[k]).size(), 1u) << k;
            EXPECT_NEAR (host.valuesOf (slots[k])[0], expected[k], 1.0e-6) << k;
        }

        // In this order: minimum, maximum, position, depth.
        std::vector<Slot> order;
        for (const auto& e : host.events)
            if (e.kind == "value")
                order.push_back (e.slot);
        EXPECT_EQ (order, std::vector<Slot> (std::begin (slots), std::end (slots)));
    }

    listener.calls.clear();
    host.events.clear();
    // The last row left 30 to 20001, so these swapped arguments sanitise to the stored pair and
    // must stay silent. The single "min", "max" pair expected below therefore comes from the
    // host's change alone.
    seq.setFilterFrequencyRange (20001.0f, 30.0f);
    seq.setFilterFrequencyRange (300.0f, 4000.0f, true);
    EXPECT_EQ (listener.names(), juce::StringArray ({ "min", "max" })) << "an unchanged pair tells nobody";
    EXPECT_TRUE (host.events.empty()) << "a host change is not reported back";
    EXPECT_EQ (seq.getMaxFilterFrequency(), 4000.0f);
}

TEST (SequencerFilterPosition, MovesTheRangeToANewCentreKeepingItsLogWidth)
{
    struct Case
    {
        float minHz, maxHz, centre, expectedMin, expectedMax, tolerance;
    };

    // The centre the range already has, about 223.7. Its row has a tolerance of 0, so the bounds
    // must come back exactly, without rounding from a trip through the logarithm or a root.
    const float currentCentre = std::sqrt (50.0f * 1001.0f);
    // The half-width is a ratio: for 50 to 1001 it is the root of 20.02, about 4.474, so a centre
    // of 1000 gives 1000 / 4.474 = 223.5 and 1000 * 4.474 = 4474. In the last row the ratio would
    // be 10, but only 20001 / 15000 = 1.333 fits above the centre, so the minimum is 15000 / 1.333
    // = 11249. A centre on a limit leaves no room and the range shrinks to a point; NaN leaves it
    // alone.
    const Case cases[] = {
        { 50.0f, 1001.0f, 1000.0f, 223.5f, 4474.4f, 0.1f },
        { 50.0f, 1001.0f, 20001.0f, 20001.0f, 20001.0f, 0.0f },
        { 50.0f, 1001.0f, 20.0f, 20.0f, 20.0f, 0.0f },
        { 50.0f, 1001.0f, 1.0e6f, 20001.0f, 20001.0f, 0.0f },
        { 50.0f, 1001.0f, currentCentre, 50.0f, 1001.0f, 0.0f },
        { 50.0f, 1001.0f, nanF, 50.0f, 1001.0f, 0.0f },
        // Near the top the half-width narrows to the room that is left.
        { 100.0f, 10000.0f, 15000.0f, 11249.4f, 20001.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.centre);
        const auto [lo, hi] = QLSequencer::filterRangeForPosition (c.minHz, c.maxHz, c.centre);
        EXPECT_NEAR (lo, c.expectedMin, c.tolerance);
        EXPECT_NEAR (hi, c.expectedMax, c.tolerance);
        EXPECT_LE (lo, hi);
    }

    // The ratio and the geometric centre of a range that fits.
    const auto [lo, hi] = QLSequencer::filterRangeForPosition (50.0f, 1001.0f, 1000.0f);
    EXPECT_NEAR (hi / lo, 1001.0 / 50.0, 1.0e-3);
    EXPECT_NEAR (std::sqrt ((double) lo * hi), 1000.0, 1.0e-2);
}

TEST_F (SequencerControls, EffectControlsAreLimitedAndOnlySlotOneActs)
{
    struct Case
    {
        int effect, control;
        float value, expected;
        bool told;
    };

    // Each row builds on the one before. Infinity is told because 0.2 was stored by then and the
    // default 0.65 is a change; it is not limited to 1 as the finite 1.5 is. The -1.0 becomes 0,
    // which that control already holds, so the host hears nothing.
    const Case cases[] = {
        { 0, 1, nanF, 0.65f, false }, // NaN gives the control's default, which is also the stored value
        { 0, 1, 0.2f, 0.2f, true },   { 0, 1, infF, 0.65f, true },  { 0, 6, 1.5f, 1.0f, true },
        { 0, 4, -1.0f, 0.0f, false }, { 0, 7, 0.3f, 0.0f, false },  { 1, 0, 0.9f, 0.5f, false },
        { -1, 0, 0.9f, 0.5f, false }, { 0, -1, 0.9f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.effect) + "/" + juce::String (c.control) + " " + juce::String (c.value));
        host.events.clear();
        seq.setEffectControl (c.effect, c.control, c.value);

        // Indices out of range are not read back; for these rows only the host's silence is
        // checked.
        if (c.control >= 0 && c.control < QLSequencer::numEffectControls && c.effect >= 0)
        {
            EXPECT_EQ (seq.getEffectControl (c.effect, c.control), c.expected);
        }

        // The control slots follow each other in the enum. A control of -1 is checked against the
        // first of them rather than the unrelated slot before it. Rows for another effect also
        // look at effect 1's parameter, which shows that a wrong effect index doesn't spill over
        // to it.
        const auto slot = (Slot) ((int) Slot::effect1Control + std::max (c.control, 0));
        EXPECT_EQ (host.valuesOf (slot).size(), c.told ? 1u : 0u);

        if (c.told)
        {
            EXPECT_EQ (host.valuesOf (slot)[0], c.expected);
        }
    }

    EXPECT_EQ (seq.getEffectControl (1, 0), 0.5f) << "slot 2 keeps its default";
    EXPECT_TRUE (listener.calls.empty()) << "effect controls have no listener";
}

TEST_F (SequencerControls, DriveAlgorithmSelectsLoadsAndUnloads)
{
    using A = QLDriveAlgorithm;

    seq.setDriveAlgorithm (0, A::crush);
    EXPECT_EQ (seq.getDriveAlgorithm(), 2);
    EXPECT_EQ (host.valuesOf (Slot::drive1Algorithm), std::vector<float> { 0.5f });
    EXPECT_TRUE (host.valuesOf (Slot::effect1Loaded).empty()) << "already loaded";

    host.events.clear();
    seq.setDriveAlgorithm (0, A::none);
    EXPECT_FALSE (seq.isEffectLoaded (0));
    EXPECT_EQ (seq.getDriveAlgorithm(), 2) << "unloading keeps the algorithm";
    EXPECT_EQ (host.valuesOf (Slot::effect1Loaded), std::vector<float> { 0.0f });
    EXPECT_TRUE (host.valuesOf (Slot::drive1Algorithm).empty());

    // Selecting again loads the slot; the unchanged algorithm is not told.
    host.events.clear();
    seq.setDriveAlgorithm (0, A::crush);
    EXPECT_TRUE (seq.isEffectLoaded (0));
    EXPECT_EQ (host.valuesOf (Slot::effect1Loaded), std::vector<float> { 1.0f });
    EXPECT_TRUE (host.valuesOf (Slot::drive1Algorithm).empty());

    // An algorithm outside 0..5 selects density; drive index 1 changes nothing.
    host.events.clear();
    seq.setDriveAlgorithm (0, (A) 9);
    EXPECT_EQ (seq.getDriveAlgorithm(), 0);
    EXPECT_EQ (host.valuesOf (Slot::drive1Algorithm), std::vector<float> { 0.0f });
    seq.setDriveAlgorithm (1, A::comb);
    EXPECT_EQ (seq.getDriveAlgorithm(), 0);
    EXPECT_EQ (seq.getDrive2Algorithm(), 1);

    // From the host: selects without loading, tells nothing.
    seq.setDriveAlgorithm (0, A::none);
    host.events.clear();
    seq.setDriveAlgorithm (0, A::loFi, true);
    EXPECT_EQ (seq.getDriveAlgorithm(), 4);
    EXPECT_FALSE (seq.isEffectLoaded (0));
    EXPECT_TRUE (host.events.empty());

    // Only the first call is a change. The repeated load is silent, and the request to unload the
    // second slot has no effect, so exactly one value is sent.
    seq.setEffectLoaded (0, true);
    seq.setEffectLoaded (0, true);
    seq.setEffectLoaded (1, false);
    EXPECT_EQ (host.valuesOf (Slot::effect1Loaded), std::vector<float> { 1.0f });
    EXPECT_TRUE (seq.isEffectLoaded (1));
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (SequencerControls, ChainOrderTellsOrderAndPrePostWhenTheFilterSideChanges)
{
    struct Case
    {
        int order;
        // Empty lists mean that the parameter must not be told. The order is sent as order / 5,
        // and for the other parameter 0 stands for effect 1 before the filter and 1 for after it.
        std::vector<float> orderValues, prePostValues;
    };

    // Whether the side changes depends on the previous row: going from 2 to 4 keeps effect 1
    // before the filter, so only the order is sent, while 4 to 3 moves it behind and sends both.
    const Case cases[] = {
        { 6, {}, {} },             // ignored
        { 1, { 0.2f }, {} },       // both post
        { 2, { 0.4f }, { 0.0f } }, // effect 1 moves before the filter
        { 4, { 0.8f }, {} },       // both pre
        { 4, {}, {} },             // unchanged
        { 3, { 0.6f }, { 1.0f } },
        { -1, { 0.0f }, {} }, // outside 0..5 counts as row 0: post, as 3
        { 5, { 1.0f }, { 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order);
        host.events.clear();
        const auto before = seq.getSignalChainOrder();
        seq.setSignalChainOrder (c.order);
        // Too large an order is dropped and the old one kept, but a negative one is stored as
        // given; only its host value and table row are taken as 0.
        EXPECT_EQ (seq.getSignalChainOrder(), c.order > 5 ? before : c.order);
        EXPECT_EQ (host.valuesOf (Slot::signalChainOrder), c.orderValues);
        EXPECT_EQ (host.valuesOf (Slot::drive1PrePost), c.prePostValues);
    }

    host.events.clear();
    seq.setSignalChainOrder (0, true);
    EXPECT_EQ (seq.getSignalChainOrder(), 0);
    EXPECT_TRUE (host.events.empty());
    EXPECT_TRUE (listener.calls.empty()) << "the chain order has no listener";
}

TEST_F (SequencerControls, RandomModeAndFreezeAnnounceThemselves)
{
    seq.setRandomMode (QLRandomMode::remix);
    seq.setRandomMode (QLRandomMode::remix);
    EXPECT_EQ (seq.getRandomMode(), QLRandomMode::remix);
    EXPECT_EQ (listener.names(), juce::StringArray ({ "randomMode" }));
    EXPECT_EQ (listener.calls[0].value, 1.0);
    EXPECT_EQ (host.valuesOf (Slot::randomMode), std::vector<float> { 1.0f });

    seq.setRandomMode (QLRandomMode::random, true);
    EXPECT_EQ (listener.names(), juce::StringArray ({ "randomMode", "randomMode" }));
    EXPECT_EQ (host.valuesOf (Slot::randomMode).size(), 1u);

    // Freeze is announced by the timer only, with the value current then.
    listener.calls.clear();
    seq.setFreeze (true);
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (host.valuesOf (Slot::freeze), std::vector<float> { 1.0f });
    // Two changes before the next tick, ending at the value they started from. They must merge
    // into one notice that carries the final value, and neither is sent to the host.
    seq.setFreeze (false, true);
    seq.setFreeze (true, true);
    EXPECT_EQ (host.valuesOf (Slot::freeze).size(), 1u);
    seq.timerCallback();
    // The second tick must find nothing left, since the first one cleared the pending notice.
    seq.timerCallback();
    EXPECT_EQ (listener.names(), juce::StringArray ({ "freeze" }));
    EXPECT_EQ (listener.calls[0].value, 1.0);
}

TEST_F (SequencerControls, AnOpenUndoTransactionKeepsTheGestureOpenUntilCommit)
{
    auto& undo = processor.getManager().getUndoHistory();
    // While the transaction is open the first change begins the gesture and later ones add only
    // values, so the host sees one continuous edit. Nothing but the commit sends the "end".
    undo.beginTransaction();
    seq.setFilterDryWet (0.2);
    seq.setFilterDryWet (0.4);
    EXPECT_EQ (host.kindsOf (Slot::dryWet), juce::StringArray ({ "begin", "value", "value" }));
    undo.commitTransaction();
    EXPECT_EQ (host.kindsOf (Slot::dryWet), juce::StringArray ({ "begin", "value", "value", "end" }));
}

TEST_F (SequencerControls, TheStandaloneTellsNoHost)
{
    const ScopedStandalone standalone;
    seq.setFilterDryWet (0.2);
    seq.setBypass (true);
    seq.setFilterFrequencyRange (100.0f, 200.0f);
    seq.setSignalChainOrder (2);

    {
        // In this scope a plug-in would mark the parameters for a later tick, so the deferred path
        // has to be checked separately from the direct one above.
        const ScopedProcessBlockDepth insideProcessBlock;
        seq.setShuffle (0.3);
        seq.setFreeze (true);
    }

    EXPECT_TRUE (host.events.empty());
    for (int i = 0; i < (int) Slot::numSlots; ++i)
        EXPECT_FALSE (parameter ((Slot) i).isNotifyPending()) << i;

    // Shuffle and freeze are absent because they were set in the process block scope and no tick
    // has run since.
    EXPECT_EQ (listener.names(), juce::StringArray ({ "dryWet", "bypass", "min", "max" })) << "listeners still hear";
}

TEST_F (SequencerControls, InsideProcessBlockSettersOnlyMarkWithoutLockingOrAllocating)
{
    {
        // The inner braces end this scope and the counter before the checks below, so the ticks
        // run as they would outside audio processing.
        const ScopedProcessBlockDepth insideProcessBlock;
        const qltest::RealtimeCounter counter;
        // Set twice to show that changes merge: one listener call is expected later, carrying 0.2.
        // All values here must differ from the stored ones, or the control would leave no mark.
        seq.setFilterDryWet (0.1);
        seq.setFilterDryWet (0.2);
        seq.setFilterResonance (4.0f);
        seq.setFilterType (1);
        seq.setDriveValue (0.3f);
        seq.setDriveMix (0.6f);
        seq.setDriveActive (true);
        seq.setDriveLink (true);
        seq.setDriveStereo (true);
        seq.setSmooth (0.1);
        seq.setShuffle (0.4);
        seq.setBypass (true);
        seq.setStereoSequencerActive (false);
        seq.setMotion (1);
        seq.setQuantization (9);
        seq.setFilterFrequencyRange (200.0f, 900.0f);
        seq.setFreeze (true);
        seq.setSignalChainOrder (4);
        seq.setEffectControl (0, 2, 0.1f);
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }

    EXPECT_TRUE (listener.calls.empty());
    EXPECT_TRUE (host.events.empty());
    // One bit for each control from dry/wet to quantization. The filter range, freeze, chain order
    // and effect controls are not part of this mask.
    EXPECT_EQ (seq.getPendingControlNotifications(), 0x3fffu) << "all fourteen bits wait";
    EXPECT_TRUE (parameter (Slot::dryWet).isNotifyPending());
    EXPECT_TRUE (parameter (Slot::filterDepth).isNotifyPending());
    EXPECT_TRUE (parameter (Slot::drive1PrePost).isNotifyPending());
    // Only control 2 of the effect was set, so its neighbour must stay unmarked. The pre/post
    // parameter above is marked because order 4 moves effect 1 to the other side of the filter.
    EXPECT_FALSE (parameter (Slot::effect1Control).isNotifyPending());
    EXPECT_TRUE (parameter ((Slot) ((int) Slot::effect1Control + 2)).isNotifyPending());

    // The sequencer's tick delivers the listeners in bit order, then the range and freeze notices.
    seq.timerCallback();
    EXPECT_EQ (listener.names(),
               juce::StringArray ({ "dryWet", "resonance", "filterType", "driveValue", "driveMix", "driveActive",
                                    "driveLink", "driveStereo", "smooth", "shuffle", "bypass", "stereo", "motion",
                                    "quantization", "min", "max", "freeze" }));
    EXPECT_EQ (listener.calls[0].value, 0.2) << "the value current at delivery";

    // The manager's tick sends the parameters' current values in short gestures.
    processor.getManager().timerCallback();
    EXPECT_EQ (host.kindsOf (Slot::dryWet), juce::StringArray ({ "begin", "value", "end" }));
    // The tick sends what the parameter itself holds, still the 0.5 from SetUp, and not the
    // sequencer's 0.2. Setting the sequencer from a process block doesn't write to the plain
    // parameter.
    EXPECT_EQ (host.valuesOf (Slot::dryWet), std::vector<float> { 0.5f });
    EXPECT_FALSE (parameter (Slot::dryWet).isNotifyPending());
}

TEST_F (SequencerControls, NoListenerRunsOffTheMessageThread)
{
    // Runs the same changes on a worker thread, with or without a process block scope, and returns
    // only after the thread has ended. The two runs therefore never overlap, and the second one
    // decides the final state.
    const auto drive = [this] (bool audio)
    {
        std::thread worker (
            [this, audio]
            {
                // Held by pointer so that the scope can be optional and still last until the end
                // of the thread function.
                std::unique_ptr<ScopedProcessBlockDepth> depth;
                if (audio)
                    depth = std::make_unique<ScopedProcessBlockDepth>();

                // Makes every value differ between the runs, so that the second run is a real
                // change for each control: the step count goes from 11 to 12 and the quantization
                // from 9 to 11.
                const auto k = audio ? 1 : 2;
                seq.setFilterDryWet (0.1 * k, true);
                seq.setShuffle (0.1 * k);
                seq.setQuantization ((juce::uint8) (7 + 2 * k));
                seq.setFilterFrequencyRange (100.0f * (float) k, 1000.0f);
                seq.setFreeze (k == 1);
                seq.setFlowMode (k == 1, true);
                seq.setRandomMode (k == 2 ? QLRandomMode::remix : QLRandomMode::random, true);
                seq.setNumOfSteps ((juce::uint8) (10 + k), true, false);
                seq.setInfinityActive (k == 2, true);
                seq.setInfinitySteps ((juce::uint8) (3 + k), true);
                seq.setDisintegrationActive (k == 1, true);
                seq.setDisGrowActive (k == 2, true);
                seq.setDisGrowStepsSize ((juce::uint8) (4 + k), true);
                seq.setLockStepsActive (k == 2, true);
                if (! audio)
                    seq.setStepBypassed (true, 3, true);
            });
        // Needed before the thread object goes out of scope, since destroying a joinable
        // std::thread terminates the program. It also makes the worker's writes visible to the
        // checks that follow.
        worker.join();
    };

    drive (true);
    drive (false);
    // Checked before any messages are pumped, so a listener called straight from a worker shows up
    // here. An empty list passes.
    EXPECT_TRUE (std::none_of (listener.calls.begin(), listener.calls.end(),
                               [] (const Recorder::Call& c) { return ! c.onMessageThread; }));

    // Lets the messages posted by the workers run; the tick after it delivers the notices that
    // wait for the timer. Both are needed to get the whole list below.
    qltest::pumpMessages (40);
    seq.timerCallback();

    const auto names = listener.names();
    // Tests for presence only, not order or count, because some calls arrive through messages and
    // others through the tick, and repeated changes may merge.
    for (const auto* expected :
         { "dryWet", "shuffle", "quantization", "min", "max", "freeze", "flow", "randomMode", "numSteps",
           "infinityActive", "infinitySteps", "grow", "growSteps", "lockSteps", "step" })
        EXPECT_TRUE (names.contains (expected)) << expected;

    for (const auto& c : listener.calls)
        EXPECT_TRUE (c.onMessageThread) << c.name;

    // The host threads' changes all took effect, the later ones winning.
    EXPECT_EQ (seq.getNumSteps(), 12);
    EXPECT_EQ (seq.getInfinitySteps(), 5);
    EXPECT_EQ (seq.getDisGrowSteps(), 6);
    EXPECT_FALSE (seq.isDisintegrationActive());
    EXPECT_TRUE (seq.isDisGrowActive());
    EXPECT_FALSE (seq.isFlowMode());
    EXPECT_EQ (seq.getRandomMode(), QLRandomMode::remix);
    EXPECT_TRUE (seq.isInfinityActive());
    EXPECT_TRUE (seq.isLockStepsActive());
}
