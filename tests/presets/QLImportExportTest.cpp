/*
 * Tests copying preset files into the library folder and out to another one. Both operations hand
 * their work to a background job and report through popups, a progress value and listener calls,
 * so the tests start a job, pump messages until the expected popup or call appears, and only then
 * compare files. Imports that would overwrite a file are held back until the replace question is
 * answered. The last two tests destroy the library while a job or its result may still be pending.
 */
#include "QLPresetsTestSupport.h"

#include "presets/QLPresetNameValidator.h"

using namespace presettest;

namespace
{
    using ImportExportTest = LibraryTest;

    bool hasPopup (const QLPopupController& controller, QLPopupType type)
    {
        for (const auto& m : controller.getMessages())
            if (m.type == type)
                return true;
        return false;
    }

    // Keeps the controller's order, which lets tests check the order in which failures were
    // reported.
    std::vector<QLPopupController::Message> messagesOfType (const QLPopupController& controller, QLPopupType type)
    {
        std::vector<QLPopupController::Message> result;
        for (const auto& m : controller.getMessages())
            if (m.type == type)
                result.push_back (m);
        return result;
    }
} // namespace

TEST_F (ImportExportTest, ImportCopiesPresetFilesAndAsksBeforeReplacing)
{
    auto& lib = makeLibrary (group.get());
    const auto source = qltest::makeTempFolder ("import");

    writeUserPreset (source.getChildFile ("New One.vtrc"), "New One");
    writeUserPreset (source.getChildFile ("Capital.VTRC"), "Capital");
    writeText (source.getChildFile ("notes.txt"), "not a preset");
    // A folder with the preset extension, to show that the name alone does not make an entry
    // importable.
    source.getChildFile ("Folder.vtrc").createDirectory();
    writeUserPreset (source.getChildFile ("Existing.vtrc"), "Existing from import");
    writeUserPreset (source.getChildFile ("Other.vtrc"), "Other from import");
    writeUserPreset (userFile ("Existing"), "Existing");
    writeUserPreset (userFile ("Other"), "Other");
    const auto existingBefore = readBytes (userFile ("Existing"));

    LibraryRecorder recorder;
    lib.addListener (&recorder);

    // The first two entries are copied, the next three fail, and Existing and Other clash with
    // library files. The final entry is the library's own Other.vtrc: it must show up neither as a
    // failure nor as a second line in the question.
    const juce::Array<juce::File> files { source.getChildFile ("New One.vtrc"), source.getChildFile ("Capital.VTRC"),
                                          source.getChildFile ("notes.txt"),    source.getChildFile ("Folder.vtrc"),
                                          source.getChildFile ("Missing.vtrc"), source.getChildFile ("Existing.vtrc"),
                                          source.getChildFile ("Other.vtrc"),   userFile ("Other") };
    // With false, clashing files are left alone and collected into one question instead of being
    // overwritten.
    lib.importFiles (files, false);

    const auto importing = messagesOfType (popups(), QLPopupType::importing);
    ASSERT_EQ (importing.size(), 1u) << "the progress popup is shown at once";
    // The popup points at the library's own progress value, so it follows the job without further
    // messages.
    EXPECT_EQ (importing[0].progress.get(), &lib.getImportProgress());
    // The path is updated by the call itself, before any message is pumped. The last entry lies in
    // the library folder, hence that folder and not the source.
    EXPECT_EQ (lib.getLastPath(), folder) << "the folder of the last file";
    ASSERT_TRUE (qltest::pumpUntil ([&] { return hasPopup (popups(), QLPopupType::replacePresets); }));

    EXPECT_FALSE (hasPopup (popups(), QLPopupType::importing));
    EXPECT_EQ (lib.getImportProgress().load(), 1.0);
    EXPECT_EQ (readBytes (userFile ("New One")), readBytes (source.getChildFile ("New One.vtrc")));
    // The extension matches in any case, and the copy keeps the spelling of the original name.
    EXPECT_TRUE (folder.getChildFile ("Capital.VTRC").existsAsFile());
    EXPECT_EQ (readBytes (userFile ("Existing")), existingBefore) << "not replaced without asking";
    EXPECT_TRUE (lib.getPresetList().contains ("New One"));
    EXPECT_TRUE (recorder.log.contains ("list"));

    const auto failures = messagesOfType (popups(), QLPopupType::importFailed);
    ASSERT_EQ (failures.size(), 3u);
    EXPECT_EQ (failures[0].text, "notes.txt");
    EXPECT_EQ (failures[1].text, "Folder.vtrc");
    EXPECT_EQ (failures[2].text, "Missing.vtrc");

    const auto question = messagesOfType (popups(), QLPopupType::replacePresets);
    ASSERT_EQ (question.size(), 1u);
    EXPECT_EQ (question[0].text, "Existing.vtrc\nOther.vtrc\n");

    // YES imports the two again, overwriting.
    popups().removePopupMessage (QLPopupType::replacePresets, 1);
    // The job copies on a worker: wait for both files and for its progress popup to close.
    const auto copied = [&]
    {
        return readBytes (userFile ("Existing")) == readBytes (source.getChildFile ("Existing.vtrc"))
               && readBytes (userFile ("Other")) == readBytes (source.getChildFile ("Other.vtrc"));
    };
    ASSERT_TRUE (qltest::pumpUntil ([&] { return copied() && ! hasPopup (popups(), QLPopupType::importing); }));
    EXPECT_FALSE (hasPopup (popups(), QLPopupType::replacePresets));
    // The recorder is local while the library belongs to the fixture and outlives it, so it has to
    // be unregistered before the test returns.
    lib.removeListener (&recorder);
}

