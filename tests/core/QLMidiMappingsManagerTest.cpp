/*
 * Drives a processor's MIDI mappings manager from the message side and the audio side and checks
 * that both hold the same mappings. A typical test edits, learns or loads, calls
 * acquireRealtimeTable to pick up the published table, feeds raw bytes to processMidiMessage and
 * lets handleQueuedActions turn a capture into a stored mapping. That order matters: a captured
 * number does not show in getMapping until the queued action has run. Many table-driven tests
 * build a new QLProcessor per case so that no mapping, learn or popup question carries over, while
 * others share the fixture's processor and Recorder. The last tests run two threads against one
 * manager to look for torn tables and deadlocks.
 */
#include "core/QLMidiMappingsManager.h"
#include "core/QLProcessor.h"

#include "QLTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
    using Manager = QLMidiMappingsManager;

    // Turns callbacks into text in the order they arrive, so one StringArray comparison checks
    // which callbacks came, how many and in what order. A load that changes the channel to 16
    // should give "channel 16" followed by "mappings".
    struct Recorder : Manager::Listener
    {
        void midiInputChannelChanged (int channel) override { log.add ("channel " + juce::String (channel)); }
        void mappingsChanged() override { log.add ("mappings"); }
        juce::StringArray log;
    };

    class MidiMappingsTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override { mappings.addListener (&recorder); }
        void TearDown() override
        {
            // The manager holds a pointer to recorder, and recorder is destroyed before processor
            // because members die in reverse order of declaration. Removing it here keeps the
            // manager from calling a dead listener while it shuts down.
            mappings.removeListener (&recorder);
            qltest::MessageThreadTest::TearDown();
        }

        /** Hands one message to the audio side, as processBlock does. */
        void send (std::vector<juce::uint8> bytes)
        {
            // Edits made since the last call become visible to the audio side here, so the message
            // is judged against the current table and channel. The metadata only points at the
            // bytes, which live until this function returns.
            mappings.acquireRealtimeTable();
            mappings.processMidiMessage (juce::MidiMessageMetadata (bytes.data(), int (bytes.size()), 0));
        }

        /** The overwrite questions posted so far. */
        std::vector<QLPopupController::Message> overwriteQuestions()
        {
            // Returns copies, so a test can go on to change or destroy the manager and still
            // invoke a question's callback afterwards.
            std::vector<QLPopupController::Message> result;
            for (auto& m : processor.getManager().getPopupController().getMessages())
                if (m.type == QLPopupType::controllerMapped)
                    result.push_back (m);
            return result;
        }

        /** (ccMode, cc, note) of an entry. */
        std::tuple<bool, int, int> entry (int index) const
        {
            // Leaves out controlIndex and controlId, so that one tuple comparison covers exactly
            // the parts an edit can change. An unassigned entry in controller mode reads (true,
            // 255, 255).
            const auto m = mappings.getMapping (index);
            return { m.ccMode, m.cc, m.note };
        }

        // The declaration order is needed: mappings is a reference into processor, so processor
        // has to be constructed first.
        QLProcessor processor;
        Manager& mappings = processor.getManager().getMidiMappingsManager();
        Recorder recorder;
    };

    // Gives a null pointer when the text is not well-formed XML, which is why LoaderCases asserts
    // on the result before loading it.
    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        return juce::parseXML (juce::String (text));
    }

    // Drops the XML header and line breaks so that the saved form can be compared with one literal
    // string, including attribute order and which attributes are absent.
    juce::String singleLine (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    /** Aborts the test program when a section does not finish in time: a deadlock cannot be failed
        gracefully because the stuck threads can never be joined. */
    class Watchdog
    {
    public:
        // The thread starts inside the constructor and sleeps until the section ends or the limit
        // passes. Create it before the code that may hang and let it go out of scope once that
        // code has finished.
        explicit Watchdog (std::chrono::seconds limit)
            : thread (
                [this, limit]
                {
                    std::unique_lock<std::mutex> l (mutex);
                    // The predicate form also copes with a section that ends before this thread
                    // starts waiting: finished is then already true and the wait returns at once.
                    // It also keeps a spurious wake-up from counting as the end of the section.
                    if (! done.wait_for (l, limit, [this] { return finished; }))
                    {
                        std::fprintf (stderr, "deadlock: section did not finish\n");
                        std::abort();
                    }
                })
        {
        }

        ~Watchdog()
        {
            {
                // The inner scope releases the mutex before the join. The waiting thread must lock
                // it again to leave wait_for, so joining with the mutex held would hang for good.
                const std::lock_guard<std::mutex> l (mutex);
                finished = true;
            }
            done.notify_all();
            thread.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        // Must stay the last member. Its thread uses mutex, done and finished as soon as it
        // starts, and members are constructed in declaration order.
        std::thread thread;
    };
} // namespace

//==============================================================================
TEST_F (MidiMappingsTest, TableHoldsTheEightyFiveControlsUnassigned)
{
    // The position of each name is its control index, and the other tests use these numbers
    // directly: 0 is Bypass, 13 Complexity, 24 Dry_Wet and 82 Freeze. Inserting or moving a name
    // shifts all the later ones. The last two names contain spaces instead of underscores, and
    // names are matched exactly on load.
    const char* expected[Manager::numMappings] = { "Bypass",
                                                   "Transport_Sync",
                                                   "Transport_Play",
                                                   "Transport_Bpm",
                                                   "Decrement_Preset",
                                                   "Increment_Preset",
                                                   "Reset_Sequencer",
                                                   "Save",
                                                   "Undo",
                                                   "Redo",
                                                   "Stereo_Sequencers",
                                                   "Lock_Steps_Active",
                                                   "Reset_Lock_Steps",
                                                   "Complexity",
                                                   "Infinity_Steps",
                                                   "Global_Random",
                                                   "Random_Mode",
                                                   "Remix_Mode",
                                                   "Instant",
                                                   "Infinity_Active",
                                                   "Flow_Mode",
                                                   "Sequence_Length",
                                                   "Sequence_Quantization",
                                                   "Motion",
                                                   "Dry_Wet",
                                                   "Move_Sequence_To_Right",
                                                   "Move_Sequence_To_Left",
                                                   "StepSliderPosition_Filter_Frequency",
                                                   "Min_Frequency_Filter",
                                                   "Max_Frequency_Filter",
                                                   "Filter_Type",
                                                   "Resonance",
                                                   "Drive1_State",
                                                   "Drive1_Value",
                                                   "Drive1_Wet",
                                                   "Drive1_PrePost",
                                                   "Drive1_Stereo",
                                                   "Drive1_Link",
                                                   "Drive2_State",
                                                   "Drive2_Value",
                                                   "Drive2_Wet",
                                                   "Drive2_PrePost",
                                                   "Drive2_Stereo",
                                                   "Drive2_Link",
                                                   "Clear_All_Quick_Presets",
                                                   "Quick_Preset_1",
                                                   "Quick_Preset_2",
                                                   "Quick_Preset_3",
                                                   "Quick_Preset_4",
                                                   "Quick_Preset_5",
                                                   "Quick_Preset_6",
                                                   "Quick_Preset_7",
                                                   "Quick_Preset_8",
                                                   "Quick_Preset_9",
                                                   "Quick_Preset_10",
                                                   "Quick_Preset_11",
                                                   "Quick_Preset_12",
                                                   "Quick_Preset_13",
                                                   "Quick_Preset_14",
                                                   "Quick_Preset_15",
                                                   "Quick_Preset_16",
                                                   "Shuffle",
                                                   "Smoother",
                                                   "Dis_Enabled",
                                                   "Dis_Grow_Enabled",
                                                   "Dis_Grow_Steps",
                                                   "Sequence_Start",
                                                   "Sequence_End",
                                                   "Effect1_Comb_Center",
                                                   "Effect1_Comb_Feedback",
                                                   "Effect1_Ring_Frequency",
                                                   "Effect1_Ring_Shape",
                                                   "Effect2_Comb_Center",
                                                   "Effect2_Comb_Feedback",
                                                   "Effect2_Ring_Frequency",
                                                   "Effect2_Ring_Shape",
                                                   "Effect1_Density_High_Pass",
                                                   "Effect1_Drive_Tone",
                                                   "Effect1_Crush_Depth",
                                                   "Effect2_Density_High_Pass",
                                                   "Effect2_Drive_Tone",
                                                   "Effect2_Crush_Depth",
                                                   "Freeze",
                                                   "Filter Position",
                                                   "Filter Depth" };
    // These are the positions of the Drive2 controls (38 to 43) and the Effect2 controls (72 to 75
    // and 79 to 81). They exist in the table and can be edited, but learning, saving, loading and
    // conflict checks leave them out.
    const std::set<int> notMappable { 38, 39, 40, 41, 42, 43, 72, 73, 74, 75, 79, 80, 81 };

    for (int i = 0; i < Manager::numMappings; ++i)
    {
        const auto m = mappings.getMapping (i);
        EXPECT_EQ (m.controlIndex, i);
        EXPECT_EQ (m.controlId, juce::String (expected[i])) << i;
        EXPECT_EQ (entry (i), std::make_tuple (true, 255, 255)) << i;
        EXPECT_EQ (Manager::isMappable (i), notMappable.count (i) == 0) << i;
        // Read without a call to acquireRealtimeTable, so a new manager has to start with a filled
        // table. A zero word would not mean unassigned: it stands for note mode with controller 0
        // and note 0. Unassigned is 0x1ffff, which is mode bit 16 set and both number bytes 255.
        EXPECT_EQ (mappings.getAudioSideTable().words[size_t (i)], 0x1ffffu) << i;
    }

    EXPECT_EQ (mappings.getMidiInputChannel(), 0);
    EXPECT_FALSE (mappings.isLearning());
    // 85 is the first index past the table. Lookups outside it return an entry with controlIndex
    // -1, so a caller can tell it from a real but unassigned entry.
    EXPECT_EQ (mappings.getMapping (85).controlIndex, -1);
    EXPECT_EQ (mappings.getMapping (-1).controlIndex, -1);
    EXPECT_FALSE (Manager::isMappable (-1));
    EXPECT_FALSE (Manager::isMappable (85));
    EXPECT_TRUE (Manager::getControlId (85).isEmpty());
}

// Underscores become spaces, and the Ring pair of either effect is shown under another name:
// "Ring_Frequency" as "Lo-Fi Rate" and "Ring_Shape" as "Lo-Fi Tone". Names with spaces, and the
// empty name, pass through unchanged.
TEST (MidiMappingsNames, DisplayNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Dry_Wet", "Dry Wet" },
        { "Filter Depth", "Filter Depth" },
        { "StepSliderPosition_Filter_Frequency", "StepSliderPosition Filter Frequency" },
        { "Effect1_Ring_Frequency", "Effect1 Lo-Fi Rate" },
        { "Effect1_Ring_Shape", "Effect1 Lo-Fi Tone" },
        { "Effect2_Ring_Frequency", "Effect2 Lo-Fi Rate" },
        { "Effect2_Ring_Shape", "Effect2 Lo-Fi Tone" },
        { "Effect2_Comb_Center", "Effect2 Comb Center" },
        { "", "" },
    };

    for (const auto& [id, name] : cases)
        EXPECT_EQ (Manager::getControlDisplayName (id), juce::String (name)) << id;
}

