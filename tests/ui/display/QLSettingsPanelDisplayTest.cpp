/*
 * Shows and hides the settings panel twice through the manager's extra panel setting and counts
 * the device scans this causes. The editor goes on the desktop first, because a component counts
 * as showing only when its parents and their window do.
 */
#include "../QLSettingsPanelTestSupport.h"
#include "QLTestSupport.h"
#include "core/QLManager.h"

namespace
{
    using SettingsPanelShowTest = settingstest::StandaloneFixture;
} // namespace

TEST_F (SettingsPanelShowTest, ShowingThePanelAlwaysRebuildsTheDeviceList)
{
    openDevices();
    panel->attachStandaloneHolder (*holder);
    auto& manager = processor->getManager();
    manager.setExtraPanel (0);

    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    ASSERT_TRUE (qltest::pumpUntil ([this] { return editor->isShowing(); }));

    auto scans = holder->deviceManager.type (0).scans;

    for (int round = 0; round < 2; ++round)
    {
        manager.setExtraPanel (2);
        EXPECT_TRUE (panel->isShowing());
        // The expected count is raised inside the check, so a round allows exactly one more scan
        // and the hidden check below reuses it.
        EXPECT_EQ (holder->deviceManager.type (0).scans, ++scans) << "shown: rebuilt and rescanned";
        EXPECT_EQ (panel->getAudioDeviceBox()->getText(), "Alpha Out 1");

        manager.setExtraPanel (0);
        EXPECT_FALSE (panel->isVisible());
        EXPECT_EQ (holder->deviceManager.type (0).scans, scans) << "hidden: nothing";
    }

    editor->removeFromDesktop();
}
