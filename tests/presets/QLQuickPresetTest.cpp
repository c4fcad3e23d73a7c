/*
 * Tests the library's 16 quick-preset slots and how the slots and the loaded preset name pass
 * through preset files, saved states and undo. The slots live in memory, and a change to them is
 * also written into the file of the loaded preset if that is a user preset; factory files stay as
 * they are. The tests click, clear or restore slots and then compare the flags, the order of
 * notifications, the popups and the file bytes. Many of the checks are for things that must not
 * happen, such as a write on recall.
 */
#include "QLPresetsTestSupport.h"

#include <thread>

using namespace presettest;

namespace
{
    using QuickPresetTest = LibraryTest;
    using LibraryStateTest = LibraryTest;

    // Lists slot indices in place of 16 pairs of booleans, so expectations stay short: { { 4, 9 },
    // { 9 } } means that slots 4 and 9 are occupied and 9 is the loaded one.
    struct Flags
    {
        std::vector<int> occupied, loaded;
        bool operator== (const Flags& o) const { return occupied == o.occupied && loaded == o.loaded; }
    };

    // Lets a failed comparison print the slots. It must stand in the namespace of Flags so that
    // the test framework finds it by argument-dependent lookup.
    std::ostream& operator<< (std::ostream& os, const Flags& f)
    {
        os << "occupied {";
        for (auto i : f.occupied)
            os << ' ' << i;
        os << " } loaded {";
        for (auto i : f.loaded)
            os << ' ' << i;
        return os << " }";
    }

    Flags flagsOf (const QLQuickPresetStates& states)
    {
        Flags f;
        for (const auto& s : states)
        {
            // The two flags are read independently, so a slot marked loaded but not occupied would
            // show up in a comparison and not be dropped.
            if (s.occupied)
                f.occupied.push_back (s.index);
            if (s.loaded)
                f.loaded.push_back (s.index);
        }
        return f;
    }

    // Keeps document order, which the tests rely on to see when a slot was last stored. A missing
    // bank element and an empty one both give an empty list.
    juce::StringArray bankChildren (const juce::XmlElement& root)
    {
        juce::StringArray tags;
        if (auto* bank = QLPresetFile::findChild (root, "quickPresets"))
            for (auto* child : bank->getChildIterator())
                tags.add (child->getTagName());
        return tags;
    }
} // namespace

TEST_F (QuickPresetTest, ClickStoresIntoEmptySlotsAndRecallsOccupiedOnes)
{
    auto& lib = makeLibrary (group.get());
    LibraryRecorder recorder;
    lib.addListener (&recorder);

    // Slot 4 is empty, so this click stores. The same click further down finds it occupied and
    // recalls it, which leaves the occupied list alone.
    lib.quickPresetClicked (4);
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 4 }, { 4 } }));
    lib.quickPresetClicked (9);
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 4, 9 }, { 9 } }));
    lib.quickPresetClicked (4);
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 4, 9 }, { 4 } })) << "a recall moves the loaded mark";
    // Overwriting works on an empty slot too: 15 becomes occupied and takes over the loaded mark.
    lib.overwriteQuickPreset (15);
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 4, 9, 15 }, { 15 } }));
    EXPECT_EQ (recorder.log, juce::StringArray ({ "quick", "quick", "quick", "quick" }));

    recorder.log.clear();
    // 16 is the first index out of range and 255 the largest value of the type.
    for (juce::uint8 slot : { (juce::uint8) 16, (juce::uint8) 255 })
    {
        lib.quickPresetClicked (slot);
        lib.overwriteQuickPreset (slot);
        lib.clearQuickPreset (slot);
    }
    EXPECT_TRUE (recorder.log.isEmpty()) << "slots above 15 do nothing";

    const auto text = lib.getQuickPresetBankText();
    auto bank = juce::parseXML (text);
    ASSERT_NE (bank, nullptr);
    auto* slot = QLPresetFile::findChild (*bank, "quickPreset4");
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getStringAttribute ("pv"), "2.0.0");
    EXPECT_EQ (slot->getStringAttribute ("index"), "4");

    lib.clearQuickPreset (9);
    // Slot 9 was not the loaded one, so the mark stays on 15.
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 4, 15 }, { 15 } }));
    lib.clearAllQuickPresets();
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), Flags {});
    // Emptied slots keep their index, which must equal their position in the array.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (lib.getQuickPresetStates()[(size_t) k].index, k);
    // The log was cleared before the out-of-range calls, so these are one entry for the single
    // clear and one for clearing all, however many slots that emptied.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "quick", "quick" }));
    EXPECT_TRUE (popups().getMessages().empty()) << "no preset loaded: nothing to write";
    lib.removeListener (&recorder);
}

