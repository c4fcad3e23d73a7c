/*
 * Drives the preset library against real files and checks each operation by what it leaves on
 * disk, the notices its listeners get and the popups it posts. A test builds its library with
 * makeLibrary, from the fixture's factory group or from an empty one, and often attaches a
 * recorder whose log keeps the notices in order. Files written directly into the folder stay off
 * an already built library's list until updatePresetList scans again, while lookups by name find
 * them without that. Logs and popups accumulate, so they are cleared between steps, and a local
 * recorder is removed before it goes out of scope.
 */
#include "QLPresetsTestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace presettest;

namespace
{
    using PresetListTest = LibraryTest;
    using PresetOperationsTest = LibraryTest;

    // With no factory presets the folder holds just the files a test writes, so the whole list can
    // be compared exactly.
    const QLFactoryPresets noFactoryPresets ({});

    /** Makes every file write of this process beyond a few bytes fail while alive. */
    class FailingWrites
    {
    public:
        FailingWrites()
        {
            // The signal has to be ignored before the limit drops. A write past the limit raises
            // SIGXFSZ, whose default action ends the process; when ignored, the write returns an
            // error instead.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            // Copying the old limits keeps the hard limit as it was, so the soft limit can be
            // raised again later without special rights.
            auto limited = previous;
            // Sixteen bytes cannot hold even the XML declaration of a preset, which takes 38
            // characters, so a preset write fails partway and not at opening.
            limited.rlim_cur = 16;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FailingWrites()
        {
            // The limit goes back up before the signal handler returns. In the other order a write
            // between the two calls could end the process.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Keeps document order, so comparing the result with a list checks the order of the attributes
    // as well as their presence.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }

    // Lists direct children in document order, without going deeper.
    juce::StringArray childTags (const juce::XmlElement& e)
    {
        juce::StringArray tags;
        for (auto* child : e.getChildIterator())
            tags.add (child->getTagName());
        return tags;
    }

    // Searches subfolders too, because presets may lie in them and a temporary file could be left
    // beside its target.
    int numTemporaryFiles (const juce::File& folder)
    {
        int n = 0;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            n += QLPresetFile::isTemporaryFileName (f.getFileName()) ? 1 : 0;
        return n;
    }
} // namespace

//==============================================================================
TEST_F (PresetListTest, ListsEveryPresetFileOnceInCaseInsensitiveOrder)
{
    // Seven files give four names: the second A in Sub adds no entry, a bare extension has no name
    // to show, and notes.txt has the wrong extension.
    for (auto* path : { "b.vtrc", "A.vtrc", "c.vtrc", "Sub/A.vtrc", "Sub/Deeper/d.vtrc", ".vtrc", "notes.txt" })
        writeText (folder.getChildFile (path), "<ZUrevuvediRed/>");

    // A link back up the tree must not make the scan loop.
    folder.getChildFile ("Sub").getChildFile ("loop").createSymbolicLink (folder, true);

    auto& lib = makeLibrary (noFactoryPresets);
    EXPECT_EQ (lib.getPresetList(), juce::StringArray ({ "A", "b", "c", "d" }));

    LibraryRecorder recorder;
    lib.addListener (&recorder);
    // The content is not a preset, yet B2 gets listed: the list goes by file names and does not
    // look inside.
    writeText (folder.getChildFile ("B2.vtrc"), "<x/>");
    lib.updatePresetList();
    EXPECT_EQ (lib.getPresetList(), juce::StringArray ({ "A", "b", "B2", "c", "d" }));
    // One rescan sends one notice. The listener was added after the library was built, so nothing
    // earlier is in the log.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "list" }));
    lib.removeListener (&recorder);
}

// A name counts as used if it is a factory name, a file name or the name attribute inside a preset
// file. The two lookups differ in strictness: the collected names keep spellings apart, while
// finding a file by name ignores case.
TEST_F (PresetListTest, NamesInUseAndFilesOfNames)
{
    auto& lib = makeLibrary (group.get());

    writeUserPreset (folder.getChildFile ("Sub/File Name.vtrc"), "Inner Name");
    writeText (folder.getChildFile ("Foreign.vtrc"), "<Other name=\"Not Counted\"/>");
    // The lower-case root tag still counts as a preset, so both the file name and the inner name
    // are collected. They differ in case alone and both stay in the list.
    writeText (folder.getChildFile ("Same.vtrc"), "<zurevuvedired name=\"same\"/>");

    const auto names = lib.getAllPresetNames();
    EXPECT_EQ (names[0], "001 Vuvoze Vadirare") << "factory names first";
    for (auto* n : { "File Name", "Inner Name", "Foreign", "Same", "same", "002 Alternating Pulse" })
        EXPECT_TRUE (names.contains (n)) << n;
    EXPECT_FALSE (names.contains ("Not Counted"));
    EXPECT_EQ (names.size(), 8);

    // Blanks and tabs around the name are dropped and case is ignored before comparing with the
    // factory names.
    EXPECT_TRUE (lib.isFactoryPreset ("  001 vuvoze VADIRARE \t"));
    EXPECT_FALSE (lib.isFactoryPreset ("Same"));

    EXPECT_EQ (lib.getPresetFile ("001 Vuvoze Vadirare"), factoryFile ("001 Vuvoze Vadirare"));
    // An existing file is found in a subfolder and with other capitals. A name without a file, as
    // below, maps to a path directly in the folder.
    EXPECT_EQ (lib.getPresetFile ("file name"), folder.getChildFile ("Sub/File Name.vtrc"));
    EXPECT_EQ (lib.getPresetFile ("Brand New"), userFile ("Brand New"));
    // Dots at the end of an ordinary name are kept, while a name made of dots alone is refused
    // below.
    EXPECT_EQ (lib.getPresetFile ("Wait..."), userFile ("Wait..."));

    // Refusal is an empty File. Blank names, parent steps, path separators and a drive prefix all
    // give it, so callers must check for it before touching the disk.
    for (auto* refused : { "", "  ", "..", "../x", "a/b", "/etc/passwd", "C:x" })
        EXPECT_EQ (lib.getPresetFile (refused), juce::File()) << refused;

    // A device name may not be created, but names the file of that name wherever one can exist.
    EXPECT_EQ (lib.getPresetFile ("CON"), onWindows ? juce::File() : userFile ("CON"));
}

//==============================================================================
TEST_F (PresetOperationsTest, SaveWritesThePresetAndMakesItTheLoadedOne)
{
    auto& lib = makeLibrary (group.get());
    LibraryRecorder recorder;
    lib.addListener (&recorder);
    // The library view is opened first so that its closing by the save can be seen.
    manager().setShowLibrary (true, true);

    lib.savePreset ("My Sound");

    const auto file = userFile ("My Sound");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZUrevuvediRed");
    // The exact list fixes both the set of root attributes and their order in the file.
    EXPECT_EQ (attributeNames (*root),
               juce::StringArray ({ "plugin-version", "name", "favorite", "pv", "noQuickPresetsLoaded" }));
    EXPECT_EQ (root->getStringAttribute ("name"), "My Sound");
    EXPECT_EQ (root->getStringAttribute ("favorite"), "0");
    EXPECT_EQ (root->getStringAttribute ("noQuickPresetsLoaded"), "1");
    const auto tags = childTags (*root);
    // The two last tags are read by index from the end, so there must be at least two. Children
    // before them are left open here.
    ASSERT_GE (tags.size(), 2);
    EXPECT_EQ (tags[tags.size() - 2], "quickPresetsStatus");
    EXPECT_EQ (tags[tags.size() - 1], "quickPresets");

    EXPECT_EQ (lib.getLoadedPreset(), "My Sound");
    EXPECT_FALSE (manager().isLibraryShown());
    // The loaded name is announced before the list. Listeners may rely on that order, so swapping
    // the two steps in the save would fail here.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "loaded My Sound", "list" }));
    EXPECT_TRUE (lib.getPresetList().contains ("My Sound"));
    EXPECT_TRUE (popups().getMessages().empty());
    lib.removeListener (&recorder);
}

// Saving looks up an existing file first. A factory match makes the call a silent no-op; a user
// match is overwritten at its own path, even in a subfolder, instead of a second file being made
// at the top.
TEST_F (PresetOperationsTest, SaveIgnoresFactoryNamesAndReplacesUserPresetsWhereTheyLie)
{
    auto& lib = makeLibrary (group.get());
    LibraryRecorder recorder;
    lib.addListener (&recorder);

    // The bytes are compared, not just existence, so a rewrite with equal meaning but other
    // formatting would also be noticed.
    const auto before = readBytes (factoryFile ("002 Alternating Pulse"));
    lib.savePreset (" 002 alternating PULSE ");
    EXPECT_EQ (readBytes (factoryFile ("002 Alternating Pulse")), before);
    EXPECT_FALSE (userFile (" 002 alternating PULSE ").exists());
    EXPECT_TRUE (recorder.log.isEmpty());

    const auto nested = folder.getChildFile ("Sub/Mine.vtrc");
    writeUserPreset (nested, "Mine", true);
    lib.updatePresetList();
    // The rescan above logged its own notice, which must not mix with those of the save.
    recorder.log.clear();

    // The name finds Mine.vtrc despite the small letter. The file keeps its path, but the name
    // attribute takes the spelling passed here.
    lib.savePreset ("mine");
    auto root = juce::parseXML (nested);
    EXPECT_EQ (root->getStringAttribute ("name"), "mine");
    EXPECT_EQ (root->getStringAttribute ("favorite"), "0") << "the favourite mark of an overwritten preset is lost";
    EXPECT_FALSE (userFile ("mine").exists());
    EXPECT_EQ (recorder.log, juce::StringArray ({ "loaded mine", "list" }));
    EXPECT_TRUE (popups().getMessages().empty());
    lib.removeListener (&recorder);
}

TEST_F (PresetOperationsTest, FailedWritesReportAndKeepTheOldFile)
{
    auto& lib = makeLibrary (group.get());
    writeUserPreset (userFile ("Keep"), "Keep", true);
    lib.loadPresetWithName ("Keep");
    // Read before the limit applies, and compared later to prove that a failed write did not
    // truncate or half replace the file.
    const auto original = readBytes (userFile ("Keep"));
    LibraryRecorder recorder;
    lib.addListener (&recorder);

    {
        // The limit holds for this block alone, since the checks and the later steps need normal
        // writes again.
        const FailingWrites failing;
        lib.savePreset ("Keep");
        lib.setPresetFavorite ("Keep");
        EXPECT_FALSE (lib.renamePreset ("Keep", "Moved"));
    }

    EXPECT_EQ (readBytes (userFile ("Keep")), original);
    EXPECT_FALSE (userFile ("Moved").exists());
    // A failed write must also clean up its temporary file, or leftovers would pile up in the
    // preset folder.
    EXPECT_EQ (numTemporaryFiles (folder), 0);
    // Three operations fail but two popups appear, so one of them fails without telling the user.
    EXPECT_EQ (popupTypes (popups()),
               (std::vector<QLPopupType> { QLPopupType::presetSaveFailed, QLPopupType::presetSaveFailed }));
    EXPECT_EQ (popups().getMessages()[0].text, "Keep");
    // The favourite notice is sent although the flag could not be written. The failed save and
    // rename send none, so the loaded name and the list stay untouched.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "favourite" }));
    EXPECT_EQ (lib.getLoadedPreset(), "Keep");
    clearPopups (popups());

    // A folder where the file would go: the write fails, the folder stays.
    folder.getChildFile ("Dir.vtrc").createDirectory();
    lib.savePreset ("Dir");
    EXPECT_TRUE (folder.getChildFile ("Dir.vtrc").isDirectory());
    EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetSaveFailed });
    // A rename that cannot put its target in place must leave the source file whole.
    EXPECT_FALSE (lib.renamePreset ("Keep", "Dir"));
    EXPECT_EQ (readBytes (userFile ("Keep")), original);
    lib.removeListener (&recorder);
}

TEST_F (PresetOperationsTest, NamesThatLeaveTheFolderAreRefused)
{
    auto& lib = makeLibrary (group.get());
    writeUserPreset (userFile ("Inside"), "Inside");
    // The file outside really exists, so the refusals below cannot be explained by a missing file.
    // A path joined without a check would reach it.
    writeUserPreset (folder.getSiblingFile ("Outside.vtrc"), "Outside");
    const auto outside = folder.getSiblingFile ("Outside.vtrc");
    const auto outsideBytes = readBytes (outside);

    // Each bad name runs through every operation that takes one. Save and load report their
    // refusal with one popup each, so the popups are cleared before both.
    for (auto* name : { "../Outside", "a/b", "", "..", "C:x" })
    {
        clearPopups (popups());
        lib.savePreset (name);
        EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetSaveFailed }) << name;

