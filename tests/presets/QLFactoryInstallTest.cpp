/*
 * Exercises the installation of built-in presets into the Factory folder that happens when a
 * library is made. Tests first arrange files on disk, then call makeLibrary, then compare the
 * folder with the fixture group's bytes and look at the popups raised. Where a second start is
 * needed, the first library is destroyed before the files are changed. The last tests run several
 * installations at once, in threads and then in child processes that launch this same executable,
 * and expect the same folder as after a single run.
 */
#include "presets/QLFactoryInstaller.h"

#include "QLPresetsTestSupport.h"

#include <cstdlib>
#include <thread>

using namespace presettest;

namespace
{
    using FactoryInstallTest = LibraryTest;

    // Carries the library folder from the parent test to its child processes; the child test skips
    // itself when it is unset.
    constexpr const char* childFolderVariable = "VELTRACE_FACTORY_INSTALL_CHILD_FOLDER";

    /** The expected file of a favourite: the built-in document with "favorite" set, in the preset format. */
    std::string favouriteBytes (const FixtureGroup& group, int index)
    {
        // Serialised with QLPresetFile::toBytes rather than by text replacement, so the comparison
        // covers the layout the preset format gives a marked document.
        auto root = juce::parseXML (juce::String (group.bytes (index)));
        root->setAttribute ("favorite", "1");
        const auto block = QLPresetFile::toBytes (*root);
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    // The favourites are indices into the group: { 0, 2 } expects the first and third files with
    // the mark and the second exactly as built in. Extra files in the folder are not noticed here,
    // so tests check strays themselves.
    void expectInstalled (const FixtureGroup& group, const juce::File& factory, const std::vector<int>& favourites = {})
    {
        for (int i = 0; i < group.get().size(); ++i)
        {
            const auto file = factory.getChildFile (group.get().getName (i) + ".vtrc");
            const bool favourite = std::find (favourites.begin(), favourites.end(), i) != favourites.end();
            EXPECT_EQ (readBytes (file), favourite ? favouriteBytes (group, i) : group.bytes (i))
                << file.getFullPathName();
        }
    }
} // namespace

TEST_F (FactoryInstallTest, FirstStartCreatesTheFoldersAndWritesEveryFileByteForByte)
{
    // The folder must not exist yet, otherwise its creation would not be tested.
    ASSERT_FALSE (folder.exists());
    auto& lib = makeLibrary (group.get());

    EXPECT_TRUE (folder.getChildFile ("Factory").isDirectory());
    expectInstalled (group, lib.getFactoryPresetsFolder());
    EXPECT_EQ (lib.getPresetList(),
               juce::StringArray ({ "001 Vuvoze Vadirare", "002 Alternating Pulse", "003 Analog Mids" }));
    EXPECT_TRUE (popups().getMessages().empty());
    EXPECT_EQ (lib.getLastPath(), folder);
}

TEST_F (FactoryInstallTest, FavouriteMarksSurviveReinstallationAndRenames)
{
    makeLibrary (group.get());
    // The library goes before the files are edited, so the next makeLibrary acts as a fresh start
    // on the changed folder.
    library.reset();

    // An installed favourite stays one; an edited non-favourite is rewritten byte for byte.
    writeText (factoryFile ("001 Vuvoze Vadirare"),
               juce::String (group.bytes (0)).replace ("favorite=\"0\"", "favorite=\"yes\""));
    writeText (factoryFile ("002 Alternating Pulse"),
               juce::String (group.bytes (1)).replace ("fixture=", "edited=\"1\" fixture="));

    // The favourite file of a former name carries its mark to the renamed preset.
    factoryFile ("003 Analog Mids").deleteFile();
    // With the preset's own file deleted above, this marked file with the same number, 003, is the
    // only source for the mark of "003 Analog Mids".
    writeUserPreset (factoryFile ("003 Old Mids"), "003 Old Mids", true);

    makeLibrary (group.get());

    // Index 0 was marked "yes" on disk and is expected back as "1", the form favouriteBytes
    // writes. Index 2 took its mark from "003 Old Mids". Index 1 is absent from the list, so its
    // edit must be gone.
    expectInstalled (group, factoryFile ("x").getParentDirectory(), { 0, 2 });
    EXPECT_FALSE (factoryFile ("003 Old Mids").exists());
    EXPECT_TRUE (library->isPresetFavorite ("003 Analog Mids"));
    EXPECT_TRUE (popups().getMessages().empty());

    // A former name counts only when the preset's own file is missing.
    writeText (factoryFile ("003 Old Mids"),
               juce::String (group.bytes (0)).replace ("favorite=\"0\"", "favorite=\"1\""));
    writeText (factoryFile ("003 Analog Mids"), juce::String (group.bytes (2)));
    makeLibrary (group.get());
    // Both files existed this time, the old name marked and the own file unmarked, and the own
    // file decides.
    EXPECT_FALSE (library->isPresetFavorite ("003 Analog Mids"));
}

TEST_F (FactoryInstallTest, CleanUpDeletesStrayPresetsAtTheTopOnly)
{
    const auto factory = folder.getChildFile ("Factory");
    // Of the files placed here only this one may go: it has the preset extension, lies directly in
    // Factory, is not a built-in name and does not look like a temporary file.
    writeUserPreset (factory.getChildFile ("User.vtrc"), "User");
    writeUserPreset (factory.getChildFile ("Sub/Kept.vtrc"), "Kept");
    writeText (factory.getChildFile ("notes.txt"), "notes");
    writeText (factory.getChildFile ("001 Vuvoze Vadirare_temp1a2b3c.vtrc"), "half written");
    writeText (factory.getChildFile (".002 Alternating Pulse.vtrc.1-2-3.tmp"), "half written");

    auto& lib = makeLibrary (group.get());

    EXPECT_FALSE (factory.getChildFile ("User.vtrc").exists());
    EXPECT_TRUE (factory.getChildFile ("Sub/Kept.vtrc").existsAsFile());
    EXPECT_TRUE (factory.getChildFile ("notes.txt").existsAsFile());
    EXPECT_TRUE (factory.getChildFile ("001 Vuvoze Vadirare_temp1a2b3c.vtrc").existsAsFile())
        << "another writer's temporary file";
    EXPECT_TRUE (factory.getChildFile (".002 Alternating Pulse.vtrc.1-2-3.tmp").existsAsFile());
    EXPECT_TRUE (lib.isFactoryPreset ("Kept")) << "a preset in a subfolder of Factory counts as factory";
    EXPECT_TRUE (lib.getPresetList().contains ("Kept"));
    EXPECT_FALSE (lib.getPresetList().contains ("User"));
    expectInstalled (group, factory);
}

TEST_F (FactoryInstallTest, FilesThatAlreadyMatchAreNotRewritten)
{
    makeLibrary (group.get());
    library.reset();

    const auto unchanged = factoryFile ("001 Vuvoze Vadirare");
    const auto changed = factoryFile ("002 Alternating Pulse");
    // JUCE counts months from 0, so this is 1 January 2001, a time no rewrite during the test
    // could produce.
    const juce::Time old (2001, 0, 1, 0, 0);
    writeText (changed, "<ZUrevuvediRed name=\"edited\"/>");
    // The times are set after the edit above, since writing a file renews its modification time.
    ASSERT_TRUE (unchanged.setLastModificationTime (old));
    ASSERT_TRUE (changed.setLastModificationTime (old));

    makeLibrary (group.get());

    EXPECT_EQ (unchanged.getLastModificationTime(), old);
    EXPECT_NE (changed.getLastModificationTime(), old);
    expectInstalled (group, unchanged.getParentDirectory());
}

TEST_F (FactoryInstallTest, FailuresRaiseOneInstallPopup)
{
    // The factory folder cannot be made: no installation, the names still count.
    folder.createDirectory();
    writeText (folder.getChildFile ("Factory"), "a file in the way");
    auto& blocked = makeLibrary (group.get());
    EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::factoryInstallFailed });
    EXPECT_EQ (popups().getMessages()[0].text, "");
    EXPECT_TRUE (blocked.isFactoryPreset ("002 Alternating Pulse"));
    EXPECT_TRUE (blocked.getPresetList().isEmpty());
    clearPopups (popups());
    // Removes the obstacle so that the second half can have a real Factory folder.
    folder.getChildFile ("Factory").deleteFile();

    // A folder in place of one preset and an empty built-in document: the others are installed.
    folder.getChildFile ("Factory/002 Alternating Pulse.vtrc").createDirectory();
    FixtureGroup withEmpty (std::vector<FixtureGroup::Entry> {
        { "001 Vuvoze Vadirare", {} }, { "002 Alternating Pulse", {} }, { "004 Empty", {}, true } });
    makeLibrary (withEmpty.get());
    // Two presets fail in this run, the blocked one and the empty one, yet a single popup is
    // expected for the whole installation.
    EXPECT_EQ (popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::factoryInstallFailed });
    EXPECT_EQ (readBytes (factoryFile ("001 Vuvoze Vadirare")), withEmpty.bytes (0));
    EXPECT_TRUE (folder.getChildFile ("Factory/002 Alternating Pulse.vtrc").isDirectory());
    EXPECT_FALSE (factoryFile ("004 Empty").exists());
}

