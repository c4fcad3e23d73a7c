/*
 * Drives the popup overlay with posted messages, clicks and keys, and checks stacking, focus,
 * answers and visibility. Each popup gets a recording callback that appends its name and the
 * result to a shared log, so one string shows who answered and how. The results seen are 2 from a
 * popup with only an OK answer, and 1 or 0 from one that asks yes or no. Button clicks and posted
 * popups take effect through the message loop, so the tests pump messages before they look.
 */
#include "ui/foundation/QLPopupController.h"

#include "QLDisplayTestSupport.h"

namespace
{
    using Popup = QLPopupController::Popup;

    /** The overlay over the whole of a focused window, as the editor holds it. */
    class PopupOverlayTest : public displaytest::FocusedWindowTest
    {
    protected:
        // The overlay is added without being made visible: it has to show itself when a popup
        // arrives and hide after the last answer.
        void SetUp() override
        {
            displaytest::FocusedWindowTest::SetUp();
            overlay.setBounds (window.getLocalBounds());
            window.addChildComponent (overlay);
        }

        void TearDown() override
        {
            window.removeChildComponent (&overlay);
            displaytest::FocusedWindowTest::TearDown();
        }

        // Builds an answer callback: record ("c") called with 2 logs "c2". The name is captured by
        // value, so the callback may outlive the argument.
        std::function<void (int)> record (const juce::String& name)
        {
            return [this, name] (int r) { log.add (name + juce::String (r)); };
        }

        // Needs at least one popup, since the index is the count minus one and the result is
        // dereferenced. The last index is the newest.
        Popup& newest() { return *overlay.getPopup (overlay.getNumPopups() - 1); }

        QLPopupController overlay;
        juce::StringArray log;
    };

    // A 440 by 210 popup centred in 800 by 600: (800 - 440) / 2 = 180 and (600 - 210) / 2 = 195.
    // The tests that compare against it need an overlay of that size.
    const juce::Rectangle<int> expectedBounds { 180, 195, 440, 210 };
} // namespace

TEST_F (PopupOverlayTest, PostsStackNewestInFrontAndFocused)
{
    EXPECT_EQ (QLPopupController::getPopupBounds (800, 600), expectedBounds);

    overlay.addPopupMessage (QLPopupType::importFailed, {}, record ("a"));
    overlay.addPopupMessage (QLPopupType::controllerMapped, "CC 7", record ("b"));
    overlay.addPopupMessage (QLPopupType::presetLoadFailed, "Pad", record ("c"));
    qltest::pumpMessages (20);

    ASSERT_EQ (overlay.getNumPopups(), 3);
    EXPECT_TRUE (overlay.isShowing());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (overlay.getPopup (i)->getBounds(), expectedBounds) << i;

    EXPECT_EQ (overlay.getChildren().getLast(), &newest());
    EXPECT_TRUE (newest().hasKeyboardFocus (false));

    // triggerClick only posts the click, so the answer is awaited before the log is read.
    newest().getOkButton()->triggerClick();
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 1; }));
    EXPECT_EQ (log[0], "c2");
    ASSERT_EQ (overlay.getNumPopups(), 2);
    EXPECT_EQ (newest().getType(), QLPopupType::controllerMapped) << "the previous one is revealed";
    EXPECT_TRUE (newest().hasKeyboardFocus (false));
    EXPECT_TRUE (overlay.isVisible());

    // The middle popup asks a question and answers 0 for No; the oldest then answers 2 for OK,
    // which empties the stack.
    newest().getNoButton()->triggerClick();
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 2; }));
    newest().getOkButton()->triggerClick();
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 3; }));

    EXPECT_EQ (log, juce::StringArray ({ "c2", "b0", "a2" }));
    EXPECT_FALSE (overlay.isVisible()) << "hidden after the last answer";
}