        clearPopups (popups());
        lib.loadPresetWithName (name);
        EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetLoadFailed }) << name;

        EXPECT_FALSE (lib.removePreset (name)) << name;
        // The bad name is tried as the target and, in the next check, as the source, since both
        // ends of a rename become paths.
        EXPECT_FALSE (lib.renamePreset ("Inside", name)) << name;
        EXPECT_FALSE (lib.renamePreset (name, "Renamed")) << name;
        lib.setPresetFavorite (name);
        EXPECT_FALSE (lib.isPresetFavorite (name));
    }

    // After all rounds the outside file has its old bytes: nothing read as a bad name was written,
    // deleted or marked there.
    EXPECT_EQ (readBytes (outside), outsideBytes);
    EXPECT_FALSE (folder.getSiblingFile ("a").exists());
    EXPECT_TRUE (userFile ("Inside").existsAsFile());
    // Neither the refused saves nor the refused loads changed the loaded name from its empty
    // start.
    EXPECT_EQ (lib.getLoadedPreset(), "");

    // A host state naming a file outside the folder loads as "no preset".
    setLoadedName (lib, "../Outside");
    EXPECT_EQ (lib.getLoadedPreset(), "");
}

TEST_F (PresetOperationsTest, DeviceNamesAreRefusedWhereANameIsCreated)
{
    auto& lib = makeLibrary (group.get());
    writeUserPreset (userFile ("Inside"), "Inside");
    lib.updatePresetList();

    // The names vary in case, carry a number, an extension or a dollar sign, so the check has to
    // ignore case and look at the part before the dot.
    for (auto* name : { "Con", "Aux", "Nul", "COM1", "lpt9", "prn.x", "CONOUT$" })
    {
        SCOPED_TRACE (name);
        clearPopups (popups());
        lib.savePreset (name);
        EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetSaveFailed });
        EXPECT_FALSE (userFile (name).exists());

        clearPopups (popups());
        EXPECT_FALSE (lib.renamePreset ("Inside", name));
        // Unlike the save, a rename to such a name is refused without a popup. The return value is
        // the sole signal.
        EXPECT_TRUE (popups().getMessages().empty());
        EXPECT_TRUE (userFile ("Inside").existsAsFile());
        EXPECT_FALSE (userFile (name).exists());
    }

    EXPECT_EQ (lib.getLoadedPreset(), "");
}

