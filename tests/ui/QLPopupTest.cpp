/*
 * Tests the popup overlay: which controls each type gets, their layout and painting, and what
 * happens when a popup is answered. Most tests post through the fixture's controller, which has no
 * editor, so post sets the bounds itself. Popups form a stack in which the newest is in front and
 * enabled; answering it takes it off the stack, runs its callback with a result number and enables
 * the one below. Clicks and progress updates arrive through the message loop, so tests pump
 * messages before they look. The last test posts from a worker thread and destroys the processor
 * before the loop runs.
 */
#include "core/QLProcessor.h"
#include "ui/foundation/QLPopupController.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"

#include <thread>

namespace
{
    using Popup = QLPopupController::Popup;

    /** An overlay with no editor: popups are built and kept, but never shown. */
    class PopupTest : public qltest::MessageThreadTest
    {
    protected:
        // Must run on the message thread, where the popup is on the stack as soon as
        // addPopupMessage returns and is therefore the last one. The reference ends with the
        // popup, so it must not be used once that has been answered or closed.
        Popup& post (QLPopupType type, const juce::String& text = "TXT", std::function<void (int)> callback = {},
                     std::shared_ptr<const std::atomic<double>> progress = {})
        {
            controller.addPopupMessage (type, text, std::move (callback), std::move (progress));
            auto* popup = controller.getPopup (controller.getNumPopups() - 1);
            // 600 x 300 is the size from which the expected positions and font heights below are
            // worked out.
            popup->setBounds (0, 0, 600, 300);
            return *popup;
        }

        QLPopupController controller;
    };

    /** Equal colours, give or take the rounding of blending a colour over itself. */
    bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
               && std::abs (a.getBlue() - b.getBlue()) <= 2 && std::abs (a.getAlpha() - b.getAlpha()) <= 2;
    }

    bool hasShortcut (juce::Button* b, int key)
    {
        // The null check turns a missing button into a failed expectation instead of a crash.
        return b != nullptr && b->isRegisteredForShortcut (juce::KeyPress (key));
    }
} // namespace