TEST_F (QuickPresetTest, SlotChangesAreWrittenIntoTheLoadedUserPreset)
{
    auto& lib = makeLibrary (group.get());
    auto doc = makeUserPreset ("Mine");
    // An attribute the library has no use for. It survives only if the write-back edits the stored
    // document and does not build a new one.
    doc.setAttribute ("custom", "kept");
    folder.createDirectory();
    ASSERT_TRUE (QLPresetFile::writeDocument (userFile ("Mine"), doc));
    lib.updatePresetList();
    lib.loadPresetWithName ("Mine");
    const auto sequencerBefore = QLPresetFile::findChild (doc, "sequencer")->toString();

    // The bank's children go from 5 to 5, 2 and then to 2, 5, because the overwrite takes slot 5
    // out and appends it again.
    lib.quickPresetClicked (5);
    lib.quickPresetClicked (2);
    lib.overwriteQuickPreset (5);

    auto root = juce::parseXML (userFile ("Mine"));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("noQuickPresetsLoaded"), "0");
    EXPECT_EQ (root->getStringAttribute ("custom"), "kept");
    EXPECT_EQ (QLPresetFile::findChild (*root, "sequencer")->toString(), sequencerBefore);
    EXPECT_EQ (bankChildren (*root), juce::StringArray ({ "quickPreset2", "quickPreset5" }))
        << "storing moves a slot to the end";

    auto* status = QLPresetFile::findChild (*root, "quickPresetsStatus");
    ASSERT_NE (status, nullptr);
    // Two attributes for each of the 16 slots, in turn: slot k has its occupied flag at position
    // 2k and its loaded flag at 2k + 1, so position 31 is the loaded flag of slot 15.
    ASSERT_EQ (status->getNumAttributes(), 32);
    EXPECT_EQ (status->getAttributeName (0), "quickPreset_occupied0");
    EXPECT_EQ (status->getAttributeName (1), "quickPreset_loaded0");
    EXPECT_EQ (status->getAttributeName (31), "quickPreset_loaded15");
    EXPECT_EQ (status->getStringAttribute ("quickPreset_occupied5"), "1");
    EXPECT_EQ (status->getStringAttribute ("quickPreset_loaded5"), "1");
    EXPECT_EQ (status->getStringAttribute ("quickPreset_loaded2"), "0");

    // A recall writes nothing.
    const auto afterStore = readBytes (userFile ("Mine"));
    lib.quickPresetClicked (2);
    // The loaded mark has moved to slot 2 in memory, but the file goes on marking slot 5 until the
    // next change is written.
    EXPECT_EQ (readBytes (userFile ("Mine")), afterStore);

    lib.clearQuickPreset (2);
    lib.clearQuickPreset (5);
    root = juce::parseXML (userFile ("Mine"));
    // Clearing counts as a change and is written. With the last slot gone the attribute turns to 1
    // and the bank has no children left.
    EXPECT_EQ (root->getStringAttribute ("noQuickPresetsLoaded"), "1");
    EXPECT_TRUE (bankChildren (*root).isEmpty());
    EXPECT_TRUE (popups().getMessages().empty());

    // Loading another preset and coming back shows the bank stored in the file.
    lib.quickPresetClicked (7);
    lib.loadPresetWithName ("002 Alternating Pulse");
    // The factory preset brings no bank, so loading it empties the slots. Slot 7 can therefore
    // come back below only from the file.
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), Flags {});
    lib.loadPresetWithName ("Mine");
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 7 }, { 7 } }));
}

