/*
 * Drives the processor's save and load calls as a host does and checks what survives: a full
 * state, damaged blocks, partial elements and out-of-range values. The helpers turn a processor,
 * an XML element or XML text into the binary block a host would store, and load feeds such a block
 * back, so that whole states can be compared byte for byte. Two tests also look at how a load
 * treats the undo history, open gestures and queued requests. The fixture gives each test its own
 * processor.
 */
#include "QLTestSupport.h"

#include "core/QLConstants.h"
#include "core/QLExposedParameter.h"
#include "core/QLProcessor.h"
#include "presets/QLLibraryManager.h"
#include "sequencer/QLSequencer.h"

#include <thread>

namespace
{
    juce::MemoryBlock stateOf (QLProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock wrap (const juce::XmlElement& e)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (e, block);
        return block;
    }

    // The parse result is dereferenced at once and is null for malformed text, so pass well-formed
    // XML only; broken input has to be built as raw bytes.
    juce::MemoryBlock wrap (const juce::String& xml)
    {
        return wrap (*juce::parseXML (xml));
    }

    void load (QLProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    class StateElementTest : public qltest::MessageThreadTest
    {
    protected:
        QLManager& manager() { return processor.getManager(); }
        QLSequencer& sequencer() { return manager().getSequencer(); }

        QLProcessor processor;
    };
} // namespace

TEST_F (StateElementTest, SavedStateRestoresIntoAFreshProcessorByteForByte)
{
    auto& s = sequencer();
    s.setSequencerMode (QLSequencer::Mode::binary);
    s.setNumOfSteps (32, false, true);
    s.generateRandomSequence();
    s.setFilterFrequencyRange (80.0f, 7000.0f);
    s.setDriveActive (true);
    manager().setEditorHeight (912, false);
    manager().setExtraPanel (2);
    manager().setToolTipsActive (false);
    // A load passes over a saved tempo when the state has sync on, so sync must be off for the
    // 133.37 below to come back.
    processor.getPlayhead().setSync (false);
    processor.getPlayhead().setBpm (133.37);

    // A full bank: every slot occupied, as large as a state gets.
    for (juce::uint8 slot = 0; slot < 16; ++slot)
    {
        // A new sequence for each slot makes the presets differ, so that a slot restored into the
        // wrong place would change the bytes.
        s.generateRandomSequence();
        manager().getLibraryManager().overwriteQuickPreset (slot);
    }

    const auto first = stateOf (processor);
    EXPECT_GT (first.getSize(), 200000u);

    QLProcessor fresh;
    load (fresh, first);
    EXPECT_EQ (stateOf (fresh), first);
    EXPECT_EQ (fresh.getManager().getEditorHeight(), 912);
    EXPECT_EQ (fresh.getManager().getExtraPanel(), 2);
    EXPECT_EQ (fresh.getPlayhead().getBpm(), 133.37);
    EXPECT_EQ (fresh.getManager().getLibraryManager().getQuickPresetStates()[15].occupied, true);
}

TEST_F (StateElementTest, ForeignTruncatedAndMalformedBlocksChangeNothing)
{
    // 0.3 differs from the default 1.0 and from the 0.9 in the bad inputs, so both a reset and a
    // partial load would show.
    sequencer().setFilterDryWet (0.3);
    const auto before = stateOf (processor);

    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);

    juce::MemoryBlock randomBytes (4096);
    juce::Random random (7);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    // Invalid UTF-8 inside an attribute, in the framework's envelope.
    const char text[] = "<a b=\"\xf8\x88\x80\x80\x80\xc0\"/>";
    juce::MemoryOutputStream envelope;
    envelope.writeInt (0x21324356);
    envelope.writeInt ((int) sizeof (text) - 1);
    envelope.write (text, sizeof (text) - 1);

    juce::MemoryOutputStream invalidState;
    const juce::String stateStart = "<quenlark.veltrace2_State pv=\"2.0.0\" editor-h=\"";
    // The root tag is right and just one byte is bad. The length field starts as 0 and is filled
    // in once the size is known.
    invalidState.writeInt (0x21324356);
    invalidState.writeInt (0);
    invalidState << stateStart;
    // 0xc3 opens a two-byte UTF-8 sequence, but the next byte is the closing quote, so the
    // sequence is broken.
    invalidState.writeByte ((char) 0xc3);
    invalidState << "\"><sequencer dryWet=\"0.9\"/></quenlark.veltrace2_State>";
    invalidState.writeByte (0);
    // The length is the second 32-bit word and counts the text alone, so the 8 header bytes and
    // the closing zero come off the total: 9.
    static_cast<juce::uint32*> (const_cast<void*> (invalidState.getData()))[1] =
        (juce::uint32) invalidState.getDataSize() - 9;

    // 27 is the exact length of the bare tag, which has no envelope before it. The first 8 bytes
    // of a real state hold the envelope's two integers and no text.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> inputs {
        { "foreign tag", wrap ("<otherPlugin><sequencer dryWet=\"0.9\"/></otherPlugin>") },
        { "truncated", truncated },
        { "random", randomBytes },
        { "bare xml", juce::MemoryBlock ("<quenlark.veltrace2_State/>", 27) },
        { "invalid utf-8", { envelope.getData(), envelope.getDataSize() } },
        { "invalid utf-8 state", { invalidState.getData(), invalidState.getDataSize() } },
        { "header only", juce::MemoryBlock (before.getData(), 8) },
    };

    for (const auto& [name, block] : inputs)
    {
        SCOPED_TRACE (name);
        load (processor, block);
        EXPECT_EQ (stateOf (processor), before);
    }

    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (stateOf (processor), before);
}

