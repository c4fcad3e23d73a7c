/*
 * Feeds raw MIDI messages through a processor's audio callback and checks which mapped control
 * reacts, and when. Some controls change inside the block; others put an action in a bounded ring
 * or a latest-value slot and take effect when the manager's timer callback runs. The fixture's
 * block and tick helpers stand for those two halves, so a test can look at the state between them.
 * Mappings have to be assigned before the block that carries their messages.
 */
#include "core/QLManager.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <functional>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    juce::uint8 cc (int channel = 1)
    {
        // Channels count from 1 while the low bits of the status byte count from 0, so channel 3
        // gives 0xb2.
        return juce::uint8 (0xb0 + channel - 1);
    }

    class MidiDispatchTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override { processor.prepareToPlay (48000.0, 512); }

        /** Runs one block carrying the messages, all at sample 0 onwards. */
        void block (const std::vector<Bytes>& messages)
        {
            juce::MidiBuffer midi;
            midi.ensureSize (8192);
            // Positions rise by one sample to keep the sending order, and wrap at 512 to stay
            // inside the block. With more than 512 messages, the wrapped ones would be sorted in
            // among the earlier ones.
            for (size_t i = 0; i < messages.size(); ++i)
                midi.addEvent (messages[i].data(), int (messages[i].size()), int (i % 512));
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        // The last argument selects the kind: true for a controller number, false for a note
        // number.
        void mapCC (int index, int number) { mappings.assignControllerNumber (index, number, true); }
        void mapNote (int index, int number) { mappings.assignControllerNumber (index, number, false); }
        void tick() { manager.timerCallback(); }

        qltest::BareProcessor processor;
        QLManager& manager = processor.getManager();
        QLMidiMappingsManager& mappings = manager.getMidiMappingsManager();
        QLSequencer& seq = manager.getSequencer();
        QLPlayhead& playhead = manager.getPlayhead();
        juce::AudioBuffer<float> buffer { 2, 512 };
    };

    /** Applies a real-time control without any timer tick. */
    TEST_F (MidiDispatchTest, RealtimeControlsMoveOnTheAudioThread)
    {
        struct Case
        {
            const char* name;
            int index;
            bool note;
            std::vector<Bytes> messages;
            std::function<double (QLProcessor&)> read;
            double expected;
        };

        const auto bypass = [] (QLProcessor& p) { return double (p.getManager().getSequencer().isBypassed()); };
        const auto playing = [] (QLProcessor& p) { return double (p.getManager().getPlayhead().isPlaying()); };
        const auto freeze = [] (QLProcessor& p) { return double (p.getManager().getSequencer().isFrozen()); };
        const auto bpm = [] (QLProcessor& p) { return p.getManager().getPlayhead().getBpm(); };
        const auto quant = [] (QLProcessor& p) { return double (p.getManager().getSequencer().getQuantization()); };
        const auto motion = [] (QLProcessor& p) { return double (p.getManager().getSequencer().getMotion()); };
        const auto wet = [] (QLProcessor& p) { return p.getManager().getSequencer().getDryWet(); };
        const auto reso = [] (QLProcessor& p) { return double (p.getManager().getSequencer().getFilterResonance()); };

        // Switches turn on from 64, so 63 is off. Notes differ by control: bypass inverts on
        // note-on and ignores note-off, while play and freeze follow the held key. A note-on with
        // velocity 0 counts as note-off, so the three-message row inverts twice and ends at 0.
        // Stepped values reach their top at 127 alone: quantization gives 10 at 126 and 11 at 127.
        const std::vector<Case> cases {
            { "bypass cc 63 is off", 0, false, { { cc(), 20, 64 }, { cc(), 20, 63 } }, bypass, 0.0 },
            { "bypass cc 64 is on", 0, false, { { cc(), 20, 64 } }, bypass, 1.0 },
            { "bypass note-on inverts", 0, true, { { 0x90, 60, 100 } }, bypass, 1.0 },
            { "bypass note-off keeps", 0, true, { { 0x90, 60, 100 }, { 0x80, 60, 0 } }, bypass, 1.0 },
            { "bypass second note-on inverts back",
              0,
              true,
              { { 0x90, 60, 1 }, { 0x90, 60, 0 }, { 0x90, 60, 1 } },
              bypass,
              0.0 },
            { "play note-on starts", 2, true, { { 0x90, 60, 100 } }, playing, 1.0 },
            { "play note-off stops", 2, true, { { 0x90, 60, 100 }, { 0x80, 60, 0 } }, playing, 0.0 },
            { "freeze held", 82, true, { { 0x90, 60, 100 } }, freeze, 1.0 },
            { "freeze released", 82, true, { { 0x90, 60, 100 }, { 0x90, 60, 0 } }, freeze, 0.0 },
            { "bpm at 0", 3, false, { { cc(), 20, 0 } }, bpm, 0.1 },
            { "bpm at 127", 3, false, { { cc(), 20, 127 } }, bpm, 999.0 },
            { "quantization at 126", 22, false, { { cc(), 20, 126 } }, quant, 10.0 },
            { "quantization at 127", 22, false, { { cc(), 20, 127 } }, quant, 11.0 },
            { "motion at 126", 23, false, { { cc(), 20, 126 } }, motion, 1.0 },
            { "motion at 127", 23, false, { { cc(), 20, 127 } }, motion, 2.0 },
            { "dry wet", 24, false, { { cc(), 20, 127 } }, wet, 1.0 },
            { "resonance", 31, false, { { cc(), 20, 127 } }, reso, 15.0 },
        };

        for (const auto& c : cases)
        {
            // Each row gets a new processor, so a bypass state or mapping from one row cannot leak
            // into the next.
            qltest::BareProcessor p;
            p.prepareToPlay (48000.0, 512);
            auto& m = p.getManager().getMidiMappingsManager();
            m.assignControllerNumber (c.index, c.note ? 60 : 20, ! c.note);

            juce::MidiBuffer midi;
            for (const auto& bytes : c.messages)
                midi.addEvent (bytes.data(), int (bytes.size()), 0);
            juce::AudioBuffer<float> b (2, 64);
            b.clear();
            p.processBlock (b, midi);

            EXPECT_NEAR (c.read (p), c.expected, 1.0e-9) << c.name;
            // An empty queue shows that the change was made in the block itself and is not waiting
            // for a tick.
            EXPECT_EQ (m.getNumQueuedActions(), 0) << c.name;
        }
    }

    TEST_F (MidiDispatchTest, ChannelFilterAndScanOrder)
    {
        mapCC (0, 20);
        // With channel 3 selected, the message on channel 4 is ignored. Channel 0 further down
        // lifts the filter, so channel 4 can then switch bypass off.
        mappings.setMidiInputChannel (3);
        block ({ { cc (4), 20, 127 } });
        EXPECT_FALSE (seq.isBypassed());
        block ({ { cc (3), 20, 127 } });
        EXPECT_TRUE (seq.isBypassed());

        mappings.setMidiInputChannel (0);
        block ({ { cc (4), 20, 0 } });
        EXPECT_FALSE (seq.isBypassed());

        // Undo comes before Transport_Bpm in the scan order: only the undo is taken.
        const auto bpmBefore = playhead.getBpm();
        // Both controls share number 21. The message goes to the first match alone, so the tempo
        // stays put and exactly one action is queued.
        mapCC (8, 21);
        mapCC (3, 21);
        block ({ { cc(), 21, 127 } });
        EXPECT_EQ (playhead.getBpm(), bpmBefore);
        EXPECT_EQ (mappings.getNumQueuedActions(), 1);

        // Other kinds and lengths are ignored.
        mapCC (3, 22);
        const auto bpm = playhead.getBpm();
        // Pitch bend, key pressure and a two-byte program change, each with 22 as its first data
        // byte: the number matches the mapping but the kind does not.
        block ({ { 0xe0, 22, 127 }, { 0xa0, 22, 127 }, { 0xc0, 22 } });
        EXPECT_EQ (playhead.getBpm(), bpm);
    }

    TEST_F (MidiDispatchTest, ArmedLearnSwallowsTheMessage)
    {
        mapCC (0, 20);
        // Controller 20 is already mapped to bypass, but while learning is armed the message goes
        // to the learn instead. The tick then ends the learning and leaves nothing queued to run.
        mappings.startMidiLearn (24);
        block ({ { cc(), 20, 127 } });
        EXPECT_FALSE (seq.isBypassed());
        EXPECT_EQ (mappings.getNumQueuedActions(), 0);
        tick();
        EXPECT_FALSE (mappings.isLearning());
        EXPECT_EQ (mappings.getNumQueuedActions(), 0);
    }

    TEST_F (MidiDispatchTest, FullRingDropsAndDrainRunsThirtyTwoATick)
    {
        mapCC (14, 30); // Infinity_Steps: a message-thread action
        std::vector<Bytes> messages;
        // Message i carries i % 128. The ring holds 256 actions, so the last 44 of the 300
        // messages are dropped.
        for (int i = 0; i < 300; ++i)
            messages.push_back ({ cc(), 30, juce::uint8 (i % 128) });

        const auto stepsBefore = seq.getInfinitySteps();
        block (messages);
        EXPECT_EQ (mappings.getNumQueuedActions(), QLMidiMappingsManager::maxQueuedActions);
        EXPECT_EQ (seq.getInfinitySteps(), stepsBefore); // untouched until the tick

        for (int taken = 32; taken <= 256; taken += 32)
        {
            tick();
            EXPECT_EQ (mappings.getNumQueuedActions(), 256 - taken);
            // The last action run in a tick decides the result. After the first tick that is
            // message 31: 1 + 15 * 31 / 127 is 4.66, cut to 4. The eighth tick ends at message 255
            // with value 127, giving 16; a ring that overwrote its oldest entries would end on
            // message 299 with value 43 instead.
            const int last = (taken - 1) % 128;
            EXPECT_EQ (int (seq.getInfinitySteps()), int (1.0 + 15.0 * last / 127.0)) << taken;
        }

        // The ring is usable again after wrapping.
        block ({ { cc(), 30, 127 } });
        EXPECT_EQ (mappings.getNumQueuedActions(), 1);
        tick();
        EXPECT_EQ (seq.getInfinitySteps(), 16);
    }

    TEST_F (MidiDispatchTest, MessageThreadActions)
    {
        mapCC (16, 40);
        mapCC (17, 41);
        mapCC (7, 42);
        mapCC (21, 43);
        mapCC (27, 44);

        block ({ { cc(), 40, 127 } });
        tick();
        EXPECT_EQ (seq.getRandomMode(), QLRandomMode::remix);
        block ({ { cc(), 41, 127 } });
        tick();
        EXPECT_EQ (seq.getRandomMode(), QLRandomMode::random);

        block ({ { cc(), 42, 127 } });
        tick();
        EXPECT_TRUE (manager.isLibraryShown());
        EXPECT_TRUE (manager.isLibrarySaveMode());

        block ({ { cc(), 43, 127 } });
        tick();
        EXPECT_EQ (seq.getNumSteps(), 64);

        // Transport stopped: no step is playing, the step value does nothing.
        const auto before = seq.getStep (true, 0).normalizedCutoff;
        // Sends the mirror of the current value so that an applied message would show: 0.25 leads
        // to 127 - 31 = 96. As 127 is odd, the mirrored number cannot equal the current one.
        block ({ { cc(), 44, juce::uint8 (127 - int (before * 127)) } });
        tick();
        EXPECT_EQ (seq.getStep (true, 0).normalizedCutoff, before);
    }

    TEST_F (MidiDispatchTest, GlobalRandomIsSkippedAfterTheClockRestarts)
    {
        const auto pattern = [this]
        {
            std::vector<double> values;
            for (int i = 0; i < seq.getNumSteps(); ++i)
                values.push_back (seq.getStep (true, i).normalizedCutoff);
            return values;
        };

        mapCC (15, 20);
        seq.reset();
        const auto cleared = pattern();

        block ({ { cc(), 20, 127 } });
        // Picks whichever of 3 and 4 is not current, so the value really changes between queueing
        // and tick. The action queued before the change is then taken from the ring without
        // altering the pattern; the second round has no such change in between and does alter it.
        seq.setQuantization (juce::uint8 (seq.getQuantization() == 3 ? 4 : 3));
        tick();
        EXPECT_EQ (pattern(), cleared);
        EXPECT_EQ (mappings.getNumQueuedActions(), 0);

        block ({ { cc(), 20, 127 } });
        tick();
        EXPECT_NE (pattern(), cleared);
    }

    TEST_F (MidiDispatchTest, UndoFromATriggerRunsOnce)
    {
        auto& undo = manager.getUndoHistory();
        for (const int steps : { 10, 20 })
        {
            // Separate transactions give two undo steps. One undo leads from 20 back to 10 and a
            // second would go past 10, so the final step count tells them apart.
            undo.beginTransaction();
            seq.setNumOfSteps (juce::uint8 (steps));
            undo.commitTransaction();
        }
        ASSERT_EQ (seq.getNumSteps(), 20);

        mapCC (8, 20);
        block ({ { cc(), 20, 127 }, { cc(), 20, 0 } });
        EXPECT_EQ (mappings.getNumQueuedActions(), 1);
        tick();
        EXPECT_EQ (seq.getNumSteps(), 10);
    }

    TEST_F (MidiDispatchTest, LatestValueSlots)
    {
        mapCC (13, 50);
        // Two values in one block share a slot: 127 replaces 10, and the ring count stays 0. The
        // tick then applies the later value as 1.0.
        block ({ { cc(), 50, 10 }, { cc(), 50, 127 } });
        EXPECT_EQ (mappings.getNumQueuedActions(), 0);
        tick();
        EXPECT_DOUBLE_EQ (seq.getComplexity(), 1.0);

        mapNote (18, 70);
        // In snake mode the note has no effect; in steps mode the same note holds the remix until
        // its note-off.
        seq.setSequencerMode (QLSequencer::Mode::snake);
        block ({ { 0x90, 70, 100 } });
        tick();
        EXPECT_FALSE (seq.isMomentaryRemixActive());
        seq.setSequencerMode (QLSequencer::Mode::steps);

        block ({ { 0x90, 70, 100 } });
        tick();
        EXPECT_TRUE (seq.isMomentaryRemixActive());
        block ({ { 0x80, 70, 0 } });
        tick();
        EXPECT_FALSE (seq.isMomentaryRemixActive());
    }

    TEST_F (MidiDispatchTest, FilterDepthAndPosition)
    {
        mapCC (84, 60);
        seq.setFilterFrequencyRange (20.0f, 20001.0f);
        block ({ { cc(), 60, 127 } });
        EXPECT_FLOAT_EQ (seq.getMinFilterFrequency(), 20.0f);
        EXPECT_FLOAT_EQ (seq.getMaxFilterFrequency(), 20001.0f);

        seq.setFilterFrequencyRange (100.0f, 1000.0f);
        // Depth 0 pulls both ends to their geometric mean, sqrt (100 * 1000), about 316.2. No tick
        // is run, so the change happens in the block.
        block ({ { cc(), 60, 0 } });
        EXPECT_NEAR (seq.getMinFilterFrequency(), std::sqrt (100.0 * 1000.0), 0.5);
        EXPECT_NEAR (seq.getMaxFilterFrequency(), std::sqrt (100.0 * 1000.0), 0.5);

        // Min frequency never passes the current maximum.
        seq.setFilterFrequencyRange (100.0f, 1000.0f);
        mapCC (28, 61);
        block ({ { cc(), 61, 127 } });
        EXPECT_FLOAT_EQ (seq.getMinFilterFrequency(), 1000.0f);
        EXPECT_FLOAT_EQ (seq.getMaxFilterFrequency(), 1000.0f);
    }

    TEST_F (MidiDispatchTest, AudioPathNeitherAllocatesNorLocks)
    {
        // The mix covers different routes: 0 and 3 act in the block, 14 and 8 go to the ring, and
        // 13 uses a latest-value slot.
        for (const auto& [index, number] :
             { std::pair { 0, 20 }, { 3, 21 }, { 14, 22 }, { 13, 23 }, { 84, 24 }, { 83, 25 }, { 8, 26 } })
            mapCC (index, number);

        std::vector<Bytes> messages;
        for (int i = 0; i < 400; ++i)
            messages.push_back ({ cc(), juce::uint8 (20 + i % 7), juce::uint8 (i % 128) });

        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        for (size_t i = 0; i < messages.size(); ++i)
            midi.addEvent (messages[i].data(), 3, int (i % 512));
        buffer.clear();
        // First-use work happens here, before the counter exists. No tick follows, so queued
        // actions pile up over the counted blocks rather than drain.
        processor.processBlock (buffer, midi); // warm up

        const qltest::RealtimeCounter counter;
        for (int i = 0; i < 3; ++i)
            processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }
} // namespace