// The ban applies to creating a name, not to using a file that already has it. Loading, marking,
// renaming away and deleting must therefore work, while saving and renaming back must not.
TEST_F (PresetOperationsTest, ExistingFilesWithDeviceNamesWorkLikeAnyOther)
{
    if (onWindows)
        GTEST_SKIP() << "no file can carry a device name here";

    auto& lib = makeLibrary (group.get());

    for (auto* name : { "Con", "Aux", "Nul", "COM1", "lpt9", "prn.x", "CONOUT$" })
    {
        SCOPED_TRACE (name);
        const auto renamed = "Renamed " + juce::String (name);
        writeUserPreset (userFile (name), name);
        lib.updatePresetList();
        EXPECT_TRUE (lib.getPresetList().contains (name));
        clearPopups (popups());

        lib.loadPresetWithName (name);
        EXPECT_TRUE (popups().getMessages().empty()) << "loads without a failure";
        EXPECT_EQ (lib.getLoadedPreset(), name);

        lib.setPresetFavorite (name);
        EXPECT_TRUE (lib.isPresetFavorite (name));

        // Saving over it creates the name anew: refused, the file stays as it was.
        const auto before = readBytes (userFile (name));
        lib.savePreset (name);
        EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetSaveFailed });
        EXPECT_EQ (readBytes (userFile (name)), before);
        clearPopups (popups());

        // Restoring a state refers to an existing file and creates none, so the name is accepted
        // here.
        setLoadedName (lib, name);
        EXPECT_EQ (lib.getLoadedPreset(), name) << "a host state keeps the name";

        EXPECT_TRUE (lib.renamePreset (name, renamed));
        EXPECT_FALSE (userFile (name).exists());
        EXPECT_TRUE (userFile (renamed).existsAsFile());
        EXPECT_EQ (lib.getLoadedPreset(), renamed);

        // The file had this name a moment ago, but giving it back counts as creating it.
        EXPECT_FALSE (lib.renamePreset (renamed, name)) << "the old name is not created again";
        EXPECT_TRUE (userFile (renamed).existsAsFile());

        // The rename moved the file away, so it is written again to give the removal something to
        // delete.
        writeUserPreset (userFile (name), name);
        lib.updatePresetList();
        EXPECT_TRUE (lib.removePreset (name));
        EXPECT_FALSE (userFile (name).exists());
        EXPECT_FALSE (lib.getPresetList().contains (name));
        // The popups were last cleared after the refused save, so this covers the rename, the
        // refused rename back and the removal.
        EXPECT_TRUE (popups().getMessages().empty());
    }
}