// Checks the packing twice per case, once through packMapping on a loose entry and once through
// the setters and the published table, so the two routes cannot drift apart.
TEST_F (MidiMappingsTest, PackedWordsOfTheAudioSideTable)
{
    struct Case
    {
        int cc, note;
        bool ccMode;
        uint32_t word;
    };
    // The controller sits in bits 0 to 7, the note in bits 8 to 15 and the mode in bit 16.
    // Controller 64 with no note in controller mode gives 0x10000 + 0xff00 + 0x40 = 0x1ff40. A
    // number outside 0 to 127 is packed as 255, so 300 with note 60 in note mode gives 0x3cff.
    // Masking alone would be wrong for the last case: 0x10005 would come out as note 5.
    const Case
        cases[] = {
            { 64, 255, true, 0x1ff40 },    { 300, 60, false, 0x3cff }, { -1, 127, true, 0x17fff },
            { 0, 0, false, 0x0 },          { 128, -5, true, 0x1ffff }, { 127, 128, false, 0xff7f },
            { 5, 0x10005, true, 0x1ff05 }, // a note far outside 0..127 must not leak into other bits
        };

    for (const auto& c : cases)
    {
        QLMidiMapping m;
        m.cc = c.cc;
        m.note = c.note;
        m.ccMode = c.ccMode;
        EXPECT_EQ (Manager::packMapping (m), c.word) << c.cc << " " << c.note;

        // The same entry is reused for all cases, so each case sets all three parts and nothing
        // from the one before remains.
        mappings.setControllerCC (7, c.cc);
        mappings.setControllerNote (7, c.note);
        mappings.setCCModeActiveWithIndex (7, c.ccMode);
        mappings.acquireRealtimeTable();
        EXPECT_EQ (mappings.getAudioSideTable().words[7], c.word) << c.cc << " " << c.note;
    }

    // The channel is published along with the words, so it too needs an acquire before the audio
    // side sees it.
    mappings.setMidiInputChannel (9);
    mappings.acquireRealtimeTable();
    EXPECT_EQ (mappings.getAudioSideTable().channel, 9);
}