TEST_F (PopupTest, ControlsByType)
{
    struct Case
    {
        QLPopupType type;
        bool ok, yesNo, textBox, progress;
    };

    // Failures can only be acknowledged, running jobs offer no button at all, and questions take a
    // yes or no. Only replacePresets adds a text box.
    const Case cases[] = {
        { QLPopupType::presetLoadFailed, true, false, false, false },
        { QLPopupType::presetSaveFailed, true, false, false, false },
        { QLPopupType::importFailed, true, false, false, false },
        { QLPopupType::exportFailed, true, false, false, false },
        { QLPopupType::exportFilesFailed, true, false, false, false },
        { QLPopupType::factoryInstallFailed, true, false, false, false },
        { QLPopupType::exporting, false, false, false, true },
        { QLPopupType::importing, false, false, false, true },
        { QLPopupType::replacePresets, false, true, true, false },
        { QLPopupType::presetNameExists, false, true, false, false },
        { QLPopupType::controllerMapped, false, true, false, false },
    };

    const auto progress = std::make_shared<std::atomic<double>> (0.0);

    for (const auto& c : cases)
    {
        // Each type is given the progress value, so the check on the bar shows that the type alone
        // decides whether there is one. The popups are not answered and pile up to the 11 counted
        // below.
        auto& popup = post (c.type, "TXT", {}, progress);
        EXPECT_EQ (popup.getMessageLabel().getText(), QLPopupController::getMessageText (c.type, "TXT"));
        EXPECT_EQ (popup.getMessageLabel().getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (popup.getOkButton() != nullptr, c.ok) << (int) c.type;
        EXPECT_EQ (popup.getYesButton() != nullptr, c.yesNo) << (int) c.type;
        EXPECT_EQ (popup.getNoButton() != nullptr, c.yesNo) << (int) c.type;
        EXPECT_EQ (popup.getTextBox() != nullptr, c.textBox) << (int) c.type;
        EXPECT_EQ (popup.getProgressBar() != nullptr, c.progress) << (int) c.type;
        // JUCE draws the last child on top.
        EXPECT_EQ (popup.getChildren().getLast(), &popup.getMessageLabel()) << "the label lies in front";

        if (c.ok)
        {
            EXPECT_EQ (popup.getOkButton()->getButtonText(), "OK");
            EXPECT_TRUE (hasShortcut (popup.getOkButton(), juce::KeyPress::escapeKey));
        }
        if (c.yesNo)
        {
            EXPECT_EQ (popup.getYesButton()->getButtonText(), "YES");
            EXPECT_EQ (popup.getNoButton()->getButtonText(), "NO");
            // Return answers yes. Escape answers no here and OK on the failures, so it dismisses
            // each popup that has buttons.
            EXPECT_TRUE (hasShortcut (popup.getYesButton(), juce::KeyPress::returnKey));
            EXPECT_TRUE (hasShortcut (popup.getNoButton(), juce::KeyPress::escapeKey));
        }
        if (c.textBox)
        {
            EXPECT_EQ (popup.getTextBox()->getText(), "TXT");
            EXPECT_TRUE (popup.getTextBox()->isReadOnly());
            EXPECT_TRUE (popup.getTextBox()->isMultiLine());
        }
    }

    EXPECT_EQ (controller.getNumPopups(), 11);
    EXPECT_FALSE (controller.isVisible()) << "no editor: the overlay stays hidden";

    // Counted from 0, entry 9 of the table is presetNameExists.
    auto& named = *controller.getPopup (9);
    EXPECT_EQ (named.getMessageLabel().findColour (juce::Label::textColourId), juce::Colour (0xffe5e5e6));
}

TEST_F (PopupTest, LayoutOfA600By300Popup)
{
    const auto r = [] (float v) { return juce::roundToInt (v); };

    auto& ok = post (QLPopupType::importFailed);
    // The margin is 18 on each side: 600 - 36 = 564 wide, and 234 + 48 = 282 leaves 18 below. The
    // message sits directly on top of the button.
    EXPECT_EQ (ok.getOkButton()->getBounds(), juce::Rectangle<int> (18, 234, 564, 48));
    EXPECT_EQ (ok.getMessageLabel().getBounds(), juce::Rectangle<int> (18, 234 - 175, 564, 175));
    EXPECT_FLOAT_EQ (ok.getMessageLabel().getFont().getHeight(), 300.0f * 0.045f);

    auto& question = post (QLPopupType::controllerMapped);
    // The two buttons split the 564 evenly and meet at x = 300 without a gap.
    EXPECT_EQ (question.getYesButton()->getBounds(), juce::Rectangle<int> (18, 234, 282, 48));
    EXPECT_EQ (question.getNoButton()->getBounds(), juce::Rectangle<int> (300, 234, 282, 48));

    auto& panel = post (QLPopupType::presetNameExists);
    // 12 + 1 = 13 on each side leaves 574, or 287 for each button, and 239 + 48 = 287 leaves the
    // same 13 below.
    EXPECT_EQ (panel.getYesButton()->getBounds(), juce::Rectangle<int> (13, 239, 287, 48)) << "margin 12, then 1";
    EXPECT_EQ (panel.getNoButton()->getBounds(), juce::Rectangle<int> (300, 239, 287, 48));

    auto& replace = post (QLPopupType::replacePresets);
    const auto boxTop = 234 - 120;
    EXPECT_EQ (replace.getTextBox()->getBounds(), juce::Rectangle<int> (18, boxTop, 564, 120));
    // 300 x 0.135 is about 40.5, on the border between 40 and 41, so the expected height goes
    // through the same kind of rounding instead of being a plain number.
    EXPECT_EQ (replace.getMessageLabel().getBounds(),
               juce::Rectangle<int> (18, boxTop - r (300.0f * 0.135f), 564, r (300.0f * 0.135f)));

    const auto progress = std::make_shared<std::atomic<double>> (0.5);
    auto& exporting = post (QLPopupType::exporting, {}, {}, progress);
    // About 4.5 before rounding. If h is 4, the bar's top is 148 + 45 = 193.
    const auto h = r (300.0f * 0.015f);
    EXPECT_EQ (exporting.getProgressBar()->getBounds(), juce::Rectangle<int> (75, (300 - h) / 2 + 45, 450, h));

    // A popup squeezed to nothing lays out without negative sizes.
    exporting.setBounds (0, 0, 3, 2);
    for (auto* child : exporting.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

TEST_F (PopupTest, ProgressBarShowsACopyOfTheSharedValue)
{
    const auto progress = std::make_shared<std::atomic<double>> (0.25);
    auto& popup = post (QLPopupType::importing, {}, {}, progress);
    // The value is there right after posting, before any message has been pumped.
    EXPECT_DOUBLE_EQ (popup.getShownProgress(), 0.25);

    progress->store (0.5);
    // Storing into the shared atomic does not reach the popup by itself; it picks the value up
    // while messages run. Comparing with == works because 0.5 is exact in binary and is copied
    // unchanged.
    ASSERT_TRUE (qltest::pumpUntil ([&] { return popup.getShownProgress() == 0.5; }, 1000));

    // The bar draws the copy, which it moves towards at its own pace: half of its width filled.
    qltest::pumpMessages (900);
    const auto image = uitest::render (popup);
    uitest::saveIfAsked (image, "popup_progress");
    const auto bar = popup.getProgressBar()->getBounds();
    const auto y = bar.getCentreY();
    // The bar spans 75 to 525, so half full ends at 300. The samples at 75 + 112 = 187 and 75 +
    // 337 = 412 lie well to either side of that.
    EXPECT_EQ (image.getPixelAt (bar.getX() + bar.getWidth() / 4, y), juce::Colour (0xffe6e196));
    EXPECT_EQ (image.getPixelAt (bar.getX() + bar.getWidth() * 3 / 4, y), juce::Colour (0xff373743));
}

TEST_F (PopupTest, ProgressWithoutAValueShowsAMovingBar)
{
    auto& popup = post (QLPopupType::exporting);
    // JUCE's progress bar treats a value outside 0 to 1 as unknown and animates instead of
    // filling. Pumping gives updates a chance to run, and they must leave the -1 in place.
    EXPECT_DOUBLE_EQ (popup.getShownProgress(), -1.0);
    qltest::pumpMessages (80);
    EXPECT_DOUBLE_EQ (popup.getShownProgress(), -1.0);
    const auto image = uitest::render (popup);
    EXPECT_TRUE (image.isValid());
}

TEST_F (PopupTest, AnsweringCallsBackAndRemoves)
{
    juce::StringArray log;
    post (QLPopupType::importFailed, "a", [&] (int r) { log.add ("a" + juce::String (r)); });
    post (QLPopupType::controllerMapped, "b", [&] (int r) { log.add ("b" + juce::String (r)); });

    // triggerClick only posts the click, so nothing has happened until messages are pumped.
    controller.getPopup (1)->getYesButton()->triggerClick();
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 1; }));
    // The callback gets 1 for yes and, further down, 2 for OK; the letter shows which popup
    // answered.
    EXPECT_EQ (log[0], "b1");
    // An assertion, because the next lines use getPopup (0) without a null check.
    ASSERT_EQ (controller.getNumPopups(), 1);
    EXPECT_TRUE (controller.getPopup (0)->isEnabled()) << "the previous popup answers again";

    controller.getPopup (0)->getOkButton()->triggerClick();
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 2; }));
    EXPECT_EQ (log[1], "a2");
    EXPECT_EQ (controller.getNumPopups(), 0);
    // An answered popup must also leave the component tree, not just the list.
    EXPECT_EQ (controller.getNumChildComponents(), 0);
}