TEST_F (PresetOperationsTest, LoadReadsTheFileAsOneUndoStep)
{
    auto& lib = makeLibrary (group.get());

    auto doc = makeUserPreset ("Banked");
    // A root tag in small letters must load as well, since the tag is compared without regard to
    // case.
    doc.setTagName ("zurevuvedired");
    // The value 0 marks the bank as present in the file. Slot 1 is then described twice, by its
    // status attributes and by its own child element.
    doc.setAttribute ("noQuickPresetsLoaded", "0");
    auto* status = doc.createNewChildElement ("quickPresetsStatus");
    status->setAttribute ("quickPreset_occupied1", "1");
    status->setAttribute ("quickPreset_loaded1", "1");
    doc.createNewChildElement ("quickPresets")->createNewChildElement ("quickPreset1");
    folder.createDirectory();
    ASSERT_TRUE (QLPresetFile::writeDocument (userFile ("Banked"), doc));

    // Notes at the moment of each name notice whether an undo transaction is open, which cannot be
    // told once the load has returned.
    struct TransactionProbe : LibraryRecorder
    {
        QLUndoHistory* undo = nullptr;
        void loadedPresetChanged (const juce::String& name) override
        {
            LibraryRecorder::loadedPresetChanged (name);
            log.add (undo->isTransactionOpen() ? "open" : "closed");
        }
    } probe;
    // The pointer must be set before the probe is registered, because its callback uses it without
    // a check.
    probe.undo = &manager().getUndoHistory();
    lib.addListener (&probe);
    manager().setShowLibrary (true, false);

    lib.loadPresetWithName ("banked");

    EXPECT_EQ (lib.getLoadedPreset(), "banked") << "the name as passed";
    // The bank is announced first, then the name is cleared and then set. Both name changes happen
    // inside the open transaction, so one undo step covers them.
    EXPECT_EQ (probe.log, juce::StringArray ({ "quick", "loaded ", "open", "loaded banked", "open" }));
    EXPECT_FALSE (manager().getUndoHistory().isTransactionOpen()) << "the load's own transaction is committed";
    EXPECT_FALSE (manager().isLibraryShown());
    EXPECT_TRUE (lib.getQuickPresetStates()[1].occupied);
    EXPECT_TRUE (lib.getQuickPresetStates()[1].loaded);

    // Inside an open transaction the load adds none of its own.
    manager().getUndoHistory().beginTransaction();
    lib.loadPresetWithName ("Banked");
    // The transaction opened above is still open after the load, so the load did not commit what
    // its caller began. The caller does that itself.
    EXPECT_TRUE (manager().getUndoHistory().isTransactionOpen());
    manager().getUndoHistory().commitTransaction();
    lib.removeListener (&probe);
}