TEST_F (MidiMappingsTest, EditsStoreClampAndNotifyOnlyOnChange)
{
    // edit runs on a new manager, expected is the entry at index afterwards, and log lists the
    // exact callbacks. An empty log means the edit must stay silent.
    struct Case
    {
        const char* name;
        std::function<void (Manager&)> edit;
        int index;
        std::tuple<bool, int, int> expected;
        juce::StringArray log;
    };

    // The plain setters notify only when the value differs from the stored one, so setting
    // controller 255 on a new entry is silent. Clearing notifies even when nothing was assigned. A
    // non-mappable control such as 40 still takes an assignment through a direct edit.
    const Case cases[] = {
        { "cc stored unclamped",
          [] (Manager& m) { m.setControllerCC (3, 300); },
          3,
          { true, 300, 255 },
          { "mappings" } },
        { "same cc again", [] (Manager& m) { m.setControllerCC (3, 255); }, 3, { true, 255, 255 }, {} },
        { "note", [] (Manager& m) { m.setControllerNote (4, 61); }, 4, { true, 255, 61 }, { "mappings" } },
        { "mode", [] (Manager& m) { m.setCCModeActiveWithIndex (4, false); }, 4, { false, 255, 255 }, { "mappings" } },
        { "same mode", [] (Manager& m) { m.setCCModeActiveWithIndex (4, true); }, 4, { true, 255, 255 }, {} },
        { "assign note keeps cc",
          [] (Manager& m)
          {
              // The assignment changes both the mode and the note but counts as one change, so the
              // two calls give two callbacks. Controller 12 stays stored, inactive, while the
              // entry is in note mode.
              m.setControllerCC (5, 12);
              m.assignControllerNumber (5, 60, false);
          },
          5,
          { false, 12, 60 },
          { "mappings", "mappings" } },
        { "assign non-mappable",
          [] (Manager& m) { m.assignControllerNumber (40, 9, true); },
          40,
          { true, 9, 255 },
          { "mappings" } },
        { "clear notifies when nothing assigned",
          [] (Manager& m) { m.clearMidiAssignment (6); },
          6,
          { true, 255, 255 },
          { "mappings" } },
        { "reset keeps modes",
          [] (Manager& m)
          {
              // Resetting clears the numbers but not the mode, so entry 8 ends in note mode with
              // both numbers 255.
              m.assignControllerNumber (8, 33, false);
              m.resetMappingsList();
          },
          8,
          { false, 255, 255 },
          { "mappings", "mappings" } },
        { "indices outside ignored",
          [] (Manager& m)
          {
              // Covers just below the table, just past its end and far away. Entry 0 is then
              // checked so that a bad index clamped to the first entry would show up.
              for (int i : { -1, 85, 1000 })
              {
                  m.setControllerCC (i, 1);
                  m.setControllerNote (i, 1);
                  m.setCCModeActiveWithIndex (i, false);
                  m.clearMidiAssignment (i);
                  m.assignControllerNumber (i, 1, true);
                  m.startMidiLearn (i);
              }
          },
          0,
          { true, 255, 255 },
          {} },
        { "channel -3", [] (Manager& m) { m.setMidiInputChannel (-3); }, 0, { true, 255, 255 }, {} },
        { "channel 40",
          [] (Manager& m)
          {
              // 40 is limited to 16, so the second call sets the value already stored and adds no
              // callback.
              m.setMidiInputChannel (40);
              m.setMidiInputChannel (16);
          },
          0,
          { true, 255, 255 },
          { "channel 16" } },
    };

    for (const auto& c : cases)
    {
        // A new processor puts the entries back to unassigned and the channel to 0, which the
        // expected values and the silent cases rely on.
        QLProcessor p;
        auto& m = p.getManager().getMidiMappingsManager();
        Recorder r;
        m.addListener (&r);
        c.edit (m);
        m.removeListener (&r);

        const auto e = m.getMapping (c.index);
        EXPECT_EQ (std::make_tuple (e.ccMode, e.cc, e.note), c.expected) << c.name;
        EXPECT_EQ (r.log, c.log) << c.name;

        // Every edit reached the audio side.
        m.acquireRealtimeTable();
        EXPECT_EQ (m.getAudioSideTable().words[size_t (juce::jlimit (0, 84, c.index))], Manager::packMapping (e))
            << c.name;
        EXPECT_EQ (m.getAudioSideTable().channel, m.getMidiInputChannel()) << c.name;
    }
}