TEST_F (PopupTest, OnlyTheNewestPopupAnswers)
{
    post (QLPopupType::importFailed, "a");
    post (QLPopupType::exportFailed, "b");
    post (QLPopupType::presetNameExists, "c");

    // Older popups stay on the stack but are disabled, so they cannot be answered out of order.
    EXPECT_FALSE (controller.getPopup (0)->isEnabled());
    EXPECT_FALSE (controller.getPopup (1)->isEnabled());
    EXPECT_TRUE (controller.getPopup (2)->isEnabled());
    EXPECT_EQ (controller.getChildren().getLast(), controller.getPopup (2)) << "newest in front";
}

TEST_F (PopupTest, CallbackThatClosesItsOwnTypeLeavesItsPopupAlone)
{
    juce::StringArray log;
    post (QLPopupType::importFailed, "a", [&] (int r) { log.add ("a" + juce::String (r)); });
    post (QLPopupType::importFailed, "b",
          [&] (int r)
          {
              log.add ("b" + juce::String (r));
              // Called while b is being answered. b has already left the list, so the search by
              // type finds only a and closes it with 7. Were b still listed, its own callback
              // would run a second time.
              controller.removePopupMessage (QLPopupType::importFailed, 7);
          });

    controller.getPopup (1)->getOkButton()->triggerClick();
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 2; }));
    EXPECT_EQ (log, juce::StringArray ({ "b2", "a7" })) << "the answered popup was already off the list";
    EXPECT_EQ (controller.getNumPopups(), 0);
    EXPECT_FALSE (controller.isVisible());

    // A lone popup whose callback closes its own type: nothing left to close, nothing touched twice.
    int calls = 0;
    post (QLPopupType::exportFailed, {},
          [&] (int)
          {
              ++calls;
              controller.removePopupMessage (QLPopupType::exportFailed, 0);
              // Posting from inside a callback must add to the stack after the answered popup has
              // gone, so the clean-up does not take the new one with it.
              controller.addPopupMessage (QLPopupType::importFailed, "next");
          });
    controller.getPopup (0)->getOkButton()->triggerClick();
    ASSERT_TRUE (qltest::pumpUntil ([&] { return calls == 1; }));
    // Leaves time for a second, unwanted call to arrive before the count is checked again.
    qltest::pumpMessages (20);
    EXPECT_EQ (calls, 1);
    ASSERT_EQ (controller.getNumPopups(), 1) << "a post from the callback stays";
    EXPECT_EQ (controller.getPopup (0)->getMessage().text, "next");
}