TEST_F (PresetOperationsTest, UnreadablePresetsDoNotLoad)
{
    auto& lib = makeLibrary (group.get());
    // A good preset is loaded first so that a failed load can be seen to leave it in place.
    lib.loadPresetWithName ("002 Alternating Pulse");
    LibraryRecorder recorder;
    lib.addListener (&recorder);

    writeText (userFile ("Foreign"), "<Other/>");
    // The root element is never closed, so parsing fails.
    writeText (userFile ("Broken"), "<ZUrevuvediRed>");
    // This one is well formed, but a preset that declares its own entities is refused all the
    // same.
    writeText (userFile ("Entity"), "<!DOCTYPE z [<!ENTITY e \"x\">]><ZUrevuvediRed name=\"&e;\"/>");

    for (auto* name : { "Missing", "Foreign", "Broken", "Entity" })
    {
        clearPopups (popups());
        lib.loadPresetWithName (name);
        // Stops the test if there is no popup, since the next check reads the first message by
        // index.
        ASSERT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetLoadFailed }) << name;
        EXPECT_EQ (popups().getMessages()[0].text, name);
    }

    EXPECT_EQ (lib.getLoadedPreset(), "002 Alternating Pulse");
    EXPECT_TRUE (recorder.log.isEmpty());
    lib.removeListener (&recorder);
}