//==============================================================================
TEST_F (MidiMappingsTest, SavesOnlyAssignedMappableEntriesInTheFixedForm)
{
    mappings.setControllerCC (0, 64);
    // The setter keeps 300 as given and the saved text repeats it; only packing for the audio side
    // limits the range.
    mappings.setControllerCC (13, 300);
    // Freeze ends in note mode with both numbers set: the assignment stores note 36 and the next
    // call adds controller 20 without touching the mode. Both numbers are saved, not just the one
    // in use.
    mappings.assignControllerNumber (82, 36, false);
    mappings.setControllerCC (82, 20);
    mappings.assignControllerNumber (38, 5, true); // second drive slot: never stored
    mappings.setCCModeActiveWithIndex (9, false);  // mode alone is not an assignment
    mappings.setMidiInputChannel (3);

    juce::XmlElement parent ("midiMappings");
    mappings.saveToXml (&parent, false);
    // A number that is 255 is left out, so Bypass has no note attribute. Entries without a number
    // are skipped, which is why the one at index 9 is missing even though its mode was changed.
    EXPECT_EQ (singleLine (parent), "<midiMappings midiInputChannel=\"3\"><MidiMappings version=\"1\">"
                                    "<Mapping name=\"Bypass\" cId=\"0\" cc=\"64\" ccMode=\"1\"/>"
                                    "<Mapping name=\"Complexity\" cId=\"13\" cc=\"300\" ccMode=\"1\"/>"
                                    "<Mapping name=\"Freeze\" cId=\"82\" cc=\"20\" note=\"36\" ccMode=\"0\"/>"
                                    "</MidiMappings></midiMappings>");

    // With the preset flag set, the parent must stay without attributes and children. Mappings and
    // channel belong to the saved state and not to a preset.
    juce::XmlElement preset ("midiMappings");
    mappings.saveToXml (&preset, true);
    EXPECT_EQ (singleLine (preset), "<midiMappings/>");
    mappings.saveToXml (nullptr, false);

    // 300 is stored and written, but the audio side treats it as unassigned.
    EXPECT_EQ (mappings.getAudioSideTable().words[13] & 0xff, 0xffu);
}

TEST_F (MidiMappingsTest, SavedMappingsLoadBackIntoAFreshManager)
{
    mappings.assignControllerNumber (24, 7, true);
    mappings.assignControllerNumber (45, 100, false);
    // Controller 0 is a real assignment, and only 255 means none. A save that tested for zero
    // would lose this number.
    mappings.setControllerCC (45, 0);
    mappings.setMidiInputChannel (16);
    juce::XmlElement parent ("midiMappings");
    mappings.saveToXml (&parent, false);

    QLProcessor other;
    auto& fresh = other.getManager().getMidiMappingsManager();
    // Entry 3 is unassigned in the source and so is absent from the XML. Its mode is changed here
    // to show that the load leaves it alone, and the comparison loop skips it for the same reason.
    fresh.setCCModeActiveWithIndex (3, false);
    fresh.loadFromXml (&parent, false);

    for (int i = 0; i < Manager::numMappings; ++i)
    {
        if (i == 3)
            continue;
        const auto a = mappings.getMapping (i), b = fresh.getMapping (i);
        EXPECT_EQ (std::make_tuple (a.ccMode, a.cc, a.note), std::make_tuple (b.ccMode, b.cc, b.note)) << i;
    }

    // Modes of unstored entries are kept, not reset.
    EXPECT_FALSE (fresh.getMapping (3).ccMode);
    EXPECT_EQ (fresh.getMidiInputChannel(), 16);
    fresh.acquireRealtimeTable();
    // Controller 7 in controller mode with no note: 0x10000 + 0xff00 + 0x07.
    EXPECT_EQ (fresh.getAudioSideTable().words[24], 0x1ff07u);
    EXPECT_EQ (fresh.getAudioSideTable().channel, 16);
}

