/*
 * Checks when and on which thread listeners hear of changed settings. On the message thread most
 * setters tested here notify directly, while inside processBlock they leave flags that the
 * sequencer timer delivers later. From a worker thread some changes become flags and others queued
 * calls. A recorder keeps each call with its value and thread, and the tests pump messages until
 * the expected names have arrived before counting them.
 */
#include "QLSequencerTestRig.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <algorithm>
#include <thread>

namespace
{
    using qlseqtest::ScopedProcessBlockDepth;
    using SequencerListeners = qltest::MessageThreadTest;

    /** Records every call with the thread it arrived on. */
    struct Recorder : QLSequencer::Listener
    {
        struct Call
        {
            juce::String name;
            // Each kind of value is squeezed into a double: a bool becomes 0 or 1, a range is
            // reduced to its end, and a pattern change has nothing to carry.
            double value;
            bool onMessageThread;
        };

        void add (const char* name, double value)
        {
            calls.push_back ({ name, value, juce::MessageManager::getInstance()->isThisTheMessageThread() });
        }

        void dryWetChanged (double v) override { add ("dryWet", v); }
        void filterResonanceChanged (float v) override { add ("resonance", v); }
        void shuffleChanged (double v) override { add ("shuffle", v); }
        void bypassChanged (bool v) override { add ("bypass", v); }
        void quantizationChanged (juce::uint8 i, bool t) override
        {
            add (t ? "quantizationTriplet" : "quantization", i);
        }
        void freezeChanged (bool v) override { add ("freeze", v); }
        void minFilterFrequencyChanged (float v) override { add ("min", v); }
        void maxFilterFrequencyChanged (float v) override { add ("max", v); }
        void sequenceRangeChanged (juce::Range<unsigned char> r) override { add ("range", r.getEnd()); }
        void sequencePatternChanged() override { add ("pattern", 0); }

        juce::StringArray names() const
        {
            juce::StringArray n;
            for (const auto& c : calls)
                n.add (c.name);
            return n;
        }

        std::vector<Call> calls;
    };

} // namespace

TEST_F (SequencerListeners, MessageThreadSettersNotifyAtOnce)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    Recorder r;
    s.addListener (&r);

    s.setFilterDryWet (0.3);
    // The same value again must not notify, hence the single dryWet in the expected list.
    s.setFilterDryWet (0.3);
    s.setQuantization (4);
    s.setFilterFrequencyRange (100.0f, 200.0f);
    // Low and high are reversed, so no second pair of min and max is expected.
    s.setFilterFrequencyRange (200.0f, 100.0f);

    EXPECT_EQ (r.names(), juce::StringArray ({ "dryWet", "quantizationTriplet", "min", "max" }));
    EXPECT_EQ (r.calls[0].value, 0.3);
    EXPECT_EQ (r.calls[1].value, 4.0);
    EXPECT_EQ (s.getPendingControlNotifications(), 0u);

    // Freeze never notifies directly: its notice waits for the sequencer timer.
    s.setFreeze (true);
    // Still the four calls from before, so the freeze notice has not arrived directly even though
    // this is the message thread.
    EXPECT_EQ (r.calls.size(), 4u);
    EXPECT_TRUE (s.isFreezeNotifyPending());
    s.removeListener (&r);
}

TEST_F (SequencerListeners, FilterRangeGoesToEachListenerInTurn)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    std::vector<juce::String> order;

    // Both listeners write to one shared list, which preserves the order between them. A sequencer
    // that told everyone of min before telling anyone of max would give amin, bmin, amax, bmax.
    struct Tagged : QLSequencer::Listener
    {
        Tagged (std::vector<juce::String>& o, juce::String t)
            : out (o)
            , tag (t)
        {
        }
        void minFilterFrequencyChanged (float) override { out.push_back (tag + "min"); }
        void maxFilterFrequencyChanged (float) override { out.push_back (tag + "max"); }
        std::vector<juce::String>& out;
        juce::String tag;
    } first (order, "a"), second (order, "b");

    s.addListener (&first);
    s.addListener (&second);
    s.setFilterFrequencyRange (300.0f, 3000.0f);
    s.removeListener (&first);
    s.removeListener (&second);

    EXPECT_EQ (order, (std::vector<juce::String> { "amin", "amax", "bmin", "bmax" }));
}