TEST_F (PresetOperationsTest, NextAndPreviousWrapAroundTheList)
{
    auto& lib = makeLibrary (noFactoryPresets);
    for (auto* name : { "A", "B", "C" })
        writeUserPreset (userFile (name), name);
    lib.updatePresetList();

    struct Case
    {
        const char* loaded;
        bool next;
        const char* expected;
    };

    // With A, B, C listed, next after C wraps to A and previous before A wraps to C. An empty or
    // unlisted name has no position, so next starts at the first entry and previous at the last.
    const Case cases[] = {
        { "A", true, "B" },  { "C", true, "A" },  { "", true, "A" },  { "Gone", true, "A" },
        { "B", false, "A" }, { "A", false, "C" }, { "", false, "C" }, { "Gone", false, "C" },
    };

    for (const auto& c : cases)
    {
        // Sets the starting point directly, so each case is independent of where the one before it
        // ended.
        setLoadedName (lib, c.loaded);
        c.next ? lib.loadNextPreset() : lib.loadPreviousPreset();
        EXPECT_EQ (lib.getLoadedPreset(), c.expected) << c.loaded << (c.next ? " next" : " previous");
    }

    // With one entry left, both directions wrap onto that entry.
    userFile ("B").deleteFile();
    userFile ("C").deleteFile();
    lib.updatePresetList();
    for (bool next : { true, false })
    {
        setLoadedName (lib, "A");
        next ? lib.loadNextPreset() : lib.loadPreviousPreset();
        EXPECT_EQ (lib.getLoadedPreset(), "A");
    }

    userFile ("A").deleteFile();
    lib.updatePresetList();
    LibraryRecorder recorder;
    lib.addListener (&recorder);
    // On an empty list both calls return without a notice or a popup: having nothing to step to is
    // not a failed load.
    lib.loadNextPreset();
    lib.loadPreviousPreset();
    EXPECT_TRUE (recorder.log.isEmpty());
    EXPECT_TRUE (popups().getMessages().empty());
    lib.removeListener (&recorder);
}

TEST_F (PresetOperationsTest, StartupPresetComesFromTheBuiltInCopy)
{
    auto& lib = makeLibrary (group.get());
    // With the file gone, a successful load can come from the embedded data alone.
    factoryFile ("001 Vuvoze Vadirare").deleteFile();
    // Occupies a slot beforehand, otherwise the emptied bank checked below would prove nothing.
    lib.quickPresetClicked (3);

    LibraryRecorder recorder;
    lib.addListener (&recorder);
    EXPECT_TRUE (lib.loadStartupPreset());
    EXPECT_EQ (lib.getLoadedPreset(), "001 Vuvoze Vadirare");
    // No list notice appears, because the start-up load does not change the folder.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "quick", "loaded ", "loaded 001 Vuvoze Vadirare" }));
    EXPECT_FALSE (lib.getQuickPresetStates()[3].occupied) << "the start-up preset empties the bank";
    lib.removeListener (&recorder);

    // Without a sequencer child, or under another name, nothing is loaded.
    const std::string noSequencer = "<ZUrevuvediRed name=\"001 Vuvoze Vadirare\"/>";
    // The entry takes a raw pointer and a length, so the string is a named local that stays alive
    // for as long as the presets are used.
    const QLFactoryPresets malformed ({ { "001 Vuvoze Vadirare", noSequencer.data(), (int) noSequencer.size() } });
    EXPECT_FALSE (makeLibrary (malformed).loadStartupPreset());

    const FixtureGroup renamed (std::vector<FixtureGroup::Entry> { { "001 Other", {} } });
    EXPECT_FALSE (makeLibrary (renamed.get()).loadStartupPreset());
}