TEST_F (StateElementTest, AnElementWithOnlyTheVersionLoadsTheDefaults)
{
    // The layout, sync and dry/wet values are moved away from what a reset gives, so that a value
    // reset by the load can be told from one left alone.
    manager().setEditorHeight (900, false);
    manager().setExtraPanel (1);
    manager().setToolTipsActive (false);
    processor.getPlayhead().setSync (false);
    processor.getPlayhead().setBpm (99.0);
    sequencer().setFilterDryWet (0.2);

    load (processor, wrap (R"(<quenlark.veltrace2_State pv="2.0.0"/>)"));

    EXPECT_EQ (manager().getEditorHeight(), 800);
    EXPECT_EQ (manager().getExtraPanel(), 0);
    EXPECT_FALSE (manager().areToolTipsActive()); // unchanged when missing
    EXPECT_TRUE (processor.getPlayhead().isSync());
    EXPECT_EQ (processor.getPlayhead().getBpm(), 99.0);
    EXPECT_EQ (sequencer().getDryWet(), 0.2); // no "sequencer" child: the sequencer keeps its state

    // Now the child exists but has no attributes, so the sequencer falls back to 1.0. The
    // upper-case tag is accepted too, and the root needs no version.
    load (processor, wrap (R"(<quenlark.veltrace2_State><SEQUENCER/></quenlark.veltrace2_State>)"));
    EXPECT_EQ (sequencer().getDryWet(), 1.0);
}

TEST_F (StateElementTest, LayoutAndTransportValuesAreLimited)
{
    struct Case
    {
        const char* attributes;
        int height, panel;
        bool sync;
        double bpm;
    };

    // The cases share one processor, so the tempo carries over from row to row: it stays 120 until
    // 1000 is limited to 999, then -5 is refused, and 80 is passed over because sync is on. Height
    // and panel go back to 800 and 0 when their attribute is missing, which is why 640 does not
    // last.
    const Case cases[] {
        { R"(currentExtraPanel="7")", 800, 2, true, 120.0 }, { R"(currentExtraPanel="-2")", 800, 0, true, 120.0 },
        { R"(editor-h="0")", 800, 0, true, 120.0 },          { R"(editor-h="-40")", 800, 0, true, 120.0 },
        { R"(editor-h="640")", 640, 0, true, 120.0 },        { R"(isSync="0" bpm="1000")", 800, 0, false, 999.0 },
        { R"(isSync="0" bpm="-5")", 800, 0, false, 999.0 },  { R"(isSync="1" bpm="80")", 800, 0, true, 999.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        load (processor, wrap (juce::String ("<quenlark.veltrace2_State ") + c.attributes + "/>"));
        EXPECT_EQ (manager().getEditorHeight(), c.height);
        EXPECT_EQ (manager().getExtraPanel(), c.panel);
        EXPECT_EQ (processor.getPlayhead().isSync(), c.sync);
        EXPECT_EQ (processor.getPlayhead().getBpm(), c.bpm);
    }
}

TEST_F (StateElementTest, PresetModeCarriesOnlyTheSoundAndKeepsTheUndoHistory)
{
    juce::XmlElement preset ("ZUrevuvediRed");
    manager().saveStateToXml (&preset, true);

    EXPECT_FALSE (preset.hasAttribute ("editor-h"));
    EXPECT_FALSE (preset.hasAttribute ("bpm"));
    ASSERT_NE (preset.getChildByName ("midiMappings"), nullptr);
    EXPECT_EQ (preset.getChildByName ("midiMappings")->getNumChildElements(), 0);
    EXPECT_EQ (preset.getChildElement (0)->getTagName(), juce::String ("midiMappings"));
    EXPECT_EQ (preset.getChildElement (1)->getTagName(), juce::String ("sequencer"));

    auto& history = manager().getUndoHistory();
    history.beginTransaction();
    sequencer().setFilterDryWet (0.4);
    history.commitTransaction();

    // A preset load keeps the recorded edit, whereas the full load below clears the history.
    manager().loadStateFromXml (&preset, true);
    EXPECT_EQ (history.getNumEntries(), 1);

    load (processor, stateOf (processor));
    EXPECT_EQ (history.getNumEntries(), 0);
    history.undo();
    EXPECT_EQ (sequencer().getDryWet(), 1.0); // as the preset, saved before the edit, left it
}

TEST_F (StateElementTest, ALoadOnAHostThreadLeavesGesturesAndQueuedRequestsToTheTimer)
{
    const auto& parameters = processor.getParameters();
    QLExposedParameter* exposed = nullptr;

    for (auto* p : parameters)
        if ((exposed = dynamic_cast<QLExposedParameter*> (p)) != nullptr)
            break;

    auto& history = manager().getUndoHistory();
    history.beginTransaction();
    sequencer().setFilterDryWet (0.4);
    history.commitTransaction();

    ASSERT_NE (exposed, nullptr);
    exposed->setGestureOpen (true);
    exposed->beginChangeGesture();

    const auto state = stateOf (processor);

    std::thread (
        [&]
        {
            history.undo(); // queued: off the message thread
            load (processor, state);
        })
        .join();

    // The load clears the entries at once on its own thread, but the queued request and the open
    // gesture stay as they are until the timer callback, which this test calls by hand.
    EXPECT_EQ (history.getNumEntries(), 0);
    EXPECT_EQ (history.getNumQueuedRequests(), 1);
    EXPECT_TRUE (exposed->isGestureOpen());

    manager().timerCallback();
    EXPECT_EQ (history.getNumQueuedRequests(), 0);
    EXPECT_EQ (sequencer().getDryWet(), 0.4); // the request from before the load was dropped, not run
    EXPECT_FALSE (exposed->isGestureOpen());
}
