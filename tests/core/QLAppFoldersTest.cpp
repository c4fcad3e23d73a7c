/*
 * Checks the two application folders against paths built separately from JUCE's special locations,
 * then that they lie inside the test home and come from one shared record.
 */
#include "core/QLAppFolders.h"

#include "QLTestSupport.h"

TEST (AppFoldersTest, FoldersLieBelowTheUsersBaseFoldersAndAreOnlyComputed)
{
    const auto& folders = QLAppFolders::get();
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    const auto data = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    EXPECT_EQ (folders.presetsFolder, music.getChildFile ("Quenlark/Veltrace 2/Presets"));
    EXPECT_EQ (folders.supportFolder, data.getChildFile ("Quenlark/Veltrace 2"));
    EXPECT_EQ (QLAppFolders::getFolder (true), folders.presetsFolder);
    EXPECT_EQ (QLAppFolders::getFolder (false), folders.supportFolder);

    // Tests run in their own home: nothing reaches the user's real folders.
    EXPECT_TRUE (folders.presetsFolder.isAChildOf (qltest::getTestHome()));
    EXPECT_TRUE (folders.supportFolder.isAChildOf (qltest::getTestHome()));
    // Asking for the paths must not create anything. This holds only while nothing run earlier in
    // the same test home has made the folder.
    EXPECT_FALSE (folders.supportFolder.exists());

    // One record for the whole process.
    EXPECT_EQ (&QLAppFolders::get(), &folders);
}
