#include "core/QLProcessor.h"
#include "core/QLExposedParameter.h"
#include "core/QLMidiMappingsManager.h"
#include "sequencer/QLSequencer.h"

#include "QLTestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
    using ProcessorTest = qltest::MessageThreadTest;

    struct Event
    {
        std::vector<juce::uint8> bytes;
        int position;
    };

    juce::MidiBuffer makeMidi (const std::vector<Event>& events)
    {
        juce::MidiBuffer midi;
        midi.ensureSize (events.size() * 8);
        for (const auto& e : events)
            midi.addEvent (e.bytes.data(), int (e.bytes.size()), e.position);
        return midi;
    }

    /** A processor whose output shows where a mapped control takes effect: the transport stands still,
        the effect slot is off and runs before the filter, and the filter is mixed half wet, so that a
        dry/wet change alters the output from the sample at which it is applied. */
    class DryWetProbe
    {
    public:
        static constexpr int dryWetIndex = 24;
        static constexpr double initialDryWet = 0.5;

        /** Maps the note (isCC false) or controller to the dry/wet control; a negative number maps nothing. */
        DryWetProbe (int blockSize, int number, bool isCC)
        {
            auto& ph = processor.getPlayhead();
            ph.setSync (false);
            ph.setPlaying (false);

            auto& seq = processor.getManager().getSequencer();
            seq.setSequencerMode (QLSequencer::Mode::steps);
            seq.setBypass (false);
            seq.setFreeze (false);
            seq.setDriveActive (false);
            seq.setEffectLoaded (0, false);
            seq.setSignalChainOrder (2);
            seq.setStereoSequencerActive (false);
            seq.setFilterType (0);
            seq.setFilterFrequencyRange (200.0f, 400.0f);
            seq.setSmooth (0.0);
            seq.setFilterDryWet (initialDryWet);

            auto& mappings = processor.getManager().getMidiMappingsManager();
            mappings.resetMappingsList();
            if (number >= 0)
                mappings.assignControllerNumber (dryWetIndex, number, isCC);

            processor.prepareToPlay (48000.0, blockSize);

            // Settles every ramp and fills the slot's delay line, so each output sample depends on the
            // dry/wet value in force at that sample.
            render ({}, blockSize);
        }

        /** One block of noise carrying the events. */
        juce::AudioBuffer<float> render (const std::vector<Event>& events, int numSamples)
        {
            juce::AudioBuffer<float> buffer (2, numSamples);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (ch, i, rng.nextFloat() - 0.5f);

            auto midi = makeMidi (events);
            processor.processBlock (buffer, midi);
            return buffer;
        }

        double getDryWet() { return processor.getManager().getSequencer().getDryWet(); }

        QLProcessor processor;

    private:
        juce::Random rng { 7 };
    };

    /** The first sample at which the outputs differ; -1 when they are the same. */
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int ch = 0; ch < a.getNumChannels(); ++ch)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return i;
        return -1;
    }

    /** Where a message mapped to the dry/wet control took effect in a block carrying the events, and the
        dry/wet value after the block. A reference without the mapping receives the same events, so both
        blocks are split alike and differ only by the mapped action. */
    struct ActionSeen
    {
        int position;
        double dryWet;
    };

    ActionSeen mappedAction (const std::vector<Event>& events, int numSamples, int number, bool isCC)
    {
        DryWetProbe reference (numSamples, -1, false);
        DryWetProbe mapped (numSamples, number, isCC);
        const auto expected = reference.render (events, numSamples);
        const auto output = mapped.render (events, numSamples);
        EXPECT_EQ (reference.getDryWet(), DryWetProbe::initialDryWet);
        return { firstDifference (expected, output), mapped.getDryWet() };
    }

} // namespace