TEST_F (QuickPresetTest, FactoryPresetsNeverReceiveABank)
{
    auto& lib = makeLibrary (group.get());
    lib.loadPresetWithName ("002 Alternating Pulse");
    // Read after loading and before the first click, so that the comparison covers just the slot
    // changes.
    const auto before = readBytes (factoryFile ("002 Alternating Pulse"));

    lib.quickPresetClicked (1);
    lib.clearAllQuickPresets();
    lib.quickPresetClicked (3);

    EXPECT_EQ (readBytes (factoryFile ("002 Alternating Pulse")), before);
    // The store itself works; it is only kept out of the file. Loading another preset and
    // returning then loses the slot, since memory was the one place that held it.
    EXPECT_TRUE (lib.getQuickPresetStates()[3].occupied);
    lib.loadPresetWithName ("003 Analog Mids");
    lib.loadPresetWithName ("002 Alternating Pulse");
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), Flags {});
    EXPECT_TRUE (popups().getMessages().empty());
}

TEST_F (QuickPresetTest, FailedWriteBacksAreReportedAsSaveFailures)
{
    auto& lib = makeLibrary (group.get());
    writeUserPreset (userFile ("Mine"), "Mine");
    lib.loadPresetWithName ("Mine");
    // Done after loading, so "Mine" stays the loaded preset while its file now has a root element
    // that the write-back refuses.
    writeText (userFile ("Mine"), "<Other/>");

    lib.quickPresetClicked (0);
    lib.clearQuickPreset (0);
    lib.clearAllQuickPresets();

    // One popup per action, with equal ones not merged. Clearing all reports a failure as well,
    // although the bank is already empty by then.
    EXPECT_EQ (popupTypes (popups()),
               (std::vector<QLPopupType> { QLPopupType::presetSaveFailed, QLPopupType::presetSaveFailed,
                                           QLPopupType::presetSaveFailed }));
    EXPECT_EQ (popups().getMessages()[0].text, "Mine");
    clearPopups (popups());

    // A loaded preset whose file is gone loses the write-back silently.
    userFile ("Mine").deleteFile();
    lib.quickPresetClicked (1);
    EXPECT_TRUE (popups().getMessages().empty());
    // The slot is kept in memory although it could not be written, and the missing file is not
    // created again.
    EXPECT_TRUE (lib.getQuickPresetStates()[1].occupied);
    EXPECT_FALSE (userFile ("Mine").exists());
}

TEST_F (QuickPresetTest, BankReaderEdgeCases)
{
    struct Case
    {
        const char* what;
        const char* document;
        Flags expected;
    };

    // To be occupied, a slot needs both its flag in the status element and its own element in the
    // bank; either one alone gives nothing. The loaded mark also needs noQuickPresetsLoaded to be
    // present and false: without that attribute slot 3 is occupied but not loaded. Element names
    // match in any letter case, attribute names do not.
    const Case cases[] = {
        { "no bank at all", "<r/>", {} },
        { "status without bank element",
          "<r noQuickPresetsLoaded=\"0\"><quickPresetsStatus quickPreset_occupied3=\"1\" "
          "quickPreset_loaded3=\"1\"/><quickPresets/></r>",
          {} },
        { "no noQuickPresetsLoaded",
          "<r><quickPresetsStatus quickPreset_occupied3=\"1\" "
          "quickPreset_loaded3=\"1\"/><quickPresets><quickPreset3/></quickPresets></r>",
          { { 3 }, {} } },
        { "bank without status", "<r noQuickPresetsLoaded=\"0\"><quickPresets><quickPreset3/></quickPresets></r>", {} },
        { "tags in any case, flags as words",
          "<r noQuickPresetsLoaded=\"no\"><QUICKPRESETSSTATUS quickPreset_occupied3=\"yes\" quickPreset_loaded3=\" "
          "true\"/>"
          "<QuickPresets><QUICKPRESET3/></QuickPresets></r>",
          { { 3 }, { 3 } } },
        { "attribute names are exact",
          "<r noQuickPresetsLoaded=\"0\"><quickPresetsStatus "
          "QUICKPRESET_OCCUPIED3=\"1\"/><quickPresets><quickPreset3/></quickPresets></r>",
          {} },
    };

    auto& lib = makeLibrary (group.get());

    for (const auto& c : cases)
    {
        // Fills a slot that no case expects, so a reader that leaves the old bank in place fails
        // even where the expected result is empty.
        lib.quickPresetClicked (8);
        auto doc = juce::parseXML (c.document);
        ASSERT_NE (doc, nullptr) << c.what;
        // Passing true selects preset mode, in which the bank is read but no preset name or path.
        lib.loadStateFromXml (doc.get(), true);
        EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), c.expected) << c.what;
    }
}