TEST_F (MidiMappingsTest, LoaderCases)
{
    // expected lists only the entries worth checking for a case, as pairs of index and (ccMode,
    // cc, note). channel is the channel after the load.
    struct Case
    {
        const char* name;
        const char* xml;
        std::vector<std::pair<int, std::tuple<bool, int, int>>> expected;
        int channel;
    };

    // Before each case: Bypass answers controller 64 and Freeze note 36 (note mode).
    const Case cases[] = {
        { "version 2 clears everything and still reads the channel",
          R"(<p midiInputChannel="5"><MidiMappings version="2"><Mapping name="Undo" cc="1"/></MidiMappings></p>)",
          { { 0, { true, 255, 255 } }, { 82, { false, 255, 255 } }, { 8, { true, 255, 255 } } },
          5 },
        { "no mappings child keeps the table, channel 0",
          R"(<p/>)",
          { { 0, { true, 64, 255 } }, { 82, { false, 255, 36 } } },
          0 },
        { "tag compared ignoring case, names exactly",
          R"(<p><midimappings><Mapping name="bypass" cc="3"/><Mapping name="Undo" cc="4"/></midimappings></p>)",
          { { 0, { true, 255, 255 } }, { 8, { true, 4, 255 } } },
          0 },
        { "missing version accepted, any child tag read, later child wins",
          R"(<p><MidiMappings><Other name="Redo" cc="1"/><Mapping name="Redo" note="9" ccMode="no"/>)"
          R"(</MidiMappings></p>)",
          { { 9, { false, 255, 9 } } },
          0 },
        { "non-mappable and nameless children skipped",
          R"(<p><MidiMappings version="1"><Mapping name="Drive2_State" cc="1"/><Mapping cc="2"/>)"
          R"(<Mapping name="" cc="3"/></MidiMappings></p>)",
          { { 38, { true, 255, 255 } }, { 0, { true, 255, 255 } } },
          0 },
        { "leading integers",
          R"(<p midiInputChannel=" +40x"><MidiMappings version=" 1.5"><Mapping name="Save" cc="abc" note=" -7z"/>)"
          R"(<Mapping name="Motion" cc="+12" note="99999999999999" ccMode=" true"/></MidiMappings></p>)",
          { { 7, { true, 0, -7 } }, { 23, { true, 12, 2147483647 } } },
          16 },
        { "version without leading 1 rejected",
          R"(<p midiInputChannel="-2"><MidiMappings version="v1"><Mapping name="Undo" cc="1"/></MidiMappings></p>)",
          { { 8, { true, 255, 255 } }, { 0, { true, 255, 255 } } },
          0 },
    };

    for (const auto& c : cases)
    {
        QLProcessor p;
        auto& m = p.getManager().getMidiMappingsManager();
        m.setControllerCC (0, 64);
        m.assignControllerNumber (82, 36, false);
        // Channel 2 is not the result of any case, so each load changes the channel and the
        // callback check further down can expect a channel line every time.
        m.setMidiInputChannel (2);
        // Leaves a learn open so that the test can check that a load cancels it, even when the XML
        // holds no mappings at all.
        m.startMidiLearn (13);

        Recorder r;
        m.addListener (&r);
        const auto xml = parse (c.xml);
        ASSERT_NE (xml, nullptr) << c.name;
        m.loadFromXml (xml.get(), false);
        m.removeListener (&r);

        for (const auto& [index, e] : c.expected)
        {
            const auto got = m.getMapping (index);
            EXPECT_EQ (std::make_tuple (got.ccMode, got.cc, got.note), e) << c.name << " entry " << index;
        }

        EXPECT_EQ (m.getMidiInputChannel(), c.channel) << c.name;
        EXPECT_FALSE (m.isLearning()) << c.name;
        // The channel callback comes before the mappings callback, and a load gives one of each
        // however many entries it changes.
        EXPECT_EQ (r.log, juce::StringArray ("channel " + juce::String (c.channel), "mappings")) << c.name;

        m.acquireRealtimeTable();
        // Compares the whole table and not just the listed entries, so a load that changed an
        // entry without publishing it would be caught. It also covers stored values out of range,
        // such as note -7, which the audio side must hold as 255.
        for (int i = 0; i < Manager::numMappings; ++i)
            EXPECT_EQ (m.getAudioSideTable().words[size_t (i)], Manager::packMapping (m.getMapping (i))) << c.name;
        EXPECT_EQ (m.getAudioSideTable().channel, c.channel) << c.name;
    }
}

TEST_F (MidiMappingsTest, PresetLoadsAndNullElementsChangeNothing)
{
    mappings.setControllerCC (0, 64);
    mappings.setMidiInputChannel (4);
    mappings.startMidiLearn (82);
    // The setup calls above have already notified, so the log is emptied to leave only what the
    // two loads do.
    recorder.log.clear();

    const auto xml = parse (R"(<p midiInputChannel="9"><MidiMappings version="1"/></p>)");
    // The XML carries a different channel and an empty mappings list, so a load that ignored the
    // preset flag would change the channel, clear Bypass, end the learn and notify.
    mappings.loadFromXml (xml.get(), true);
    mappings.loadFromXml (nullptr, false);

    EXPECT_EQ (entry (0), std::make_tuple (true, 64, 255));
    EXPECT_EQ (mappings.getMidiInputChannel(), 4);
    EXPECT_TRUE (mappings.isLearning());
    EXPECT_TRUE (recorder.log.isEmpty());
}

TEST_F (MidiMappingsTest, UnchangedChannelOnLoadIsNotNotified)
{
    mappings.setMidiInputChannel (3);
    recorder.log.clear();
    const auto xml = parse (R"(<p midiInputChannel="3"><MidiMappings version="1"/></p>)");
    mappings.loadFromXml (xml.get(), false);
    // The mappings callback comes even though no entry differs, while the channel callback is sent
    // only for a real change.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "mappings" }));
}

//==============================================================================
TEST_F (MidiMappingsTest, LearnCapturesTheFirstAcceptedMessageOnTheAudioSide)
{
    struct Case
    {
        const char* name;
        int channel;
        std::vector<std::vector<juce::uint8>> messages;
        std::tuple<bool, int, int> learned; // of Freeze after the tick
    };

    // Only a complete controller message, or a note-on with a velocity above zero, ends the learn.
    // A controller value of 0 is accepted, but a note-on with velocity 0 counts as a note-off.
    // Channel 0 accepts all channels. Otherwise channel 3 matches status 0xb2 and not 0xb3,
    // because the low four bits of the status count from zero. Messages cut short or with a data
    // byte of 0x80 or more are passed over without using up the learn.
    const Case cases[] = {
        { "controller", 0, { { 0xb0, 20, 0 } }, { true, 20, 255 } },
        { "note-on", 0, { { 0x95, 61, 1 } }, { false, 255, 61 } },
        { "note-off and zero velocity never learn",
          0,
          { { 0x80, 61, 64 }, { 0x90, 62, 0 }, { 0x90, 63, 9 } },
          { false, 255, 63 } },
        { "only the first message", 0, { { 0xb0, 20, 5 }, { 0xb0, 21, 5 } }, { true, 20, 255 } },
        { "channel filter", 3, { { 0xb3, 30, 1 }, { 0xb2, 31, 1 } }, { true, 31, 255 } },
        { "other kinds and lengths ignored",
          0,
          { { 0xe0, 1, 1 },
            { 0xa0, 1, 1 },
            { 0xc0, 1 },
            { 0xb0, 1 },
            { 0xb0, 0x80, 1 },
            { 0xb0, 1, 0x80 },
            { 0xf8 },
            { 0xb0, 40, 1 } },
          { true, 40, 255 } },
    };

    for (const auto& c : cases)
    {
        QLProcessor p;
        auto& m = p.getManager().getMidiMappingsManager();
        m.setMidiInputChannel (c.channel);
        m.setControllerCC (0, 20); // a mapping with the same number does not stop the capture
        // Note mode makes controller 20 inactive on Bypass. In controller mode, the cases that
        // learn 20 would end in an overwrite question instead of an assignment.
        m.setCCModeActiveWithIndex (0, false);
        m.startMidiLearn (82);
        EXPECT_TRUE (m.isLearning());
        EXPECT_EQ (m.getLearnControlIndex(), 82);

        for (auto bytes : c.messages)
        {
            m.acquireRealtimeTable();
            m.processMidiMessage (juce::MidiMessageMetadata (bytes.data(), int (bytes.size()), 0));
        }

        // Attached only after the messages, so the log shows what the tick does and nothing from
        // the setup.
        Recorder r;
        m.addListener (&r);
        // The audio side only records the captured number. This call, on the message side, writes
        // it to the entry, ends the learn and notifies once.
        m.handleQueuedActions();
        m.removeListener (&r);

        const auto e = m.getMapping (82);
        EXPECT_EQ (std::make_tuple (e.ccMode, e.cc, e.note), c.learned) << c.name;
        EXPECT_FALSE (m.isLearning()) << c.name;
        EXPECT_EQ (r.log, juce::StringArray ({ "mappings" })) << c.name;

        // Nothing is left for a later tick.
        m.handleQueuedActions();
        EXPECT_EQ (m.getMapping (82).getLiveNumber(), e.getLiveNumber()) << c.name;
    }
}

