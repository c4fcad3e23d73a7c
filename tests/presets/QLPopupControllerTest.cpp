/*
 * Checks the texts of the popups and the life of the popup list: adding, closing with a result,
 * and calls from other threads. Calls on the message thread act at once, while those from a worker
 * are posted and take effect when messages are pumped. Posting keeps the order of the calls, and
 * anything still waiting when the controller is destroyed must be dropped.
 */
#include "ui/foundation/QLPopupController.h"

#include "QLTestSupport.h"

#include <thread>

namespace
{
    using PopupControllerTest = qltest::MessageThreadTest;
} // namespace

TEST (PopupController, MessageTexts)
{
    struct Case
    {
        QLPopupType type;
        const char* label;
        const char* box;
    };

    // The given text goes into the label, is ignored, or, for replacePresets alone, goes into the
    // text box while the label ends after its heading.
    const Case cases[] = {
        { QLPopupType::presetLoadFailed, "Failed to load preset with name:\r\n\r\nTXT", "" },
        { QLPopupType::presetSaveFailed, "Failed to save preset with name:\r\n\r\nTXT", "" },
        { QLPopupType::importFailed, "Failed Importing presets.", "" },
        { QLPopupType::exportFailed, "Failed Exporting presets.", "" },
        { QLPopupType::exportFilesFailed, "Failed Exporting presets:\r\n\r\nTXT", "" },
        { QLPopupType::factoryInstallFailed,
          "Failed to import factory presets on your drive.\r\n\r\nPlease contact support if the problem persists.",
          "" },
        { QLPopupType::exporting, "Exporting...\r\n\r\nPlease wait.", "" },
        { QLPopupType::importing, "Importing...\r\n\r\nPlease wait.", "" },
        { QLPopupType::replacePresets, "Are you sure you want to replace this Presets:\r\n\r\n", "TXT" },
        { QLPopupType::presetNameExists,
          "Preset with the following name already exists:\r\n\r\nTXT\r\n\r\n Do you want to overwrite it?", "" },
        { QLPopupType::controllerMapped,
          "This controller is already mapped to:\r\n\r\nTXT\r\n\r\n Do you want to overwrite it?", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (QLPopupController::getMessageText (c.type, "TXT"), c.label) << (int) c.type;
        EXPECT_EQ (QLPopupController::getTextBoxText (c.type, "TXT"), c.box) << (int) c.type;
    }

    // An empty text leaves the line breaks around it in place, so the label keeps its layout.
    EXPECT_EQ (QLPopupController::getMessageText (QLPopupType::presetNameExists, {}),
               "Preset with the following name already exists:\r\n\r\n\r\n\r\n Do you want to overwrite it?");
}

TEST_F (PopupControllerTest, RemovalClosesTheNewestOfItsType)
{
    QLPopupController controller;
    juce::StringArray log;

    // Two popups share a type with another between them, so removal must search by type and not
    // just take the last one added.
    controller.addPopupMessage (QLPopupType::importFailed, "a", [&] (int r) { log.add ("a" + juce::String (r)); });
    controller.addPopupMessage (QLPopupType::presetLoadFailed, "b", [&] (int r) { log.add ("b" + juce::String (r)); });
    controller.addPopupMessage (QLPopupType::importFailed, "c", [&] (int r) { log.add ("c" + juce::String (r)); });
    ASSERT_EQ (controller.getMessages().size(), 3u);

    // Both a and c match, and the newer c is closed. Its callback receives the 2 passed here.
    controller.removePopupMessage (QLPopupType::importFailed, 2);
    EXPECT_EQ (log, juce::StringArray ({ "c2" }));
    ASSERT_EQ (controller.getMessages().size(), 2u);
    EXPECT_EQ (controller.getMessages()[0].text, "a");

    controller.removePopupMessage (QLPopupType::exporting, 1);
    EXPECT_EQ (log.size(), 1) << "no popup of that type: no callback";

    // Shown while two popups remain, so that the hiding after the last removal is a real change.
    controller.setVisible (true);
    controller.removePopupMessage (QLPopupType::importFailed, 0);
    controller.removePopupMessage (QLPopupType::presetLoadFailed, 1);
    EXPECT_EQ (log, juce::StringArray ({ "c2", "a0", "b1" }));
    EXPECT_TRUE (controller.getMessages().empty());
    EXPECT_FALSE (controller.isVisible()) << "hidden once the list is empty";
}

TEST_F (PopupControllerTest, OtherThreadsPostInOrder)
{
    QLPopupController controller;
    // Shared ownership lets the worker and the popup hold the same value, and the atomic lets one
    // thread write while the other reads.
    const auto progress = std::make_shared<std::atomic<double>> (0.25);
    int closed = -1;

    std::thread worker (
        [&]
        {
            controller.addPopupMessage (
                QLPopupType::exporting, {}, [&] (int r) { closed = r; }, progress);
            for (int i = 0; i < 5; ++i)
                controller.addPopupMessage (QLPopupType::exportFilesFailed, juce::String (i));
            controller.removePopupMessage (QLPopupType::exporting, 1);
            controller.addPopupMessage (QLPopupType::importing, {}, {}, progress);
        });
    // No messages are pumped while this waits, so the posting calls must return without waiting
    // for the message thread, or the test would hang.
    worker.join();

    EXPECT_TRUE (controller.getMessages().empty()) << "posted, not yet created";

    // The count reaches 6 after the first creations, drops to 5 with the removal and returns to 6
    // with the last popup. The wait may end at the first 6, so the extra pumping after it lets the
    // rest arrive.
    ASSERT_TRUE (qltest::pumpUntil ([&] { return controller.getMessages().size() == 6; }));
    qltest::pumpMessages (10);

    const auto messages = controller.getMessages();
    ASSERT_EQ (messages.size(), 6u);
    // The exporting popup was at the front and is gone, so the five texts 0 to 4 move up to match
    // their index.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (messages[(size_t) i].text, juce::String (i));
    EXPECT_EQ (messages[5].type, QLPopupType::importing);
    EXPECT_EQ (messages[5].progress, progress);
    EXPECT_EQ (closed, 1) << "the removal posted after the creation found it";
}

TEST_F (PopupControllerTest, PostsToADestroyedControllerDoNothing)
{
    // Declared outside the block so that a callback arriving late would still write to a living
    // variable and be noticed.
    bool called = false;

    {
        QLPopupController controller;
        std::thread worker (
            [&]
            {
                controller.addPopupMessage (QLPopupType::importFailed, "x", [&] (int) { called = true; });
                controller.removePopupMessage (QLPopupType::importFailed, 2);
            });
        // Both calls are queued by now but not delivered. The controller then goes out of scope
        // before any message is pumped.
        worker.join();
    }

    // Delivers the leftover posts, which must notice that their controller is gone and neither
    // touch it nor run the callback.
    qltest::pumpMessages (30);
    EXPECT_FALSE (called);
}