TEST_F (PresetOperationsTest, DeleteRemovesUserPresetsOnly)
{
    auto& lib = makeLibrary (group.get());
    writeUserPreset (userFile ("Mine"), "Mine");
    writeUserPreset (userFile ("Other"), "Other");
    lib.updatePresetList();
    lib.loadPresetWithName ("Mine");
    // Fills a slot in memory, to show later that deleting the loaded preset does not empty the
    // bank.
    lib.quickPresetClicked (0);

    LibraryRecorder recorder;
    lib.addListener (&recorder);

    EXPECT_FALSE (lib.removePreset ("001 Vuvoze Vadirare"));
    EXPECT_TRUE (factoryFile ("001 Vuvoze Vadirare").existsAsFile());

    EXPECT_TRUE (lib.removePreset ("Mine"));
    EXPECT_FALSE (userFile ("Mine").exists());
    EXPECT_EQ (lib.getLoadedPreset(), "");
    // Deleting the loaded preset clears the loaded name first and then announces the new list.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "loaded ", "list" }));
    EXPECT_FALSE (lib.getPresetList().contains ("Mine"));
    EXPECT_TRUE (lib.getQuickPresetStates()[0].occupied) << "the bank in memory stays";

    recorder.log.clear();
    // The file vanishes without the library knowing, so its list still holds the name. Removal
    // then succeeds by dropping the entry.
    userFile ("Other").deleteFile();
    EXPECT_TRUE (lib.removePreset ("Other")) << "a file already gone counts as deleted";
    EXPECT_FALSE (lib.getPresetList().contains ("Other"));
    // Other was not the loaded preset, so there is no name notice this time.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "list" }));

    folder.getChildFile ("Dir.vtrc").createDirectory();
    // A folder that carries the name of a preset file is not a preset and must not be deleted.
    EXPECT_FALSE (lib.removePreset ("Dir"));
    EXPECT_TRUE (folder.getChildFile ("Dir.vtrc").isDirectory());
    lib.removeListener (&recorder);
}