TEST_F (ProcessorTest, IdentityAndPrograms)
{
    QLProcessor p;
    EXPECT_EQ (p.getName(), "Veltrace 2");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (1), "");
    EXPECT_TRUE (std::isinf (p.getTailLengthSeconds()));
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST_F (ProcessorTest, BusLayouts)
{
    QLProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::mono(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (ProcessorTest, BlocksSplitOnlyAtAcceptedThreeByteMessages)
{
    // Each expectation maps one message to the dry/wet control: the audio before an accepted message is
    // processed with the old value and the audio from its position on with the new one (1 for a note-on
    // or controller 127, 0 for a note-off); a skipped message acts nowhere.
    using B = std::vector<juce::uint8>;
    struct Mapped
    {
        int number;
        bool isCC;
        int position; // -1: never acts
        double dryWet;
    };
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        std::vector<Mapped> expected;
    };

    const Case cases[] = {
        { "no midi", {}, { { 60, false, -1, 0.5 } } },
        { "note ons at 0, 100, 100",
          { { B { 0x90, 60, 100 }, 0 }, { B { 0x91, 61, 100 }, 100 }, { B { 0x92, 62, 100 }, 100 } },
          { { 60, false, 0, 1.0 }, { 61, false, 100, 1.0 }, { 62, false, 100, 1.0 } } },
        { "note off and controller",
          { { B { 0x80, 1, 0 }, 5 }, { B { 0xb3, 7, 127 }, 6 } },
          { { 1, false, 5, 0.0 }, { 7, true, 6, 1.0 } } },
        { "two-byte, sysex, aftertouch and pitch bend are skipped",
          { { B { 0xc0, 5 }, 10 },
            { B { 0xd0, 5 }, 11 },
            { B { 0xf0, 1, 2, 3, 0xf7 }, 12 },
            { B { 0xa0, 60, 10 }, 13 },
            { B { 0xe0, 0, 64 }, 14 } },
          { { 5, true, -1, 0.5 },
            { 5, false, -1, 0.5 },
            { 1, true, -1, 0.5 },
            { 60, false, -1, 0.5 },
            { 0, true, -1, 0.5 } } },
        { "data byte of 128 or more is skipped",
          { { B { 0x90, 128, 1 }, 1 }, { B { 0x90, 1, 200 }, 2 } },
          { { 1, false, -1, 0.5 } } },
        { "position at or past the block end is skipped",
          { { B { 0x90, 1, 1 }, 512 }, { B { 0x90, 1, 1 }, 600 } },
          { { 1, false, -1, 0.5 } } },
    };

    for (const auto& c : cases)
    {
        for (const auto& m : c.expected)
        {
            SCOPED_TRACE (juce::String (c.name) + ", mapped " + (m.isCC ? "controller " : "note ")
                          + juce::String (m.number));
            const auto seen = mappedAction (c.events, 512, m.number, m.isCC);
            EXPECT_EQ (seen.position, m.position);
            EXPECT_EQ (seen.dryWet, m.dryWet);
        }
    }
}

TEST_F (ProcessorTest, PiecesEndAtTheAcceptedMessages)
{
    // Not synced: the playhead runs on by each piece, so at each accepted message it stands at the block
    // start plus the audio processed before that message. A note mapped to the quantization moves it from
    // 1/16 to 1/64 there, which rescales the running position to a quarter of what it is at that moment.
    struct Case
    {
        int note; // the one message mapped; -1 for none
        int position;
        juce::int64 playheadAtMessage;
    };
    const Case cases[] = { { -1, 0, 0 }, { 60, 0, 1000 }, { 61, 100, 1100 }, { 62, 100, 1100 }, { 63, 300, 1300 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        QLProcessor p;
        auto& ph = p.getPlayhead();
        ph.setSync (false);
        ph.setPlaying (false);
        auto& seq = p.getManager().getSequencer();
        seq.setQuantization (7);
        auto& mappings = p.getManager().getMidiMappingsManager();
        mappings.resetMappingsList();
        if (c.note >= 0)
            mappings.assignControllerNumber (22, c.note, false);
        p.prepareToPlay (48000.0, 512);
        ph.samplePosition = 1000;

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        auto midi = makeMidi ({ { { 0x90, 60, 100 }, 0 },
                                { { 0xe0, 0, 64 }, 50 },
                                { { 0x90, 61, 100 }, 100 },
                                { { 0x90, 62, 100 }, 100 },
                                { { 0x90, 63, 100 }, 300 } });
        p.processBlock (buffer, midi);

        const auto expectedEnd = c.note < 0 ? juce::int64 (1512) : c.playheadAtMessage / 4 + (512 - c.position);
        EXPECT_EQ (ph.samplePosition, expectedEnd);
        EXPECT_EQ (seq.getQuantization(), c.note < 0 ? 7 : 11);
    }
}

TEST_F (ProcessorTest, AtMost4096EventsAreExamined)
{
    // Controller 1 drives the dry/wet control: its last value shows the last event examined.
    {
        std::vector<Event> events;
        for (int i = 0; i < 5000; ++i)
            events.push_back ({ { 0xb0, 1, juce::uint8 (i % 128) }, i });

        DryWetProbe probe (8192, 1, true);
        probe.render (events, 8192);
        EXPECT_EQ (probe.getDryWet(), double ((QLProcessor::maxMidiEventsPerBlock - 1) % 128) / 127.0)
            << "the 4096th event is the last one applied";
        EXPECT_EQ (probe.processor.getPlayhead().samplePosition, 2 * 8192) << "the whole block is processed";
    }

    // Skipped events count towards the limit too.
    struct Case
    {
        int skippedBefore;
        bool applied;
    };
    for (const auto c :
         { Case { QLProcessor::maxMidiEventsPerBlock - 1, true }, Case { QLProcessor::maxMidiEventsPerBlock, false } })
    {
        SCOPED_TRACE (c.skippedBefore);
        std::vector<Event> events;
        for (int i = 0; i < c.skippedBefore; ++i)
            events.push_back ({ { 0xe0, 1, 1 }, 0 });
        events.push_back ({ { 0x90, 1, 1 }, 1 });

        const auto seen = mappedAction (events, 8192, 1, false);
        EXPECT_EQ (seen.position, c.applied ? 1 : -1);
        EXPECT_EQ (seen.dryWet, c.applied ? 1.0 : DryWetProbe::initialDryWet);
    }
}

TEST_F (ProcessorTest, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    QLProcessor p;
    p.prepareToPlay (44100.0, 1024);
    qltest::FakePlayHead host;
    host.info.setIsPlaying (true);
    host.info.setBpm (128.0);
    host.info.setPpqPosition (4.0);
    host.info.setTimeInSamples (88200);
    p.setPlayHead (&host);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (int i = 0; i < 200; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i * 5);
    buffer.clear();
    p.processBlock (buffer, midi); // warm up

    {
        const qltest::RealtimeCounter counter;
        for (int i = 0; i < 10; ++i)
            p.processBlock (buffer, midi);
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }
    p.setPlayHead (nullptr);
}

TEST_F (ProcessorTest, ProcessBlockDepthCountsTheAudioCallOnly)
{
    EXPECT_EQ (processBlockDepth, 0);
    EXPECT_TRUE (QLProcessor::isMessageThreadOutsideAudio());
    ++processBlockDepth;
    EXPECT_FALSE (QLProcessor::isMessageThreadOutsideAudio());
    --processBlockDepth;

    // Hosts call parameter setters on their audio thread: the test itself takes no lock there.
    const QLProcessor processor;
    bool offThread = true;
    int locks = -1;
    std::thread (
        [&]
        {
            const qltest::RealtimeCounter counter;
            offThread = QLProcessor::isMessageThreadOutsideAudio();
            locks = counter.locks();
        })
        .join();
    EXPECT_FALSE (offThread);
    EXPECT_EQ (locks, 0);
    EXPECT_TRUE (QLProcessor::isMessageThreadOutsideAudio());
}

TEST_F (ProcessorTest, StateRoundTripAndForeignStates)
{
    QLProcessor p;
    juce::MemoryBlock state;
    p.getStateInformation (state);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), int (state.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "quenlark.veltrace2_State");
    EXPECT_EQ (xml->getStringAttribute ("pv"), "2.0.0");

    // Foreign tags, random bytes and truncated blocks change nothing and crash nothing.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), foreign);
    p.setStateInformation (foreign.getData(), int (foreign.getSize()));
    p.setStateInformation (state.getData(), int (state.getSize()) / 2);
    juce::Random rng (42);
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock junk (size_t (rng.nextInt (200) + 1));
        rng.fillBitsRandomly (junk.getData(), junk.getSize());
        p.setStateInformation (junk.getData(), int (junk.getSize()));
    }
    p.setStateInformation (nullptr, 0);

    juce::MemoryBlock again;
    p.getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST_F (ProcessorTest, AnInstanceBuiltOnAHostThreadTellsTheHostOfNoEdits)
{
    // Hosts build instances on threads of their own. The start-up sound is there for the host to read, not
    // an edit to report: a notice would reach the host from the message thread while it sets the instance up.
    std::unique_ptr<QLProcessor> p;
    std::atomic<bool> built { false };
    std::thread builder (
        [&]
        {
            p = std::make_unique<QLProcessor>();
            built = true;
        });
    const auto done = qltest::pumpUntil ([&] { return built.load(); }, 20000);
    builder.join();
    ASSERT_TRUE (done);

    struct Host : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

        int edits = 0, gestures = 0;
    } host;

    p->addListener (&host);

    for (auto* parameter : p->getParameters())
        EXPECT_FALSE (dynamic_cast<QLExposedParameter&> (*parameter).isNotifyPending()) << parameter->getName (100);

    p->getManager().timerCallback();
    qltest::pumpMessages (50);
    EXPECT_EQ (host.edits, 0);
    EXPECT_EQ (host.gestures, 0);

    // The parameters show the start-up sound all the same.
    const auto& s = p->getManager().getSequencer();
    EXPECT_FLOAT_EQ (s.getHostParameter (QLSequencer::HostParameter::smooth)->getValue(), (float) s.getSmooth());
    EXPECT_FLOAT_EQ (s.getHostParameter (QLSequencer::HostParameter::smooth)->getValue(), 0.3f);

    p->removeListener (&host);
}
