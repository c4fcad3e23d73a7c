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

    /** Runs one block with the given events and returns (bytes0, position) of every matched message. */
    std::vector<std::pair<int, int>> matchedMessages (QLProcessor& p, const std::vector<Event>& events, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent (e.bytes.data(), int (e.bytes.size()), e.position);

        auto& mappings = p.getManager().getMidiMappingsManager();
        mappings.clearReceived();
        p.processBlock (buffer, midi);

        std::vector<std::pair<int, int>> result;
        for (int i = 0; i < mappings.getNumReceived(); ++i)
            result.emplace_back (mappings.getReceived (i).bytes[0], mappings.getReceived (i).samplePosition);
        return result;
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
    QLProcessor p;
    p.prepareToPlay (48000.0, 512);

    using B = std::vector<juce::uint8>;
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        std::vector<std::pair<int, int>> matched;
    };

    const Case cases[] = {
        { "no midi", {}, {} },
        { "note ons at 0, 100, 100",
          { { B { 0x90, 60, 100 }, 0 }, { B { 0x91, 61, 100 }, 100 }, { B { 0x92, 62, 100 }, 100 } },
          { { 0x90, 0 }, { 0x91, 100 }, { 0x92, 100 } } },
        { "note off and controller",
          { { B { 0x80, 1, 0 }, 5 }, { B { 0xb3, 7, 127 }, 6 } },
          { { 0x80, 5 }, { 0xb3, 6 } } },
        { "two-byte, sysex, aftertouch and pitch bend are skipped",
          { { B { 0xc0, 5 }, 10 },
            { B { 0xd0, 5 }, 11 },
            { B { 0xf0, 1, 2, 3, 0xf7 }, 12 },
            { B { 0xa0, 60, 10 }, 13 },
            { B { 0xe0, 0, 64 }, 14 } },
          {} },
        { "data byte of 128 or more is skipped", { { B { 0x90, 128, 1 }, 1 }, { B { 0x90, 1, 200 }, 2 } }, {} },
        { "position at or past the block end is skipped",
          { { B { 0x90, 1, 1 }, 512 }, { B { 0x90, 1, 1 }, 600 } },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (matchedMessages (p, c.events, 512), c.matched);
    }
}

TEST_F (ProcessorTest, PiecesEndAtTheAcceptedMessages)
{
    QLProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto& ph = p.getPlayhead();
    ph.setSync (false);
    ph.samplePosition = 1000;

    // Not synced: the playhead runs on by each piece, so at each matched message it stands at the
    // block start plus the audio processed before that message.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    const juce::uint8 on[] = { 0x90, 60, 100 };
    const juce::uint8 bend[] = { 0xe0, 0, 64 };
    midi.addEvent (on, 3, 0);
    midi.addEvent (bend, 3, 50);
    midi.addEvent (on, 3, 100);
    midi.addEvent (on, 3, 100);
    midi.addEvent (on, 3, 300);

    auto& mappings = p.getManager().getMidiMappingsManager();
    mappings.clearReceived();
    p.processBlock (buffer, midi);

    ASSERT_EQ (mappings.getNumReceived(), 4);
    const juce::int64 expected[] = { 1000, 1100, 1100, 1300 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (mappings.getReceived (i).playheadPosition, expected[i]) << i;
    EXPECT_EQ (ph.samplePosition, 1512);
}

TEST_F (ProcessorTest, AtMost4096EventsAreExamined)
{
    QLProcessor p;
    p.prepareToPlay (48000.0, 8192);

    std::vector<Event> events;
    for (int i = 0; i < 5000; ++i)
        events.push_back ({ { 0xb0, 1, juce::uint8 (i % 128) }, i });

    EXPECT_EQ (int (matchedMessages (p, events, 8192).size()), QLProcessor::maxMidiEventsPerBlock);

    // Skipped events count towards the limit too.
    events.clear();
    for (int i = 0; i < 4096; ++i)
        events.push_back ({ { 0xe0, 1, 1 }, 0 });
    events.push_back ({ { 0x90, 1, 1 }, 1 });
    EXPECT_TRUE (matchedMessages (p, events, 8192).empty());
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
