/*
 * Tests the sequencer panel's drive and filter sections with mouse events injected through the
 * window's peer: a drag against the periodic refresh, the range popup's focus and closing, and
 * repaints while the model is idle. The model lives in the processor and the panel works on its
 * manager. Tests call the timer callbacks by hand, so a refresh from model to panel happens at a
 * known point between two checks.
 */
#include "core/QLManager.h"
#include "dsp/QLDriveProcessor.h"
#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include "QLBareProcessor.h"
// Last: the X11 headers it brings define names the framework uses.
#include "QLDisplayTestSupport.h"

#include <gtest/gtest.h>

#include "QLRepaintCounter.h"

#include <memory>

namespace
{
    class DriveSlotDrag : public displaytest::FocusedWindowTest
    {
    protected:
        void SetUp() override
        {
            // Parked before the window is set up, so the pointer's own movement is over when the
            // tests begin to send events.
            parkPointer();
            FocusedWindowTest::SetUp();
            panel = std::make_unique<QLSequencerPanel> (processor.getManager());
            panel->setBounds (0, 0, 780, 360);
            window.addAndMakeVisible (*panel);
        }

        void TearDown() override
        {
            // The panel is a child of `window` and was built on the processor's manager, so it is
            // destroyed while both still exist.
            panel.reset();
            FocusedWindowTest::TearDown();
        }

        /** Moves the server's pointer away from the window: its own motion events would release the
            presses the tests send. */
        static void parkPointer()
        {
            auto* display = XOpenDisplay (nullptr);
            // A failed assertion leaves this function but not the test that called it.
            ASSERT_NE (display, nullptr);
            // A screen number of -1 means the screen the pointer is on now. The request is
            // buffered until the flush below.
            XTestFakeMotionEvent (display, -1, 1500, 1100, CurrentTime);
            XFlush (display);
            XCloseDisplay (display);
            qltest::pumpMessages (20);
        }

        /** A mouse event through the window's peer at a point of the window. */
        void send (juce::Point<int> at, bool down, juce::int64 time)
        {
            window.getPeer()->handleMouseEvent (
                juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }

        qltest::BareProcessor processor;
        std::unique_ptr<QLSequencerPanel> panel;
    };

    TEST_F (DriveSlotDrag, ADraggedEffectBoxIsNotOverwrittenByTheRefresh)
    {
        auto& s = processor.getManager().getSequencer();
        s.setDriveAlgorithm (0, QLDriveAlgorithm::comb);
        s.setEffectControl (0, 0, 0.5f);
        // Brings the model's 0.5 into the boxes before the drag starts.
        panel->timerCallback();

        auto& slot = panel->getDriveComponent();
        auto& center = *slot.effectBoxes[0]->slider;
        ASSERT_TRUE (center.isShowing());
        const auto start = window.getLocalPoint (&center, center.getLocalBounds().getCentre());
        const auto t0 = juce::Time::currentTimeMillis();
        // A move without a button comes first, so that the press finds the mouse already over the
        // box.
        send (start, false, t0);
        send (start, true, t0 + 5);
        send (start.translated (0, -12), true, t0 + 20);
        send (start.translated (0, -24), true, t0 + 40);
        qltest::pumpMessages (20);
        ASSERT_TRUE (center.isMouseButtonDown());
        const auto dragged = center.getValue();
        ASSERT_NE (dragged, 0.5);
        EXPECT_FLOAT_EQ (s.getEffectControl (0, 0), (float) dragged);

        // A change from elsewhere during the drag waits until the box is let go.
        s.setEffectControl (0, 0, 0.9f, true);
        // Two controls are changed during the drag: box 0 is held and must keep its dragged value,
        // while box 1 is free and takes 0.1 at the next refresh.
        s.setEffectControl (0, 1, 0.1f, true);
        panel->timerCallback();
        EXPECT_EQ (center.getValue(), dragged);
        EXPECT_FLOAT_EQ ((float) slot.effectBoxes[1]->slider->getValue(), 0.1f);

        // Released at the last drag position, so the release adds no movement that could overwrite
        // the 0.9 waiting in the model.
        send (start.translated (0, -24), false, t0 + 60);
        qltest::pumpMessages (20);
        panel->timerCallback();
        EXPECT_FLOAT_EQ ((float) center.getValue(), 0.9f);
        // Letting go must also end the undo transaction; one left open would swallow later edits.
        EXPECT_FALSE (processor.getManager().getUndoHistory().isTransactionOpen());
    }

    TEST_F (DriveSlotDrag, EscapeInTheRangePopupReturnsTheFocusToItsButton)
    {
        auto& filter = panel->getFilterComponent();
        auto& button = filter.getRangeButton();
        button.triggerClick();
        // triggerClick posts a message, so the popup opens once the loop has run.
        qltest::pumpMessages (30);
        ASSERT_TRUE (filter.isRangePopupOpen());
        EXPECT_EQ (filter.getRangeOverlay().getParentComponent(), &window);
        EXPECT_TRUE (filter.getRangePopup().hasKeyboardFocus (true));

        displaytest::sendKey (XK_Escape);
        EXPECT_FALSE (filter.isRangePopupOpen());
        EXPECT_TRUE (button.hasKeyboardFocus (false));

        // A click on the window outside the panel of the popup closes it too.
        button.triggerClick();
        qltest::pumpMessages (30);
        ASSERT_TRUE (filter.isRangePopupOpen());
        // y = 550 lies below the panel's 360 pixels but inside the overlay, whose parent is the
        // window.
        click ({ 700, 550 });
        EXPECT_FALSE (filter.isRangePopupOpen());
    }

    using displaytest::countRepaints;

    TEST_F (DriveSlotDrag, AnIdleModelMakesTheTimerRepaintNothing)
    {
        auto& s = processor.getManager().getSequencer();
        s.setDriveAlgorithm (0, QLDriveAlgorithm::loFi);
        s.setDriveActive (true);
        // Settles the pending changes before counting: the sequencer's timer runs first and the
        // panel then takes over its state.
        s.timerCallback();
        panel->timerCallback();
        ASSERT_TRUE (panel->getFilterComponent().isShowing());

        const auto repaints = std::make_shared<int> (0);
        countRepaints (panel->getFilterComponent(), repaints);
        countRepaints (panel->getDriveComponent(), repaints);
        *repaints = 0; // attaching the counters repaints once

        for (int i = 0; i < 5; ++i)
        {
            s.timerCallback();
            panel->timerCallback();
        }
        EXPECT_EQ (*repaints, 0);

        // A change does repaint.
        s.setFilterResonance (12.0f, true);
        s.timerCallback();
        panel->timerCallback();
        EXPECT_GT (*repaints, 0);
    }
} // namespace