// A capture belongs to the one learn that was active when it was made. If that learn ends or is
// restarted before the tick, the queued number has to be dropped, or it would land on a control
// the user is no longer teaching.
TEST_F (MidiMappingsTest, StaleCapturesAreDropped)
{
    struct Case
    {
        const char* name;
        std::function<void (Manager&)> afterCapture;
        bool stillLearning;
    };

    // Declared outside the cases because one of the functions refers to it, and it has to live
    // until the loop below is done.
    const auto empty = parse ("<p/>");
    const Case cases[] = {
        { "learn restarted for another control", [] (Manager& m) { m.startMidiLearn (24); }, true },
        { "learn restarted for the same control", [] (Manager& m) { m.startMidiLearn (82); }, true },
        { "mappings reset", [] (Manager& m) { m.resetMappingsList(); }, false },
        { "assignment cleared", [] (Manager& m) { m.clearMidiAssignment (3); }, false },
        { "state loaded", [&empty] (Manager& m) { m.loadFromXml (empty.get(), false); }, false },
    };

    for (const auto& c : cases)
    {
        QLProcessor p;
        auto& m = p.getManager().getMidiMappingsManager();
        m.startMidiLearn (82);
        std::vector<juce::uint8> cc { 0xb0, 20, 1 };
        m.acquireRealtimeTable();
        m.processMidiMessage (juce::MidiMessageMetadata (cc.data(), 3, 0));

        c.afterCapture (m);
        m.handleQueuedActions();

        EXPECT_EQ (m.getMapping (82).cc, 255) << c.name;
        EXPECT_EQ (m.getMapping (24).cc, 255) << c.name;
        EXPECT_EQ (m.isLearning(), c.stillLearning) << c.name;

        // There is no new acquireRealtimeTable call before this message, so the restarted learn
        // has to reach the audio side without waiting for a table to be picked up.
        if (c.stillLearning)
        {
            // The new learn is armed and takes the next message.
            m.processMidiMessage (juce::MidiMessageMetadata (cc.data(), 3, 0));
            m.handleQueuedActions();
            EXPECT_EQ (m.getMapping (m.getLearnControlIndex()).cc, 20) << c.name;
        }
    }
}

TEST_F (MidiMappingsTest, NonMappableControlsAreNeverLearned)
{
    // Takes indices from the edges of the three non-mappable ranges, where an off-by-one in the
    // check would show.
    for (int index : { 38, 43, 72, 75, 79, 81 })
    {
        mappings.startMidiLearn (index);
        EXPECT_FALSE (mappings.isLearning()) << index;
    }

    // If one of the refused learns had been armed after all, this controller would be captured and
    // the tick would notify.
    send ({ 0xb0, 20, 1 });
    mappings.handleQueuedActions();
    EXPECT_TRUE (recorder.log.isEmpty());

    // Completion without a learn in progress does nothing either.
    mappings.addMappingToList (20, true);
    EXPECT_TRUE (recorder.log.isEmpty());
}

TEST_F (MidiMappingsTest, ConflictOnlyWithTheLiveNumberOfAnotherMappableControl)
{
    struct Case
    {
        const char* name;
        std::function<void (Manager&)> setUp;
        bool asks;
    };

    // A question is due only when another mappable control uses the same number in the same mode.
    // Numbers kept for the inactive mode do not count, nor does the learned control's own old
    // number, nor one held by a non-mappable control.
    const Case cases[] = {
        { "another control answers the controller", [] (Manager& m) { m.setControllerCC (0, 20); }, true },
        { "only its inactive note holds the number", [] (Manager& m) { m.setControllerNote (0, 20); }, false },
        { "it is in note mode",
          [] (Manager& m)
          {
              m.setControllerCC (0, 20);
              m.setCCModeActiveWithIndex (0, false);
          },
          false },
        { "the learned control's own number", [] (Manager& m) { m.setControllerCC (82, 20); }, false },
        { "a non-mappable control", [] (Manager& m) { m.setControllerCC (40, 20); }, false },
    };

    for (const auto& c : cases)
    {
        QLProcessor p;
        auto& m = p.getManager().getMidiMappingsManager();
        c.setUp (m);
        m.startMidiLearn (82);
        // Completes the learn directly, without the audio side, so only the conflict check is
        // under test.
        m.addMappingToList (20, true);

        int questions = 0;
        for (const auto& message : p.getManager().getPopupController().getMessages())
        {
            if (message.type != QLPopupType::controllerMapped)
                continue;
            ++questions;
            // The text names the control that already has the number, not the one being learned.
            EXPECT_EQ (message.text, "Bypass") << c.name;
        }

        EXPECT_EQ (questions, c.asks ? 1 : 0) << c.name;
        // While the question is open the learned control stays unassigned, yet the learn itself is
        // already over. Without a conflict the number is stored at once.
        EXPECT_EQ (m.getMapping (82).cc, c.asks ? 255 : 20) << c.name;
        EXPECT_FALSE (m.isLearning()) << c.name;
    }
}