TEST_F (SequencerListeners, AudioThreadSettersOnlyLeavePendingFlags)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    Recorder r;
    s.addListener (&r);

    {
        // The thread is still the message thread; the raised depth alone has to make the setters
        // take the audio path.
        const ScopedProcessBlockDepth insideProcessBlock;
        const qltest::RealtimeCounter counter;
        s.setFilterDryWet (0.1);
        s.setFilterDryWet (0.2);
        // Three changes leave one flag, and the flag stores no value, so the listener later gets
        // 0.4 and neither 0.1 nor 0.2.
        s.setFilterDryWet (0.4);
        s.setBypass (true);
        s.setFilterFrequencyRange (500.0f, 600.0f);
        s.setFreeze (true);
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }

    EXPECT_TRUE (r.calls.empty());
    // Filter range and freeze have pending flags of their own and are therefore not part of these
    // bits.
    EXPECT_EQ (s.getPendingControlNotifications(), (uint32_t) (QLSequencer::dirtyDryWet | QLSequencer::dirtyBypass));
    EXPECT_TRUE (s.isFilterRangeNotifyPending());
    EXPECT_TRUE (s.isFreezeNotifyPending());

    // Nothing was queued: the sequencer's timer delivers the flags, coalesced, with current values.
    ASSERT_TRUE (qltest::pumpUntil ([&] { return r.names().contains ("freeze") && r.names().contains ("bypass"); }));
    EXPECT_EQ (r.names().indexOf ("dryWet"), 0) << "in bit order";
    EXPECT_LT (r.names().indexOf ("dryWet"), r.names().indexOf ("bypass"));
    EXPECT_EQ (r.calls[0].value, 0.4) << "the value current at delivery";
    // A flag that was not cleared on delivery, or was set once per change, would make the list
    // longer.
    EXPECT_EQ (r.names().size(), 5) << "dryWet, bypass, min, max, freeze: each once";
    for (const auto& c : r.calls)
        EXPECT_TRUE (c.onMessageThread) << c.name;
    s.removeListener (&r);
}

TEST_F (SequencerListeners, WorkerThreadChangesArriveOnTheMessageThread)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    Recorder r;
    s.addListener (&r);

    std::thread worker (
        [&]
        {
            s.setShuffle (0.2);
            s.setFilterResonance (3.0f);
            s.setSequenceRange ({ 1, 6 });
            // Range changes are queued one call each and are not merged, unlike the flags.
            s.setSequenceRange ({ 1, 9 });
            s.setFilterFrequencyRange (80.0f, 90.0f);
            // Changes one value only, to cause a pattern notice from the worker.
            auto state = s.getStepPatternState();
            state.left[0].normalizedCutoff = 0.5;
            s.restoreStepPatternState (state);
        });
    worker.join();

    // No messages have been dispatched since the worker started, so anything recorded by now would
    // have been called on the worker itself.
    EXPECT_TRUE (r.calls.empty()) << "no listener ran on the worker";
    EXPECT_EQ (s.getPendingControlNotifications(),
               (uint32_t) (QLSequencer::dirtyShuffle | QLSequencer::dirtyResonance));
    EXPECT_TRUE (s.isFilterRangeNotifyPending());

    // Queued calls (range, pattern) and the timer's flush (resonance, shuffle, filter range) both
    // deliver on the message thread.
    ASSERT_TRUE (qltest::pumpUntil (
        [&]
        {
            const auto n = r.names();
            return n.contains ("pattern") && n.contains ("resonance") && n.contains ("shuffle") && n.contains ("max");
        }));
    const auto n = r.names();
    const auto count = [&n] (const char* name) { return std::count (n.begin(), n.end(), juce::String (name)); };
    EXPECT_EQ (count ("range"), 2);
    // The first range notice belongs to { 1, 6 } but reports 9, because the second change was
    // already in place when the call was delivered.
    EXPECT_EQ (r.calls[(size_t) n.indexOf ("range")].value, 9.0) << "queued calls read the current range";
    EXPECT_EQ (count ("resonance"), 1);
    EXPECT_EQ (count ("shuffle"), 1);

    for (const auto& c : r.calls)
        EXPECT_TRUE (c.onMessageThread) << c.name;
    s.removeListener (&r);
}
