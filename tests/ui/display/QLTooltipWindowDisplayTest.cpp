/*
 * Checks who owns the shared tooltip window and when a tip may appear. The window lives as long as
 * someone holds the pointer from getSharedWindow. The tests on tips use a window of their own and
 * ask getTipFor directly, so neither mouse movement nor a delay is involved. They need the
 * application in the foreground, which the focused window fixture is there for.
 */
#include "ui/foundation/QLTooltipWindow.h"

#include "QLDisplayTestSupport.h"

namespace
{
    struct Tipped : public juce::Component, public juce::SettableTooltipClient
    {
        explicit Tipped (const juce::String& tip) { setTooltip (tip); }
    };

    using TooltipWindowTest = displaytest::FocusedWindowTest;
} // namespace

TEST_F (TooltipWindowTest, TwoOwnersShareOneWindowAndTheLastDestroysIt)
{
    auto first = QLTooltipWindow::getSharedWindow();
    auto second = QLTooltipWindow::getSharedWindow();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);

    // A weak pointer watches the window without owning it, so it expires exactly when the last
    // real owner lets go.
    std::weak_ptr<QLTooltipWindow> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired()) << "the other owner keeps it";
    EXPECT_EQ (QLTooltipWindow::getSharedWindow(), second);

    second.reset();
    EXPECT_TRUE (watch.expired()) << "the last to go destroys it";

    // A request after the last owner has gone builds a new window, which starts out active and
    // uses its own look.
    auto fresh = QLTooltipWindow::getSharedWindow();
    EXPECT_NE (fresh, nullptr);
    EXPECT_TRUE (fresh->isActive());
    EXPECT_EQ (fresh->getParentComponent(), nullptr) << "on the desktop, not inside an editor";
    EXPECT_EQ (&fresh->getLookAndFeel(), &fresh->getTooltipLook());
}

TEST_F (TooltipWindowTest, TipsOnlyWhileActiveInTheForegroundWithNoButtonDown)
{
    QLTooltipWindow tips;
    Tipped control ("Main bypass");
    juce::Component plain;
    window.addAndMakeVisible (control);
    window.addAndMakeVisible (plain);

    // Stops here if the desktop gave the focus to another application, where the checks below
    // would fail for a reason outside the tooltip code.
    ASSERT_TRUE (juce::Process::isForegroundProcess());
    EXPECT_EQ (tips.getTipFor (control), "Main bypass");
    EXPECT_EQ (tips.getTipFor (plain), "") << "no tooltip client";

    tips.setActive (false);
    EXPECT_EQ (tips.getTipFor (control), "");
    tips.setActive (true);
    EXPECT_EQ (tips.getTipFor (control), "Main bypass");

    // The modifiers are a global of the framework. They are put back after the loop, or later code
    // would still see a mouse button held down.
    const auto saved = juce::ModifierKeys::currentModifiers;
    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                               juce::ModifierKeys::middleButtonModifier })
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (button);
        EXPECT_EQ (tips.getTipFor (control), "") << "button " << button;
    }
    juce::ModifierKeys::currentModifiers = saved;
    EXPECT_EQ (tips.getTipFor (control), "Main bypass");
}

TEST_F (TooltipWindowTest, ModalPopupsLetOnlyTheirOwnTipsThrough)
{
    QLTooltipWindow tips;
    Tipped outside ("outside"), inside ("inside");
    juce::Component modal;
    window.addAndMakeVisible (outside);
    window.addAndMakeVisible (modal);
    modal.addAndMakeVisible (inside);

    // The argument keeps the modal component from taking the keyboard focus. Its child stays
    // reachable while its sibling is blocked.
    modal.enterModalState (false);
    EXPECT_EQ (tips.getTipFor (inside), "inside");
    EXPECT_EQ (tips.getTipFor (outside), "") << "blocked by the modal component";
    modal.exitModalState (0);
    // The end of a modal state is completed through the message queue, so some messages are pumped
    // before asking again.
    qltest::pumpMessages (10);
    EXPECT_EQ (tips.getTipFor (outside), "outside");
}

TEST_F (TooltipWindowTest, SwitchingOffHidesAShowingTip)
{
    auto tips = QLTooltipWindow::getSharedWindow();
    tips->displayTip ({ 300, 300 }, "Undo the last change.");
    qltest::pumpMessages (20);
    ASSERT_TRUE (tips->isVisible());

    auto* peer = tips->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getStyleFlags() & juce::ComponentPeer::windowHasDropShadow, 0) << "the look draws the shadow";

    // No messages are pumped after this, so the tip must be gone by the time the call returns.
    tips->setActive (false);
    EXPECT_FALSE (tips->isVisible());
}