TEST_F (PresetOperationsTest, RenameMovesTheFileAndFollowsTheLoadedPreset)
{
    auto& lib = makeLibrary (group.get());
    // The old file lies in a subfolder while the new one is expected at the top, so the rename
    // does not keep the subfolder.
    writeUserPreset (folder.getChildFile ("Sub/Old.vtrc"), "Old");
    writeUserPreset (userFile ("Taken"), "Taken");
    lib.updatePresetList();
    lib.loadPresetWithName ("Old");
    lib.quickPresetClicked (2);
    // Read from the file after the click, so the later comparison is with what the disk held just
    // before the rename.
    const auto bankBefore =
        QLPresetFile::findChild (*juce::parseXML (folder.getChildFile ("Sub/Old.vtrc")), "quickPresets")->toString();

    LibraryRecorder recorder;
    lib.addListener (&recorder);

    EXPECT_TRUE (lib.renamePreset ("Old", "New"));
    EXPECT_FALSE (folder.getChildFile ("Sub/Old.vtrc").exists());
    auto moved = juce::parseXML (userFile ("New"));
    ASSERT_NE (moved, nullptr);
    EXPECT_EQ (moved->getStringAttribute ("name"), "New");
    EXPECT_EQ (QLPresetFile::findChild (*moved, "quickPresets")->toString(), bankBefore)
        << "the bank moves with the file";
    EXPECT_EQ (lib.getLoadedPreset(), "New");
    EXPECT_EQ (recorder.log, juce::StringArray ({ "loaded New", "list" }));
    EXPECT_TRUE (lib.getPresetList().contains ("New"));
    EXPECT_FALSE (lib.getPresetList().contains ("Old"));

    // Names in use, in any case and with blanks around them, are refused with the question.
    for (auto* clash : { " taken ", "001 VUVOZE Vadirare" })
    {
        recorder.log.clear();
        clearPopups (popups());
        EXPECT_FALSE (lib.renamePreset ("New", clash));
        ASSERT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetNameExists });
        // The message repeats the name as passed, including its blanks, although the comparison
        // ignored them.
        EXPECT_EQ (popups().getMessages()[0].text, clash);
        // A clash still sends a list notice, unlike the refusals further down.
        EXPECT_EQ (recorder.log, juce::StringArray ({ "list" }));
    }
    clearPopups (popups());

    recorder.log.clear();
    // A factory source, a blank target and a missing source are refused quietly: no popup, no
    // notice and no file moved.
    EXPECT_FALSE (lib.renamePreset ("002 Alternating Pulse", "Anything"));
    EXPECT_FALSE (lib.renamePreset ("New", "   "));
    EXPECT_FALSE (lib.renamePreset ("Missing", "Fresh"));
    EXPECT_TRUE (recorder.log.isEmpty());
    EXPECT_TRUE (popups().getMessages().empty());
    EXPECT_TRUE (userFile ("New").existsAsFile());
    lib.removeListener (&recorder);
}

TEST_F (PresetOperationsTest, FavouriteToggleRewritesTheFlag)
{
    auto& lib = makeLibrary (group.get());
    auto doc = makeUserPreset ("Fav");
    // Any value read as true counts as marked, not just 1. The toggle then writes the plain form,
    // here 0.
    doc.setAttribute ("favorite", "yes");
    // An attribute the library does not know must survive the rewrite, so the toggle has to edit
    // the parsed document and not build a new one.
    doc.setAttribute ("unknown", "kept");
    folder.createDirectory();
    ASSERT_TRUE (QLPresetFile::writeDocument (userFile ("Fav"), doc));
    writeText (userFile ("Foreign"), "<Other favorite=\"1\"/>");

    LibraryRecorder recorder;
    lib.addListener (&recorder);

    EXPECT_TRUE (lib.isPresetFavorite ("Fav"));
    lib.setPresetFavorite ("Fav");
    auto root = juce::parseXML (userFile ("Fav"));
    EXPECT_EQ (root->getStringAttribute ("favorite"), "0");
    EXPECT_EQ (root->getStringAttribute ("unknown"), "kept");
    EXPECT_EQ (attributeNames (*root)[2], "favorite") << "attributes keep their order";
    EXPECT_FALSE (lib.isPresetFavorite ("Fav"));
    lib.setPresetFavorite ("Fav");
    EXPECT_TRUE (lib.isPresetFavorite ("Fav"));

    EXPECT_TRUE (lib.isPresetFavorite ("Foreign")) << "the query does not check the root tag";
    const auto foreign = readBytes (userFile ("Foreign"));
    // The query accepts this file, but the toggle checks the root tag and leaves its bytes alone.
    lib.setPresetFavorite ("Foreign");
    EXPECT_EQ (readBytes (userFile ("Foreign")), foreign);
    lib.setPresetFavorite ("Vanished");

    // Four calls give four notices, including those for the foreign and the missing file where
    // nothing was written. The notice does not prove that a flag changed.
    EXPECT_EQ (recorder.log, juce::StringArray ({ "favourite", "favourite", "favourite", "favourite" }));
    EXPECT_TRUE (popups().getMessages().empty());

    // Factory presets can be marked, and the mark survives the next installation.
    lib.setPresetFavorite ("002 Alternating Pulse");
    lib.removeListener (&recorder);
    // A second library on the same folder installs the factory presets again and must not
    // overwrite the marked file with the unmarked original.
    EXPECT_TRUE (makeLibrary (group.get()).isPresetFavorite ("002 Alternating Pulse"));
}