TEST_F (MidiMappingsTest, OverwriteQuestionYesMovesTheNumberNoLeavesBoth)
{
    // Only 1 means yes. The other results, 0 and 2, must both leave the two entries as they were.
    for (const int answer : { 1, 0, 2 })
    {
        QLProcessor p;
        auto& m = p.getManager().getMidiMappingsManager();
        m.setControllerCC (0, 20);
        m.startMidiLearn (82);
        std::vector<juce::uint8> cc { 0xb0, 20, 100 };
        m.acquireRealtimeTable();
        m.processMidiMessage (juce::MidiMessageMetadata (cc.data(), 3, 0));

        Recorder r;
        m.addListener (&r);
        m.handleQueuedActions();
        EXPECT_FALSE (m.isLearning());
        EXPECT_TRUE (r.log.isEmpty()) << "nothing changes before the answer";

        std::vector<QLPopupController::Message> questions;
        for (auto& message : p.getManager().getPopupController().getMessages())
            if (message.type == QLPopupType::controllerMapped)
                questions.push_back (message);
        ASSERT_EQ (questions.size(), 1u);
        EXPECT_EQ (questions[0].text, "Bypass");
        ASSERT_TRUE (questions[0].callback);

        // Runs what the popup would run on a click. The answer goes to a copy of the message,
        // taken when the question was found.
        questions[0].callback (answer);
        m.removeListener (&r);

        if (answer == 1)
        {
            EXPECT_EQ (m.getMapping (0).cc, 255);
            EXPECT_EQ (m.getMapping (82).cc, 20);
            EXPECT_TRUE (m.getMapping (82).ccMode);
            // Yes takes two edits, clearing the number from Bypass and assigning it to Freeze, and
            // each one notifies.
            EXPECT_EQ (r.log, juce::StringArray ({ "mappings", "mappings" }));
        }
        else
        {
            EXPECT_EQ (m.getMapping (0).cc, 20) << answer;
            EXPECT_EQ (m.getMapping (82).cc, 255) << answer;
            EXPECT_TRUE (r.log.isEmpty()) << answer;
        }
    }
}

TEST_F (MidiMappingsTest, YesAfterResetStillAssignsTheLearnedControl)
{
    mappings.assignControllerNumber (0, 50, false);
    mappings.startMidiLearn (24);
    mappings.addMappingToList (50, false);
    const auto questions = overwriteQuestions();
    ASSERT_EQ (questions.size(), 1u);

    mappings.resetMappingsList();
    // Puts the learned entry in controller mode before the answer. The callback therefore has to
    // bring back the mode as well as the number it was asked about: note 50 must end up as (false,
    // 255, 50).
    mappings.setCCModeActiveWithIndex (24, true);
    questions[0].callback (1);

    EXPECT_EQ (entry (24), std::make_tuple (false, 255, 50));
    // Bypass stays in note mode because neither the reset nor the answer touches the mode of an
    // entry they clear.
    EXPECT_EQ (entry (0), std::make_tuple (false, 255, 255));
}

TEST_F (MidiMappingsTest, YesAfterTheManagerIsGoneDoesNothing)
{
    // A second manager that the test owns can be destroyed while the processor, whose popup
    // controller holds the question, lives on. That is the situation the callback has to survive.
    auto owned = std::make_unique<Manager> (processor.getManager());
    owned->setControllerCC (0, 20);
    owned->startMidiLearn (82);
    owned->addMappingToList (20, true);
    const auto questions = overwriteQuestions();
    ASSERT_EQ (questions.size(), 1u);

    owned.reset();
    questions[0].callback (1); // must not reach the destroyed manager

    // The instance's own manager is untouched.
    EXPECT_EQ (entry (0), std::make_tuple (true, 255, 255));
    EXPECT_EQ (entry (82), std::make_tuple (true, 255, 255));
}

//==============================================================================
TEST_F (MidiMappingsTest, AudioSideTakesNoLockAndAllocatesNothing)
{
    mappings.setControllerCC (0, 20);
    mappings.setMidiInputChannel (1);
    mappings.startMidiLearn (82);
    // The byte vectors are created before the counter starts, because their own allocations would
    // otherwise be counted. The three messages take different paths: 0xb5 is on channel 6 and
    // fails the filter, 0xb0 is captured, and 0x90 arrives when the learn is already used up.
    std::vector<juce::uint8> cc { 0xb0, 21, 1 }, note { 0x90, 40, 100 }, other { 0xb5, 22, 1 };

    {
        qltest::RealtimeCounter counter;
        mappings.acquireRealtimeTable();
        mappings.processMidiMessage (juce::MidiMessageMetadata (other.data(), 3, 0));
        mappings.processMidiMessage (juce::MidiMessageMetadata (cc.data(), 3, 0));
        mappings.processMidiMessage (juce::MidiMessageMetadata (note.data(), 3, 0));
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }

    mappings.handleQueuedActions();
    // Shows that the counted section did real work. Controller 21 is free, since Bypass has 20, so
    // it is assigned without a question.
    EXPECT_EQ (mappings.getMapping (82).cc, 21);
}