TEST_F (FactoryInstallTest, AnEmptyGroupInstallsNothing)
{
    const QLFactoryPresets none ({});
    auto& lib = makeLibrary (none);

    EXPECT_TRUE (folder.getChildFile ("Factory").isDirectory());
    // The search is recursive and includes folders, so any leftover of the installation would be
    // found.
    EXPECT_TRUE (folder.getChildFile ("Factory").findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_TRUE (popups().getMessages().empty());
    EXPECT_FALSE (lib.loadStartupPreset());
    // Indices outside the table give an empty name rather than an error, below the start as well
    // as past the end.
    EXPECT_EQ (QLLibraryManager::getFactoryPresetName (-1), "");
    EXPECT_EQ (QLLibraryManager::getFactoryPresetName (65), "");
}

TEST_F (FactoryInstallTest, ConcurrentInstancesKeepTheFolderValid)
{
    const int rounds = 5;

    for (int round = 0; round < rounds; ++round)
    {
        // A renamed favourite is carried over only if one installation sees the old file and writes the
        // new one before another runs; interleaved installations would lose it.
        const auto factory = folder.getChildFile ("Factory");
        // Each round starts from just the two files written below, so a result of the previous
        // round cannot hide a failure.
        factory.deleteRecursively();
        writeUserPreset (factory.getChildFile ("003 Old Mids.vtrc"), "003 Old Mids", true);
        writeUserPreset (factory.getChildFile ("Stray.vtrc"), "Stray");

        std::vector<std::thread> threads;
        std::atomic<int> ready { 0 };

        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back (
                [&]
                {
                    ++ready;
                    // Every thread waits here until all four have counted themselves in, so the
                    // installations start as close together as possible and are likely to overlap.
                    while (ready.load() < 4)
                        std::this_thread::yield();
                    // The library is local to the thread, so after the joins below all four have
                    // been both built and destroyed.
                    QLLibraryManager lib (manager(), folder, group.get());
                });
        }

        for (auto& t : threads)
            t.join();

        // Index 2 must still hold the mark that began in "003 Old Mids", whichever thread
        // installed first.
        expectInstalled (group, factory, { 2 });
        EXPECT_FALSE (factory.getChildFile ("003 Old Mids.vtrc").exists());
        EXPECT_FALSE (factory.getChildFile ("Stray.vtrc").exists());
        EXPECT_EQ (factory.findChildFiles (juce::File::findFiles, false, "*").size(), 3) << "no temporary file is left";
    }

    // Delivers whatever the threads posted to the message thread, so that a late popup would be
    // seen by the check below.
    qltest::pumpMessages (20);
    EXPECT_TRUE (popups().getMessages().empty());
}

