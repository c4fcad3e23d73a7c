#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "QLTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace displaytest
{
    /** Presses and releases a key as real X events: button shortcuts read the real key state. The key
        stays down while the message loop runs; the server's auto-repeat is switched off first, or a slow
        build (a sanitizer) that holds the key past the repeat delay would receive repeated presses. */
    inline void sendKey (KeySym sym)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        XAutoRepeatOff (display);
        const auto code = XKeysymToKeycode (display, sym);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XFlush (display);
        qltest::pumpMessages (40);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XFlush (display);
        XCloseDisplay (display);
        qltest::pumpMessages (40);
    }

    /** A window of the test's own on the desktop, focused, so that the process is in the foreground. */
    class FocusedWindowTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            window.setBounds (100, 100, 800, 600);
            window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);
            ASSERT_TRUE (focus (window));
        }

        void TearDown() override
        {
            window.removeFromDesktop();
            qltest::MessageThreadTest::TearDown();
        }

        /** Brings a window to the front with focus and waits until the server agrees. */
        static bool focus (juce::Component& w)
        {
            return qltest::pumpUntil (
                [&]
                {
                    w.toFront (true);
                    auto* peer = w.getPeer();
                    return peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();
                },
                3000);
        }

        /** A left click at a point of the window, delivered through its peer. */
        void click (juce::Point<int> inWindow)
        {
            auto* peer = window.getPeer();
            const auto pos = inWindow.toFloat();
            const auto time = juce::Time::currentTimeMillis();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos,
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time + 5);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time + 10);
            qltest::pumpMessages (20);
        }

        juce::Component window;
    };
} // namespace displaytest