TEST_F (ImportExportTest, FilesWithDeviceNamesAreSkippedAndReported)
{
    auto& lib = makeLibrary (group.get());
    const auto source = qltest::makeTempFolder ("import");
    // Windows reserves device names whatever their case and whatever follows the first dot, so
    // "aux" and "nul.x" count. "Console" merely begins with one and is allowed.
    const juce::StringArray fileNames {
        "Con.vtrc", "Fine.vtrc", "aux.VTRC", "COM1.vtrc", "nul.x.vtrc", "Console.vtrc"
    };

    for (const auto& fileName : fileNames)
        writeUserPreset (source.getChildFile (fileName), QLPresetFile::presetNameOf (source.getChildFile (fileName)));

    juce::Array<juce::File> files;
    for (const auto& fileName : fileNames)
        files.add (source.getChildFile (fileName));

    // With true, existing files would be replaced without a question, so the importing popup is
    // the only one to wait for.
    lib.importFiles (files, true);
    ASSERT_TRUE (qltest::pumpUntil ([&] { return ! hasPopup (popups(), QLPopupType::importing); }));

    std::vector<juce::String> reported;
    for (const auto& m : messagesOfType (popups(), QLPopupType::importFailed))
        reported.push_back (m.text);
    // Failures follow the order of the file list, with Fine and Console left out.
    EXPECT_EQ (reported, (std::vector<juce::String> { "Con.vtrc", "aux.VTRC", "COM1.vtrc", "nul.x.vtrc" }));

    for (const auto& fileName : fileNames)
    {
        // The expectation comes from the validator, so this loop checks that the import agrees
        // with it, while the literal list above fixes which names are meant.
        const bool device = QLPresetNameValidator::isDeviceName (QLPresetFile::presetNameOf (juce::File (fileName)));
        EXPECT_EQ (folder.getChildFile (fileName).exists(), ! device) << fileName;
    }

    EXPECT_TRUE (lib.getPresetList().contains ("Fine"));
    EXPECT_TRUE (lib.getPresetList().contains ("Console"));
    EXPECT_FALSE (lib.getPresetList().contains ("Con"));
}

TEST_F (ImportExportTest, AnsweringNoOrCancellingChangesNothing)
{
    auto& lib = makeLibrary (group.get());
    const auto source = qltest::makeTempFolder ("import");
    writeUserPreset (source.getChildFile ("Existing.vtrc"), "Imported");
    writeUserPreset (userFile ("Existing"), "Existing");
    const auto before = readBytes (userFile ("Existing"));

    // An empty list must return early: no progress popup, and the last path stays as it was.
    lib.importFiles ({}, false);
    EXPECT_TRUE (popups().getMessages().empty());
    EXPECT_EQ (lib.getLastPath(), folder);

    lib.importFiles ({ source.getChildFile ("Existing.vtrc") }, false);
    // The last path moves when the import starts, so declining the question later does not restore
    // it.
    EXPECT_EQ (lib.getLastPath(), source);
    ASSERT_TRUE (qltest::pumpUntil ([&] { return hasPopup (popups(), QLPopupType::replacePresets); }));
    // Closing the question with 0 declines; the first test accepts with 1.
    popups().removePopupMessage (QLPopupType::replacePresets, 0);
    // Allows time for an unwanted copy to happen, as there is no event to wait for when nothing
    // should change.
    qltest::pumpMessages (100);
    EXPECT_EQ (readBytes (userFile ("Existing")), before);
    EXPECT_TRUE (popups().getMessages().empty());
}

