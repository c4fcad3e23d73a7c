/*
 * Opens and closes plugin editors, with menus open inside them, and checks that nothing of a
 * closed editor stays active or changes the processor's saved state. Menus answer asynchronously,
 * so a test deletes an editor first and pumps messages afterwards, which is when a late callback
 * or timer would run. One fixture keeps two instances on screen to show that closing one editor
 * leaves the other's menu alone; the long test repeats creation and deletion a hundred times.
 */
#include "../QLEditorTestSupport.h"
#include "QLDisplayTestSupport.h"
#include "QLTestSupport.h"
#include "core/QLProcessor.h"
#include "ui/foundation/QLEditor.h"
#include "ui/foundation/QLTooltipWindow.h"

#include <gtest/gtest.h>

namespace
{
    /** Opens a menu inside the editor, as its right-click menu does. */
    void openMenuIn (QLEditor& editor, bool& answered)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Learn MIDI");
        menu.addItem (2, "Remove mapping");
        // Becomes null when the editor is deleted, which is how the callback learns that it must
        // do nothing.
        juce::Component::SafePointer<QLEditor> safe (&editor);
        // With a parent component the menu is a child of the editor instead of a desktop window of
        // its own.
        menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (&editor).withTargetScreenArea (
                                editor.getScreenBounds().withSizeKeepingCentre (10, 10)),
                            [safe, &answered] (int)
                            {
                                if (safe != nullptr)
                                    answered = true;
                            });
    }

    void showOnDesktop (juce::Component& c, int x)
    {
        c.setTopLeftPosition (x, 20);
        c.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        c.setVisible (true);
    }

    /** Moves and clicks the mouse over a window through its peer, then runs the message loop. */
    void injectMouse (juce::Component& window, int milliseconds)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        auto time = juce::Time::currentTimeMillis();
        // The buttons cycle through none, right, left, none, so right changes to left with no
        // release between them. Positions run from (10, 10) to (143, 105), which fits the 300 by
        // 200 window used below.
        for (int i = 0; i < 20; ++i)
        {
            const juce::Point<float> pos ((float) (10 + 7 * i), (float) (10 + 5 * i));
            const auto mods = (i % 4 == 1)   ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)
                              : (i % 4 == 2) ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                             : juce::ModifierKeys();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time += 10);
        }
        qltest::pumpMessages (milliseconds);
    }

    class EditorLifecycle : public qltest::MessageThreadTest
    {
    };

    /** Two instances with their editors on screen. */
    class EditorMenus : public EditorLifecycle
    {
    protected:
        void SetUp() override
        {
            a = editortest::createEditor (first);
            b = editortest::createEditor (second);
            showOnDesktop (*a, 20);
            showOnDesktop (*b, 200);
            qltest::pumpMessages (50);
        }

        /** Brings an editor to the front with focus, as a click on it would; menus close in the background. */
        static bool focus (juce::Component& w)
        {
            return qltest::pumpUntil (
                [&]
                {
                    // The request is repeated at each poll until the peer and the process both
                    // report focus.
                    w.toFront (true);
                    auto* peer = w.getPeer();
                    return peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();
                },
                3000);
        }

        void TearDown() override
        {
            // Menus are dismissed and their callbacks delivered while the editors still exist; the
            // editors then go before their processors.
            juce::PopupMenu::dismissAllActiveMenus();
            qltest::pumpMessages (20);
            a.reset();
            b.reset();
            EditorLifecycle::TearDown();
        }

        static int numModal() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

        // Declared before the editors, so the processors are destroyed after them.
        QLProcessor first, second;
        std::unique_ptr<QLEditor> a, b;
    };

    TEST_F (EditorMenus, ClosingAnEditorDismissesItsOpenMenu)
    {
        ASSERT_TRUE (focus (*a));
        bool answered = false;
        openMenuIn (*a, answered);
        qltest::pumpMessages (50);
        ASSERT_EQ (numModal(), 1);

        a.reset();
        qltest::pumpMessages (50);
        // The editor was deleted with its menu open, so the callback found a null pointer and
        // wrote nothing.
        EXPECT_FALSE (answered);
        EXPECT_EQ (numModal(), 0);
        // The call returns true when it had a menu to dismiss, so false means none was left.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    }

    TEST_F (EditorMenus, ClosingAnEditorLeavesAnotherInstancesMenuOpen)
    {
        ASSERT_TRUE (focus (*b));
        bool answered = false;
        openMenuIn (*b, answered);
        qltest::pumpMessages (50);
        ASSERT_EQ (numModal(), 1);

        a.reset();
        qltest::pumpMessages (50);
        EXPECT_EQ (numModal(), 1);
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        qltest::pumpMessages (50);
        // Editor b is still alive, so the dismissal reaches its callback and counts as an answer.
        EXPECT_TRUE (answered);
    }

    TEST_F (EditorLifecycle, HundredOpenAndCloseCyclesOfTwoInstancesLeaveNothingBehind)
    {
        QLProcessor first, second;
        // Taken before the first editor opens; opening and closing editors must not alter what the
        // processor saves.
        const auto stateBefore = editortest::savedState (first);
        juce::Component::SafePointer<QLTooltipWindow> tooltip;

        for (int i = 0; i < 100; ++i)
        {
            auto a = editortest::createEditor (first);
            auto b = editortest::createEditor (second);
            // Both instances share one tooltip window, which has to disappear with the last
            // editor.
            ASSERT_EQ (a->getTooltipWindow(), b->getTooltipWindow());
            tooltip = a->getTooltipWindow();
            // Cycles 0, 10, up to 90 show real windows and leave a menu open; the others just
            // construct and delete.
            if (i % 10 == 0)
            {
                showOnDesktop (*a, 20);
                showOnDesktop (*b, 300);
                // This variable goes out of scope while the menu is open. No messages run between
                // here and a.reset(), after which the callback finds no editor and does not write
                // to it.
                bool answered = false;
                openMenuIn (*a, answered);
                qltest::pumpMessages (10);
            }
            a.reset();
            b.reset();
        }

        qltest::pumpMessages (50);
        EXPECT_EQ (tooltip, nullptr);
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        // A window unrelated to the editors receives mouse events and two seconds of message loop,
        // giving a listener or timer left by a closed editor the chance to run.
        juce::Component other;
        other.setSize (300, 200);
        showOnDesktop (other, 100);
        qltest::pumpMessages (50);
        injectMouse (other, 2000);
        other.removeFromDesktop();

        EXPECT_EQ (editortest::savedState (first), stateBefore);
    }
} // namespace