TEST_F (PopupTest, PaintsPanelIconAndTitle)
{
    for (const auto type : { QLPopupType::importFailed, QLPopupType::presetNameExists, QLPopupType::replacePresets })
    {
        auto& popup = post (type, "A preset");
        const auto image = uitest::render (popup);
        uitest::saveIfAsked (image, "popup_" + juce::String ((int) type));

        // Samples just inside the left edge, which lies at 12 for the panel style of
        // presetNameExists and at 18 for the others. Halfway down, at y = 150, the sample stays
        // clear of the corners.
        const auto c = type == QLPopupType::presetNameExists ? 14 : 20;
        const auto fill = type == QLPopupType::presetNameExists ? juce::Colour (0xff343440) : juce::Colour (0xff444452);
        EXPECT_EQ (image.getPixelAt (c, 150), fill) << (int) type;
        EXPECT_EQ (image.getPixelAt (1, 150).getAlpha() < 0x40, true) << "soft shadow outside";
    }

    // A popup too small for an icon box paints without a singular transform.
    auto& tiny = post (QLPopupType::importFailed);
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (40, 0) })
    {
        tiny.setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 50, 50, true);
        juce::Graphics g (image);
        // paint is called directly on an image of fixed size, since a popup of 0 x 0 has no image
        // of its own to be drawn into. There is no expectation: getting through is the test.
        tiny.paint (g);
    }
}