//==============================================================================
TEST_F (LibraryStateTest, StateRoundTrip)
{
    auto& lib = makeLibrary (group.get());
    writeUserPreset (userFile ("Mine"), "Mine");
    lib.loadPresetWithName ("Mine");
    lib.quickPresetClicked (3);
    lib.quickPresetClicked (12);

    juce::XmlElement state ("quenlark.veltrace2_State");
    state.setAttribute ("pv", "2.0.0");
    lib.saveStateToXml (&state, false);

    EXPECT_EQ (state.getStringAttribute ("loadedPreset"), "Mine");
    EXPECT_EQ (state.getStringAttribute ("lastPath"), folder.getFullPathName());
    EXPECT_EQ (state.getStringAttribute ("noQuickPresetsLoaded"), "0");
    // The attribute set before saving is still the first one, so saving adds to the element and
    // does not clear it.
    EXPECT_EQ (state.getAttributeName (0), "pv");

    // Another library reads it back.
    QLLibraryManager other (manager(), folder, group.get());
    // Shares the manager and the folder with lib but has its own name, path and bank, so what it
    // reports after loading must come from the state.
    LibraryRecorder recorder;
    other.addListener (&recorder);
    other.loadStateFromXml (&state, false);
    EXPECT_EQ (other.getLoadedPreset(), "Mine");
    EXPECT_EQ (other.getLastPath(), folder);
    EXPECT_EQ (flagsOf (other.getQuickPresetStates()), (Flags { { 3, 12 }, { 12 } }));
    // Compares the stored contents of the slots, which the flags above do not cover.
    EXPECT_EQ (other.getQuickPresetBankText(), lib.getQuickPresetBankText());
    // On the message thread both notifications arrive during the call, the bank first and then the
    // name.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "quick", "loaded Mine" }));

    // Preset mode writes and reads the bank only.
    juce::XmlElement preset ("ZUrevuvediRed");
    lib.saveStateToXml (&preset, true);
    EXPECT_FALSE (preset.hasAttribute ("loadedPreset"));
    EXPECT_FALSE (preset.hasAttribute ("lastPath"));

    // A state without the attributes keeps the loaded name and empties the start folder.
    juce::XmlElement bare ("quenlark.veltrace2_State");
    other.loadStateFromXml (&bare, false);
    EXPECT_EQ (other.getLoadedPreset(), "Mine");
    EXPECT_EQ (other.getLastPath(), juce::File());
    // Unlike the name, the bank does not survive a state that lacks it.
    EXPECT_EQ (flagsOf (other.getQuickPresetStates()), Flags {});

    juce::XmlElement relative ("quenlark.veltrace2_State");
    relative.setAttribute ("lastPath", "not/absolute");
    other.loadStateFromXml (&relative, false);
    // A path that is not absolute counts as no path and is not resolved against the working
    // directory.
    EXPECT_EQ (other.getLastPath(), juce::File());

    // No loaded preset: no attribute.
    setLoadedName (other, "");
    // An empty loadedPreset attribute clears the name, whereas the missing one above kept "Mine".
    juce::XmlElement empty ("s");
    other.saveStateToXml (&empty, false);
    EXPECT_FALSE (empty.hasAttribute ("loadedPreset"));
    // The recorder is declared after the library it listens to and is destroyed before it, so it
    // has to be removed first.
    other.removeListener (&recorder);

    // Both calls must return quietly on a null element; reaching the end of the test is the check.
    lib.saveStateToXml (nullptr, false);
    lib.loadStateFromXml (nullptr, false);
}

