/*
 * Operates the mode chooser and its popup by mouse and keyboard and records each chosen mode in a
 * list. An opened popup must either deliver exactly one pick and close, or close with the list
 * still empty. Clicks are given in window coordinates, so points inside the popup are first mapped
 * through its transform. The cards are addressed by index, and a pick is compared with the mode
 * that the index stands for.
 */
#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSequencerModeComponent.h"
#include "ui/sequencer/QLSequencerModePopup.h"

#include "QLBareProcessor.h"
#include "QLDisplayTestSupport.h"
#include "QLTestSupport.h"

#include <vector>

// Xlib's event-type macro hides the framework's key class.
#undef KeyPress

namespace
{
    /** The chooser in a focused window of its own, which hosts the popup: wide enough that the popup opens
        beside the chooser instead of over it. */
    class ModeChooserDisplayTest : public displaytest::FocusedWindowTest
    {
    protected:
        void SetUp() override
        {
            displaytest::FocusedWindowTest::SetUp();
            window.setBounds (50, 100, 1500, 600);
            chooser.setBounds (20, 20, 96, 96);
            window.addAndMakeVisible (chooser);
            chooser.onModeSelected = [this] (QLSequencerMode m) { picks.push_back (m); };
        }

        void TearDown() override
        {
            // Calling showPopup on an open popup closes it again. This is done before the base
            // fixture takes the window down, and the pumping lets the closing finish.
            if (chooser.isPopupShowing())
                chooser.showPopup();
            qltest::pumpMessages (20);
            displaytest::FocusedWindowTest::TearDown();
        }

        QLSequencer& seq() { return processor.getManager().getSequencer(); }

        /** A point of the popup in window coordinates. */
        juce::Point<int> onPopup (juce::Point<float> local)
        {
            // Only the transform is applied, not a position, so this relies on the popup being
            // placed by its transform.
            return local.transformedBy (chooser.getPopup()->getTransform()).roundToInt();
        }

        // With the chooser at (20, 20) and 96 wide this is (68, 44). It needs no conversion
        // because the chooser sits directly in the window.
        juce::Point<int> arrow() { return chooser.getBounds().getCentre().withY (chooser.getY() + 24); }

        void open()
        {
            click (arrow());
            ASSERT_TRUE (chooser.isPopupShowing());
        }

        qltest::BareProcessor processor;
        // Declared after the processor because its initialiser already fetches the sequencer from
        // it; members are built in declaration order and destroyed in reverse.
        QLSequencerModeComponent chooser { seq() };
        std::vector<QLSequencerMode> picks;
    };
} // namespace

TEST_F (ModeChooserDisplayTest, ClosesWithoutAPickOnASecondClickEscapeOrAClickOutside)
{
    enum Closer
    {
        secondClick,
        escape,
        outside,
        margin
    };

    for (const auto closer : { secondClick, escape, outside, margin })
    {
        SCOPED_TRACE ((int) closer);
        open();
        auto* popup = chooser.getPopup();
        // If the popup covered the arrow, the second click would land on the popup and not on the
        // chooser.
        ASSERT_FALSE (popup->getBoundsInParent().contains (arrow()));
        EXPECT_TRUE (popup->isCurrentlyModal());
        EXPECT_TRUE (popup->hasKeyboardFocus (true));

        switch (closer)
        {
            case secondClick: click (arrow()); break;
            case escape: displaytest::sendKey (XK_Escape); break;
            case outside: click ({ 400, 500 }); break;
            // This point is inside the popup's own area, near its left edge, yet it must close the
            // popup just like a click outside.
            case margin: click (onPopup ({ 5.0f, 120.0f })); break;
        }

        EXPECT_TRUE (qltest::pumpUntil ([this] { return ! chooser.isPopupShowing(); }, 1000));
        EXPECT_FALSE (popup->isCurrentlyModal());
        EXPECT_TRUE (picks.empty());
        // Lets the closing settle before the next round opens the popup again.
        qltest::pumpMessages (20);
    }
}

TEST_F (ModeChooserDisplayTest, CardClickPicksItsMode)
{
    open();
    const auto card = chooser.getPopup()->getCard (3).getBounds().getCentre().toFloat();
    click (onPopup (card));

    EXPECT_FALSE (chooser.isPopupShowing());
    EXPECT_EQ (picks, std::vector<QLSequencerMode> { QLSequencerMode::draw });
}

TEST_F (ModeChooserDisplayTest, ArrowsMoveTheFocusRoundTheCardsAndReturnPicks)
{
    seq().setSequencerMode (QLSequencer::Mode::snake);
    open();
    auto* popup = chooser.getPopup();
    // The focus starts on the card of the current mode: Snake is row 4, the last one.
    ASSERT_EQ (popup->getFocusedRow(), 4);

    displaytest::sendKey (XK_Right);
    EXPECT_TRUE (popup->getCard (0).hasKeyboardFocus (false)) << "Snake wraps to Flow";
    displaytest::sendKey (XK_Left);
    EXPECT_TRUE (popup->getCard (4).hasKeyboardFocus (false));
    // Left goes from 4 to 3 and Up from 3 to 2, so both keys step backwards through the cards.
    displaytest::sendKey (XK_Left);
    displaytest::sendKey (XK_Up);
    EXPECT_TRUE (popup->getCard (2).hasKeyboardFocus (false));

    displaytest::sendKey (XK_Return);
    EXPECT_TRUE (qltest::pumpUntil ([this] { return ! picks.empty(); }, 1000));
    EXPECT_EQ (picks, std::vector<QLSequencerMode> { QLSequencerMode::binary });
    EXPECT_FALSE (chooser.isPopupShowing());
}

TEST_F (ModeChooserDisplayTest, HidingTheHostClosesThePopup)
{
    open();
    // The popup has to close during this call, since no messages are pumped before the check. The
    // window is shown again afterwards for the teardown.
    window.setVisible (false);
    EXPECT_FALSE (chooser.isPopupShowing());
    window.setVisible (true);
    EXPECT_TRUE (picks.empty());
}