// One thread keeps loading states while another keeps acquiring, and every table the reader saw
// must equal one that was published whole. A load that published after clearing and again after
// filling would fail too, because the half-done table is not in the list.
TEST (MidiMappingsRealtime, AcquiredTablesAreAlwaysOnesThatWerePublished)
{
    // Table k gives every mappable entry numbers that identify k (7 and 13 are invertible modulo 128), so a
    // table torn between two publications matches none of them.
    constexpr int numTables = 100;
    constexpr int rounds = 20;

    QLProcessor p;
    auto& m = p.getManager().getMidiMappingsManager();

    std::vector<std::unique_ptr<juce::XmlElement>> elements;
    std::vector<Manager::RealtimeTable> published;
    // The reader may acquire before the first load is published, so the starting table also has to
    // count as a valid snapshot.
    published.push_back (m.getAudioSideTable()); // the constructor's publication

    for (int k = 0; k < numTables; ++k)
    {
        auto parent = std::make_unique<juce::XmlElement> ("midiMappings");
        auto* list = parent->createNewChildElement ("MidiMappings");
        Manager::RealtimeTable table;
        // The channel varies with k as well, so a table paired with the channel of another load is
        // also caught, unless both k values leave the same remainder modulo 17.
        table.channel = k % 17;
        parent->setAttribute ("midiInputChannel", table.channel);

        for (int i = 0; i < Manager::numMappings; ++i)
        {
            QLMidiMapping entry;

            if (Manager::isMappable (i))
            {
                // For k = 2 and i = 3 this gives controller 17, note 41 and note mode, which packs
                // to 0x2911. k stays below 128, so no two tables share a controller number at the
                // same index.
                entry.cc = (k * 7 + i) % 128;
                entry.note = (k * 13 + i * 5) % 128;
                entry.ccMode = (k + i) % 2 == 0;
                auto* e = list->createNewChildElement ("Mapping");
                e->setAttribute ("name", Manager::getControlId (i));
                e->setAttribute ("cc", entry.cc);
                e->setAttribute ("note", entry.note);
                e->setAttribute ("ccMode", entry.ccMode ? 1 : 0);
            }

            // Non-mappable entries keep the default values and are not written to the XML, so they
            // must pack to what the manager holds for them throughout.
            table.words[size_t (i)] = Manager::packMapping (entry);
        }

        elements.push_back (std::move (parent));
        published.push_back (table);
    }

    // At most one distinct snapshot per publication (each load publishes once) plus the first.
    std::vector<Manager::RealtimeTable> seen (size_t (numTables * rounds + 2));
    std::atomic<bool> started { false }, finished { false };
    // Plain variables are enough here, since the main thread reads them only after the join.
    // Starting the two counts at -1 makes the test fail if the reader never stores its results.
    int numSeen = 0, allocations = -1, locks = -1;
    long acquisitions = 0;

    std::thread audio (
        [&]
        {
            qltest::RealtimeCounter counter;
            started.store (true);

            while (! finished.load())
            {
                m.acquireRealtimeTable();
                ++acquisitions;
                const auto& table = m.getAudioSideTable();

                // Stores a table only when it differs from the last one stored, so a fast reader
                // that sees the same table many times does not fill the list.
                if ((numSeen == 0 || table != seen[size_t (numSeen - 1)]) && numSeen < int (seen.size()))
                    seen[size_t (numSeen++)] = table;
            }

            allocations = counter.allocations();
            locks = counter.locks();
        });

    // Waits until the reader is running; otherwise all the loads could finish before the first
    // acquire.
    while (! started.load())
        std::this_thread::yield();

    for (int r = 0; r < rounds; ++r)
        for (auto& e : elements)
            m.loadFromXml (e.get(), false);

    finished.store (true);
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    EXPECT_GT (acquisitions, 0);
    EXPECT_GT (numSeen, 1) << "the reader should have seen the table change";

    for (int i = 0; i < numSeen; ++i)
    {
        const auto found = std::find (published.begin(), published.end(), seen[size_t (i)]) != published.end();
        EXPECT_TRUE (found) << "snapshot " << i << " was never published";
        if (! found)
            break;
    }

    // The reader has ended, so this thread can take over the audio side's role. One more acquire
    // must give the last table loaded, showing that the newest publication is not lost when many
    // follow each other quickly.
    m.acquireRealtimeTable();
    EXPECT_EQ (m.getAudioSideTable(), published.back());
}

//==============================================================================
TEST_F (MidiMappingsTest, NotifyingEditsAndAStateLoadUnderTheManagerLockDoNotDeadlock)
{
    // A listener that takes the manager's lock, as panels reaching the manager do.
    struct LockingListener : Manager::Listener
    {
        explicit LockingListener (juce::CriticalSection& l)
            : managerLock (l)
        {
        }
        void mappingsChanged() override
        {
            // The lock can be taken again by a thread that already has it, so a callback on a
            // thread inside the manager's lock does not block itself. It also guards calls.
            const juce::ScopedLock sl (managerLock);
            ++calls;
        }
        void midiInputChannelChanged (int) override
        {
            const juce::ScopedLock sl (managerLock);
            ++calls;
        }
        juce::CriticalSection& managerLock;
        int calls = 0;
    };

    constexpr int iterations = 3000;
    auto& managerLock = processor.getManager().getLock();
    LockingListener listener (managerLock);
    mappings.addListener (&listener);

    mappings.setControllerCC (1, 1);
    juce::XmlElement state ("midiMappings");
    mappings.saveToXml (&state, false);

    {
        // Created before the host thread, so the limit covers all the work of both threads and the
        // join.
        const Watchdog watchdog (std::chrono::seconds (60));

        // A host thread loading the state: manager lock, then the mappings lock.
        std::thread host (
            [&]
            {
                for (int i = 0; i < iterations; ++i)
                {
                    // Held across both calls, so that the load and the channel change run with the
                    // manager's lock already taken.
                    const juce::ScopedLock sl (managerLock);
                    mappings.loadFromXml (&state, false);
                    mappings.setMidiInputChannel (i % 17);
                }
            });

        // The message thread editing: the listener takes the manager lock.
        for (int i = 0; i < iterations; ++i)
        {
            // Neighbouring values of i give different numbers, and a load in between sets the
            // entry back to 255, which i % 128 never equals. Each of these calls is therefore a
            // real change and notifies.
            mappings.setControllerCC (0, i % 128);
            mappings.setMidiInputChannel ((i * 5) % 17);
        }

        host.join();
    }

    // The controller edits alone account for one callback per iteration. A lower count would mean
    // that the listener, and with it the lock order under test, was not exercised.
    EXPECT_GE (listener.calls, iterations);
    mappings.removeListener (&listener);
}