TEST_F (PopupOverlayTest, ClickBesideAnswersNoOrOk)
{
    struct Case
    {
        // The expected text is the whole log joined with commas, so a double answer would fail as
        // "x2,x2". An empty text means the popup must not answer.
        QLPopupType type;
        const char* expected;
    };

    // Exporting has to stay last: a click beside does not close it, so it would lie beneath the
    // popup of any later case and spoil the count after the loop.
    const Case cases[] = {
        { QLPopupType::importFailed, "x2" },     { QLPopupType::factoryInstallFailed, "x2" },
        { QLPopupType::controllerMapped, "x0" }, { QLPopupType::presetNameExists, "x0" },
        { QLPopupType::replacePresets, "x0" },   { QLPopupType::exporting, "" },
    };

    const auto progress = std::make_shared<std::atomic<double>> (0.3);

    for (const auto& c : cases)
    {
        log.clear();
        overlay.addPopupMessage (c.type, "T", record ("x"), progress);
        qltest::pumpMessages (10);

        click ({ expectedBounds.getCentreX(), expectedBounds.getCentreY() });
        EXPECT_TRUE (log.isEmpty()) << "a click on the popup itself answers nothing: " << (int) c.type;

        // Left of x = 180 and above y = 195, so this point is on the overlay but beside the popup.
        click ({ 40, 40 });
        // Gives a late or second answer time to arrive, which matters most for the case that
        // expects none.
        qltest::pumpMessages (30);
        EXPECT_EQ (log.joinIntoString (","), c.expected) << (int) c.type;
    }

    ASSERT_EQ (overlay.getNumPopups(), 1) << "the progress popup stays";
    // The recorder runs inside this call, as the log is checked with no pumping in between. It
    // holds only "x1" because the last case began with an empty log.
    overlay.removePopupMessage (QLPopupType::exporting, 1);
    EXPECT_EQ (log, juce::StringArray ({ "x1" }));
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (PopupOverlayTest, EscapeAndReturnTriggerTheirButtons)
{
    struct Case
    {
        QLPopupType type;
        KeySym key;
        const char* expected;
    };

    const Case cases[] = {
        { QLPopupType::importFailed, XK_Escape, "k2" },     { QLPopupType::controllerMapped, XK_Escape, "k0" },
        { QLPopupType::controllerMapped, XK_Return, "k1" }, { QLPopupType::presetNameExists, XK_Return, "k1" },
        { QLPopupType::replacePresets, XK_Escape, "k0" },   { QLPopupType::importFailed, XK_Return, "" },
    };

    for (const auto& c : cases)
    {
        log.clear();
        overlay.addPopupMessage (c.type, "T", record ("k"));
        qltest::pumpMessages (10);
        ASSERT_TRUE (newest().hasKeyboardFocus (false));

        displaytest::sendKey (c.key);
        // The outcome is deliberately not asserted: the last case expects no answer and waits
        // until the timeout. The comparison below decides in every case.
        qltest::pumpUntil ([&] { return ! log.isEmpty(); }, 300);
        EXPECT_EQ (log.joinIntoString (","), c.expected) << (int) c.type;

        // Closes what the key left open, such as the import popup that ignores Return. Anything
        // this logs is wiped when the next case starts.
        while (overlay.getNumPopups() > 0)
            overlay.removePopupMessage (newest().getType(), 0);
    }
}

TEST_F (PopupOverlayTest, EscapeAnswersOnlyTheNewest)
{
    overlay.addPopupMessage (QLPopupType::importFailed, {}, record ("a"));
    overlay.addPopupMessage (QLPopupType::exportFailed, {}, record ("b"));
    overlay.addPopupMessage (QLPopupType::controllerMapped, "CC 1", record ("c"));
    qltest::pumpMessages (10);

    displaytest::sendKey (XK_Escape);
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 1; }));
    // Pumps on after the first answer, so that a popup revealed by it and answering the same key
    // press would show up in the log.
    qltest::pumpMessages (50);
    EXPECT_EQ (log, juce::StringArray ({ "c0" }));
    EXPECT_EQ (overlay.getNumPopups(), 2);

    // The second press reaches the revealed popup, which has only an OK answer and so gives 2
    // where the first gave 0.
    displaytest::sendKey (XK_Escape);
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 2; }));
    qltest::pumpMessages (50);
    EXPECT_EQ (log, juce::StringArray ({ "c0", "b2" }));
}

TEST_F (PopupOverlayTest, PopupsPostedBeforeTheEditorShowShowWithIt)
{
    // As the standalone does: the window goes on the desktop hidden, then is made visible.
    juce::Component editor;
    // The same 800 by 600 as the position constant assumes; the place on the desktop has no effect
    // on the popup bounds.
    editor.setBounds (200, 150, 800, 600);
    QLPopupController early;
    early.setBounds (editor.getLocalBounds());
    editor.addChildComponent (early);

    early.addPopupMessage (QLPopupType::factoryInstallFailed, {});
    early.addPopupMessage (QLPopupType::presetLoadFailed, "Pad");
    EXPECT_FALSE (early.isVisible()) << "the parent is off screen";

    // A plain component starts invisible and addToDesktop does not change that, so there is now a
    // native window but nothing is showing.
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    qltest::pumpMessages (20);
    EXPECT_FALSE (early.isVisible()) << "on the desktop but hidden";

    editor.setVisible (true);
    qltest::pumpMessages (20);
    EXPECT_TRUE (early.isShowing());
    ASSERT_EQ (early.getNumPopups(), 2);
    EXPECT_EQ (early.getPopup (0)->getBounds(), expectedBounds);
    EXPECT_EQ (early.getPopup (1)->getBounds(), expectedBounds);

    editor.removeChildComponent (&early);
    editor.removeFromDesktop();
}

TEST_F (PopupOverlayTest, OverlayAddedToAVisibleWindowShowsItsPopups)
{
    QLPopupController early;
    // Posted while the overlay has neither a parent nor a size, so the popup can get its final
    // bounds only once the overlay is sized below.
    early.addPopupMessage (QLPopupType::factoryInstallFailed, {}, record ("f"));
    EXPECT_FALSE (early.isVisible());

    early.setBounds (window.getLocalBounds());
    window.addChildComponent (early);
    qltest::pumpMessages (20);

    EXPECT_TRUE (early.isShowing());
    EXPECT_EQ (early.getPopup (0)->getBounds(), expectedBounds);
    EXPECT_TRUE (early.getPopup (0)->hasKeyboardFocus (false));

    displaytest::sendKey (XK_Escape);
    ASSERT_TRUE (qltest::pumpUntil ([&] { return log.size() == 1; }));
    EXPECT_EQ (log[0], "f2");
    EXPECT_FALSE (early.isVisible());

    // The overlay is local to this test while the window lives on into the teardown, so it is
    // detached here.
    window.removeChildComponent (&early);
}