TEST_F (PopupTest, ButtonLooks)
{
    using Look = Popup::QLPopupButtonLAF;

    struct Case
    {
        bool panel, roundLeft, roundRight, divider, highlighted, down;
        juce::Colour topLine, fillAtBottomLeft, fillInside, rightEdge;
    };

    // A default juce::Colour is fully transparent and stands for a pixel that must stay undrawn.
    const juce::Colour none;
    // In the plain style hovering draws no fill and pressing does; in the panel style hovering
    // already fills. The pressed case has a square left corner, so its fill reaches (0, 49), while
    // the hovered panel button is rounded there and leaves that pixel empty.
    const Case cases[] = {
        { false, true, true, false, false, false, juce::Colour (0xff373743), none, none, none },
        { false, true, true, false, true, false, juce::Colour (0xff373743), none, none, none },
        { false, false, true, true, false, true, juce::Colour (0xff373743), juce::Colour (0xff373743),
          juce::Colour (0xff373743), juce::Colour (0xff373743) },
        { true, true, false, true, true, false, juce::Colour (0xff646478), none, juce::Colour (0xff505064),
          juce::Colour (0xff646478) },
        { true, true, true, false, false, false, juce::Colour (0xff646478), none, none, none },
    };

    for (const auto& c : cases)
    {
        Look look;
        look.panelStyle = c.panel;
        look.roundedBottomLeft = c.roundLeft;
        look.roundedBottomRight = c.roundRight;
        look.rightDivider = c.divider;

        juce::TextButton button ("OK");
        button.setSize (200, 50);
        uitest::Canvas canvas (200, 50);
        // Red appears in no expected colour, so the look must ignore the background colour it is
        // handed.
        look.drawButtonBackground (canvas.g, button, juce::Colours::red, c.highlighted, c.down);

        EXPECT_EQ (canvas.at (100, 0), c.topLine);
        EXPECT_EQ (canvas.at (100, 25), c.fillInside);
        EXPECT_EQ (canvas.at (0, 49), c.fillAtBottomLeft) << "square corner when not rounded";
        // Without a divider the right edge looks like the inside. The comparison is loose because
        // a divider is drawn over the fill and blending can shift a channel slightly.
        EXPECT_TRUE (near (canvas.at (199, 25), c.rightEdge == none ? c.fillInside : c.rightEdge));
    }

    Look look;
    juce::TextButton button ("YES");
    button.setSize (100, 40);
    uitest::Canvas canvas (100, 40);
    look.drawButtonText (canvas.g, button, false, false);
    EXPECT_TRUE (canvas.contains ({ 0, 0, 100, 40 }, juce::Colour (0xffe5e5e6)));
}

TEST (PopupPosting, WorkerPostsAfterTheManagerIsGoneDoNothing)
{
    // Both values stand outside the block because posted messages may refer to them after the
    // processor has gone.
    bool called = false;
    const auto progress = std::make_shared<std::atomic<double>> (0.0);

    {
        auto processor = std::make_unique<QLProcessor>();
        auto& popups = processor->getManager().getPopupController();

        std::thread worker (
            [&]
            {
                popups.addPopupMessage (
                    QLPopupType::importing, {}, [&] (int) { called = true; }, progress);
                popups.addPopupMessage (QLPopupType::importFailed, "x", [&] (int) { called = true; });
                popups.removePopupMessage (QLPopupType::importing, 1);
            });
        // The worker uses popups by reference, so it has to finish before the processor is
        // destroyed. No messages are pumped in between, so what it posted is still waiting when
        // the controller goes.
        worker.join();
        processor.reset();
    }

    qltest::pumpMessages (60);
    EXPECT_FALSE (called);
    // Only the local pointer may be left. A higher count would mean that a posted message or a
    // popup still holds on to the value.
    EXPECT_EQ (progress.use_count(), 1) << "the posted copies let go of the progress value";
}