TEST_F (FactoryInstallTest, ConcurrentProcessesKeepTheFolderValid)
{
    // The test program launches itself, with a filter that selects only the child test.
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto factory = folder.getChildFile ("Factory");

    for (int round = 0; round < 3; ++round)
    {
        factory.deleteRecursively();
        writeUserPreset (factory.getChildFile ("003 Old Mids.vtrc"), "003 Old Mids", true);

        // Set before the children start because a process receives its environment at launch.
        setenv (childFolderVariable, folder.getFullPathName().toRawUTF8(), 1);
        std::vector<std::unique_ptr<juce::ChildProcess>> children;

        for (int c = 0; c < 3; ++c)
        {
            children.push_back (std::make_unique<juce::ChildProcess>());
            // The child test has the DISABLED_ prefix, which keeps it out of normal runs, so
            // GoogleTest needs the extra flag to run it.
            ASSERT_TRUE (children.back()->start (
                juce::StringArray { executable.getFullPathName(), "--gtest_also_run_disabled_tests",
                                    "--gtest_filter=FactoryInstallChild.DISABLED_InstallOnce" }));
        }

        unsetenv (childFolderVariable);
        {
            // This process installs as well, competing with the three children; the block destroys
            // the library before their results are collected.
            QLLibraryManager lib (manager(), folder, group.get());
        }

        for (auto& child : children)
        {
            // Output is read before waiting, since a child could block on a full pipe if nobody
            // emptied it.
            const auto output = child->readAllProcessOutput();
            ASSERT_TRUE (child->waitForProcessToFinish (60000));
            EXPECT_EQ (child->getExitCode(), 0u) << output;
        }

        expectInstalled (group, factory, { 2 });
        EXPECT_FALSE (factory.getChildFile ("003 Old Mids.vtrc").exists());
    }
}

// Run by ConcurrentProcessesKeepTheFolderValid in child processes.
TEST (FactoryInstallChild, DISABLED_InstallOnce)
{
    const auto* path = std::getenv (childFolderVariable);

    // Without the variable there is no folder to install into, for example when disabled tests are
    // run by hand.
    if (path == nullptr)
        GTEST_SKIP();

    QLProcessor processor;
    const auto group = FixtureGroup::standard();
    QLLibraryManager lib (processor.getManager(), juce::File (path), group.get());
    // Must hold whichever process moved the mark. A failure here makes the child exit with a
    // nonzero code, which the parent checks.
    EXPECT_TRUE (lib.isPresetFavorite ("003 Analog Mids"));
}
