/*
 * Checks the standalone window on a real display: its title bar and style, its size, its position
 * and how it goes away with a menu open. The fixture builds the window, gives it a holder made
 * from the test's options, shows it and pumps messages so that the native window can settle. The
 * tests reach the processor and the editor through that holder. Changes that arrive through
 * messages are pumped before they are checked.
 */
#include "../QLStandaloneTestSupport.h"
#include "core/QLProcessor.h"
#include "standalone/QLStandaloneWindow.h"
#include "ui/foundation/QLEditor.h"
#include "ui/panels/QLHeaderPanel.h"

#include <gtest/gtest.h>

namespace
{
    class StandaloneWindow : public standalonetest::StandaloneTest
    {
    protected:
        // The base class goes first, because options() belongs to it. The holder is set before the
        // window is shown, so the window already has its content when it appears.
        void SetUp() override
        {
            StandaloneTest::SetUp();
            window = std::make_unique<QLStandaloneWindow> ("Veltrace 2");
            window->setHolder (std::make_unique<QLStandaloneHolder> (options()));
            window->setVisible (true);
            qltest::pumpMessages (50);
        }

        void TearDown() override
        {
            // The window goes before the base class tears down what its holder was built from.
            window.reset();
            StandaloneTest::TearDown();
        }

        QLEditor& editor() { return *window->getHolder()->getEditor(); }

        std::unique_ptr<QLStandaloneWindow> window;
    };

    TEST_F (StandaloneWindow, ShowsTheEditorWithoutOwningItAndWithoutAMaximiseButton)
    {
        EXPECT_EQ (window->getContentComponent(), &editor());
        EXPECT_EQ (window->getName(), "Veltrace 2");
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        EXPECT_FALSE (window->isResizable());
        // The style is a set of bits, so masking with one flag gives 0 when that button is absent.
        EXPECT_EQ (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMaximiseButton, 0);
        EXPECT_NE (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton, 0);
        EXPECT_NE (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xFF373743));
        EXPECT_TRUE (window->isOnDesktop());
    }

    TEST_F (StandaloneWindow, FollowsEveryChangeOfTheEditorsSize)
    {
        // The border is what the window adds around its content, so the expected outer size is the
        // editor's size plus the border on both sides. Read once, it must hold for each height in
        // the loop.
        const auto border = window->getContentComponentBorder();
        for (const auto height : { 600, 720, QLEditor::defaultHeight })
        {
            window->getHolder()->getProcessor().getManager().setEditorHeight (height, true);
            qltest::pumpMessages (30);
            EXPECT_EQ (editor().getHeight(), height);
            EXPECT_EQ (window->getWidth(), editor().getWidth() + border.getLeftAndRight()) << height;
            EXPECT_EQ (window->getHeight(), editor().getHeight() + border.getTopAndBottom()) << height;
        }
    }

    TEST_F (StandaloneWindow, StartsCentredOnTheDisplay)
    {
        // The window's own bounds pick the display, so this works with more than one. The user
        // area leaves out task bars and the like, and 2 pixels of tolerance allow for rounding.
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
        ASSERT_NE (display, nullptr);
        const auto centre = window->getScreenBounds().getCentre();
        EXPECT_NEAR (centre.x, display->userArea.getCentreX(), 2);
        EXPECT_NEAR (centre.y, display->userArea.getCentreY(), 2);
    }

    TEST_F (StandaloneWindow, GoingWithAMenuOpenInTheEditorLeavesNoneOpen)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "One");
        menu.showMenuAsync (
            juce::PopupMenu::Options().withParentComponent (&editor()).withTargetComponent (editor().getHeaderPanel()));
        qltest::pumpMessages (50);
        // Stops here if no menu opened, since the checks after the window is gone would then pass
        // without showing anything.
        ASSERT_GE (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

        window.reset();
        // Checked before any message is pumped, so the menu has to be closed by the window's
        // destruction itself and not by a later message.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        qltest::pumpMessages (50);
        // dismissAllActiveMenus() returns whether there was a menu to dismiss, so false means that
        // none was left behind.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    }
} // namespace