TEST_F (LibraryStateTest, QueuedNotificationsReportTheNameAtDelivery)
{
    auto& lib = makeLibrary (group.get());
    LibraryRecorder recorder;
    lib.addListener (&recorder);

    // Loading away from the message thread queues the notifications. The join makes sure that both
    // loads have finished before the first message is delivered.
    std::thread host (
        [&]
        {
            for (auto* name : { "First", "Second" })
            {
                juce::XmlElement state ("s");
                state.setAttribute ("loadedPreset", name);
                lib.loadStateFromXml (&state, false);
            }
        });
    host.join();

    // Nothing can have arrived yet, because this thread is the message thread and has not pumped.
    EXPECT_TRUE (recorder.log.isEmpty());
    ASSERT_TRUE (qltest::pumpUntil ([&] { return recorder.log.size() == 4; }));
    // Each load queues two entries. The name is read on delivery, so the notification queued by
    // "First" already reports "Second".
    EXPECT_EQ (recorder.log, juce::StringArray ({ "quick", "loaded Second", "quick", "loaded Second" }));
    lib.removeListener (&recorder);
}

TEST_F (LibraryStateTest, UndoRestoresTheBankAndTheLoadedName)
{
    auto& lib = makeLibrary (group.get());
    writeUserPreset (userFile ("Mine"), "Mine");
    lib.loadPresetWithName ("Mine");

    const auto bankBefore = lib.getQuickPresetBankText();
    const auto statesBefore = lib.getQuickPresetStates();
    const auto fileBefore = readBytes (userFile ("Mine"));
    lib.quickPresetClicked (6);
    // Makes sure the store reached the file; otherwise the rewrite checked below would prove
    // nothing.
    ASSERT_NE (readBytes (userFile ("Mine")), fileBefore);

    LibraryRecorder recorder;
    lib.addListener (&recorder);

    // Undo of the store: bank and flags come back and the file is rewritten with them.
    lib.restoreHistoryState ("Mine", bankBefore, statesBefore);
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), Flags {});
    EXPECT_EQ (lib.getQuickPresetBankText(), bankBefore);
    // The loaded name is the same before and after, so only the bank is reported. An unchanged
    // name is also the case in which the restored bank is written to the file.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "quick" }));
    EXPECT_EQ (juce::parseXML (userFile ("Mine"))->getStringAttribute ("noQuickPresetsLoaded"), "1");

    // Nothing differs: nothing happens.
    recorder.log.clear();
    lib.restoreHistoryState ("Mine", bankBefore, statesBefore);
    EXPECT_TRUE (recorder.log.isEmpty());

    // Undo of a load: the name and bank change back, no file is written.
    lib.quickPresetClicked (1);
    const auto withSlot = lib.getQuickPresetBankText();
    const auto withSlotStates = lib.getQuickPresetStates();
    // Taken while the file holds slot 1, which is also the bank restored below. The name changes
    // in that step, and then the file must be left alone.
    const auto mineBytes = readBytes (userFile ("Mine"));
    lib.loadPresetWithName ("002 Alternating Pulse");
    recorder.log.clear();
    lib.restoreHistoryState ("Mine", withSlot, withSlotStates);
    EXPECT_EQ (lib.getLoadedPreset(), "Mine");
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 1 }, { 1 } }));
    EXPECT_EQ (recorder.log, juce::StringArray ({ "quick", "loaded Mine" }));
    EXPECT_EQ (readBytes (userFile ("Mine")), mineBytes);

    // A bank text that does not parse restores only the name.
    recorder.log.clear();
    lib.restoreHistoryState ("Other", "no bank here", statesBefore);
    EXPECT_EQ (lib.getLoadedPreset(), "Other");
    // The states passed in are empty, yet slot 1 stays: flags are not applied without a bank that
    // can be read. The name is taken over although no preset called "Other" exists here.
    EXPECT_EQ (flagsOf (lib.getQuickPresetStates()), (Flags { { 1 }, { 1 } }));
    EXPECT_EQ (recorder.log, juce::StringArray ({ "loaded Other" }));
    lib.removeListener (&recorder);
}