TEST_F (ImportExportTest, ExportCopiesEveryFileIntoOneFolder)
{
    auto& lib = makeLibrary (group.get());
    // These files appear after the library was made, and the export is still expected to include
    // them.
    writeUserPreset (userFile ("Top"), "Top");
    writeUserPreset (folder.getChildFile ("Sub/Nested.vtrc"), "Nested");
    writeText (folder.getChildFile (".hidden"), "hidden");
    // Shares its name with a factory preset, so the two collide once the folder tree is flattened.
    writeText (folder.getChildFile ("Sub/001 Vuvoze Vadirare.vtrc"), "user copy");
    const auto destination = qltest::makeTempFolder ("export");

    LibraryRecorder recorder;
    lib.addListener (&recorder);
    lib.exportPresetsTo (destination);

    // The list notification serves as the sign that copying has ended; the short pump after it
    // lets the progress popup close.
    ASSERT_TRUE (qltest::pumpUntil ([&] { return recorder.log.contains ("list"); }, 5000));
    qltest::pumpMessages (20);
    EXPECT_FALSE (hasPopup (popups(), QLPopupType::exporting)) << "shown, then closed";
    EXPECT_EQ (lib.getExportProgress().load(), 1.0);

    for (auto* name : { "Top.vtrc", "Nested.vtrc", ".hidden", "002 Alternating Pulse.vtrc", "003 Analog Mids.vtrc" })
        EXPECT_TRUE (destination.getChildFile (name).existsAsFile()) << name;
    // Seven source files give six results: Top, Nested, .hidden and three factory names, because
    // both files called 001 Vuvoze Vadirare end up as one.
    EXPECT_EQ (destination.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 6) << "flat";
    const auto same = readBytes (destination.getChildFile ("001 Vuvoze Vadirare.vtrc"));
    EXPECT_TRUE (same == "user copy" || same == group.bytes (0)) << "one file of that name, the one copied last";
    EXPECT_TRUE (popups().getMessages().empty());
    lib.removeListener (&recorder);
}

TEST_F (ImportExportTest, ExportFailuresAreReported)
{
    auto& lib = makeLibrary (group.get());
    const auto destination = qltest::makeTempFolder ("export");

    // An empty path and a missing folder are ignored silently, unlike the existing plain file
    // below, which raises a popup.
    lib.exportPresetsTo (juce::File());
    lib.exportPresetsTo (destination.getChildFile ("missing"));
    EXPECT_TRUE (popups().getMessages().empty());

    writeText (destination.getChildFile ("a file"), "x");
    lib.exportPresetsTo (destination.getChildFile ("a file"));
    EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::exportFailed });
    clearPopups (popups());

    // A folder of the same name blocks the copy of just this preset.
    destination.getChildFile ("002 Alternating Pulse.vtrc").createDirectory();
    lib.exportPresetsTo (destination);
    ASSERT_TRUE (qltest::pumpUntil ([&] { return hasPopup (popups(), QLPopupType::exportFilesFailed); }, 5000));
    // The failure popup can appear while the job's progress popup is still open, so the end is
    // awaited separately.
    ASSERT_TRUE (qltest::pumpUntil ([&] { return ! hasPopup (popups(), QLPopupType::exporting); }, 5000));
    const auto failures = messagesOfType (popups(), QLPopupType::exportFilesFailed);
    ASSERT_EQ (failures.size(), 1u);
    // The popup names the source file by its full path, not the destination that could not be
    // written.
    EXPECT_EQ (failures[0].text, factoryFile ("002 Alternating Pulse").getFullPathName());
    EXPECT_TRUE (destination.getChildFile ("001 Vuvoze Vadirare.vtrc").existsAsFile()) << "the export goes on";
}

TEST_F (ImportExportTest, DestroyingTheLibraryDuringAnExportIsClean)
{
    // 400 files of 2000 characters keep the job busy long enough that destruction is likely to
    // fall in the middle of copying.
    for (int i = 0; i < 400; ++i)
        writeText (folder.getChildFile ("Many/" + juce::String (i) + ".vtrc"),
                   juce::String::repeatedString ("x", 2000));

    for (int round = 0; round < 5; ++round)
    {
        auto& lib = makeLibrary (group.get());
        const auto destination = qltest::makeTempFolder ("export");
        lib.exportPresetsTo (destination);
        // Waits 0 to 4 milliseconds depending on the round, so the library goes at different
        // stages of the job.
        juce::Thread::sleep (round);
        library.reset();

        // Counted after the library is gone; the same count 20 milliseconds later shows that no
        // worker is still copying.
        const auto copied = destination.findChildFiles (juce::File::findFiles, false).size();
        juce::Thread::sleep (20);
        EXPECT_EQ (destination.findChildFiles (juce::File::findFiles, false).size(), copied)
            << "the job stopped with the library";
    }

    // Progress popups left behind by the stopped jobs still read a live value.
    qltest::pumpMessages (50);
    for (const auto& m : messagesOfType (popups(), QLPopupType::exporting))
    {
        ASSERT_NE (m.progress, nullptr);
        EXPECT_LE (m.progress->load(), 1.0);
    }
    clearPopups (popups());
}

TEST_F (ImportExportTest, AnImportResultFindsNoLibraryAfterItWent)
{
    const auto source = qltest::makeTempFolder ("import");
    writeUserPreset (source.getChildFile ("Late.vtrc"), "Late");

    auto& lib = makeLibrary (group.get());
    // No messages are pumped between this call and the reset, so a result meant for the message
    // thread cannot arrive while the library exists. The file bad.txt would raise importFailed if
    // that result were still acted on.
    lib.importFiles ({ source.getChildFile ("Late.vtrc"), source.getChildFile ("bad.txt") }, false);
    library.reset();

    // Gives the late result its chance to run with the library gone.
    qltest::pumpMessages (200);
    EXPECT_FALSE (hasPopup (popups(), QLPopupType::importFailed)) << "the posted result did nothing";
    clearPopups (popups());
}
