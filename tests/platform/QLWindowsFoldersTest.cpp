/*
 * Checks how a product folder is built from a system folder that an injected lookup supplies, and
 * what is returned when the lookup gives nothing usable. The first test uses stub paths under a
 * temporary folder; the second compares with JUCE's own special locations.
 */
#include "platform/windows/QLWindowsFolders.h"

#include "QLTestSupport.h"

TEST (WindowsFoldersTest, ShellFoldersGetTheProductChildren)
{
    const auto base = qltest::makeTempFolder ("shell");
    const auto music = base.getChildFile ("D-drive/Music");
    const auto roaming = base.getChildFile ("AppData/Roaming");
    std::vector<int> asked;

    auto lookup = [&] (int id)
    {
        // Ids are recorded in call order, so the comparison with 13, 26 also proves that each
        // request makes exactly one lookup.
        asked.push_back (id);
        return id == QLWindowsFolders::musicFolderId ? music.getFullPathName() : roaming.getFullPathName();
    };

    EXPECT_EQ (QLWindowsFolders::getFolder (true, lookup), music.getChildFile ("Quenlark/Veltrace 2/Presets"));
    EXPECT_EQ (QLWindowsFolders::getFolder (false, lookup), roaming.getChildFile ("Quenlark/Veltrace 2"));
    EXPECT_EQ (asked, (std::vector<int> { 13, 26 }));
    // Working out a path must not create the folders on disk.
    EXPECT_FALSE (music.exists());
    EXPECT_FALSE (roaming.exists());
}

TEST (WindowsFoldersTest, AFailedLookupFallsBackToTheUsersFoldersNotADriveRoot)
{
    const auto failing = [] (int) { return juce::String(); };
    const auto presets = QLWindowsFolders::getFolder (true, failing);
    const auto support = QLWindowsFolders::getFolder (false, failing);

    EXPECT_EQ (
        presets,
        juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Quenlark/Veltrace 2/Presets"));
    EXPECT_EQ (
        support,
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quenlark/Veltrace 2"));
    EXPECT_NE (presets.getParentDirectory().getParentDirectory().getParentDirectory(), juce::File ("/"));

    // A relative answer is no folder either.
    EXPECT_EQ (QLWindowsFolders::getFolder (true, [] (int) { return juce::String ("Music"); }), presets);
    // An empty std::function must not be called; it counts as a failed lookup.
    EXPECT_EQ (QLWindowsFolders::getFolder (false, nullptr), support);
}
