/*
 * Runs the sequencer panel inside a complete editor and checks its timer, its popups, its open
 * draw edits and the snake board's focus. The tests call the timer callbacks by hand, the
 * sequencer's first and then the panel's, so a model change reaches the screen at a known moment.
 * Hiding the panel or showing the drive selector must close whatever is open and end the undo
 * transaction of an unfinished drag. Repaints are counted by images attached to the panel and its
 * descendants.
 */
#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"
#include "ui/draw/QLDrawGridValue.h"
#include "ui/draw/QLDrawPresetBrowser.h"
#include "ui/foundation/QLEditor.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include "../widgets/QLWidgetTestSupport.h"
// Last: the X11 headers it brings define names the framework uses.
#include "QLDisplayTestSupport.h"

#include <gtest/gtest.h>

#include "QLRepaintCounter.h"

#include <memory>

namespace
{
    using Mode = QLSequencer::Mode;

    using displaytest::countRepaints;
    using displaytest::stopCounting;

    /** The whole editor on the desktop in its own window. */
    class SequencerPanelOnScreen : public displaytest::FocusedWindowTest
    {
    protected:
        void SetUp() override
        {
            FocusedWindowTest::SetUp();
            // createEditor hands over a raw pointer that the fixture then owns. If the cast fails
            // the pointer is null, and the assertion keeps the test body from running.
            editor.reset (dynamic_cast<QLEditor*> (processor.createEditor()));
            ASSERT_NE (editor, nullptr);
            window.setBounds (60, 60, editor->getWidth(), editor->getHeight());
            window.addAndMakeVisible (*editor);
            qltest::pumpMessages (30);
        }

        void TearDown() override
        {
            // Must come before the reset, since panel() reaches through the editor. It runs after
            // every test; where no counter was attached, it only clears an image that the test did
            // not set.
            stopCounting (panel());
            editor.reset();
            FocusedWindowTest::TearDown();
        }

        QLSequencerPanel& panel() { return *editor->getSequencerPanel(); }
        QLSequencer& sequencer() { return processor.getManager().getSequencer(); }
        QLUndoHistory& undo() { return processor.getManager().getUndoHistory(); }

        // One step of both timers. The order matters: the panel then reads the state that the
        // sequencer's step has just left.
        void tick()
        {
            sequencer().timerCallback();
            panel().timerCallback();
        }

        /** Opens the range popup, the chooser popup and (in draw mode) the shape browser, and starts a grid drag
            in the draw editor. */
        void openEverything()
        {
            // The mode change alone is not enough: the tick after it lets the panel bring up the
            // draw editor, which must be showing before its browser is opened.
            sequencer().setSequencerMode (Mode::draw);
            tick();
            auto& draw = panel().getDrawEditor();
            ASSERT_TRUE (draw.isShowing());
            draw.showShapeBrowser();
            qltest::pumpMessages (20);
            ASSERT_NE (draw.getShapeBrowser(), nullptr);
            ASSERT_TRUE (draw.getShapeBrowser()->isVisible());

            panel().getModeChooser().showPopup();
            qltest::pumpMessages (20);
            ASSERT_TRUE (panel().getModeChooser().isPopupShowing());

            auto& filter = panel().getFilterComponent();
            filter.getRangeButton().triggerClick();
            qltest::pumpMessages (30);
            ASSERT_TRUE (filter.isRangePopupOpen());

            auto* grid = dynamic_cast<QLDrawGridValue*> (draw.findChildWithID ("drawGridX"));
            ASSERT_NE (grid, nullptr);
            const juce::Point<float> start (10.0f, 6.0f);
            grid->mouseDown (widgettest::mouseEvent (*grid, start, widgettest::leftButton, start));
            // Drags from y = 6 up to y = -14 and sends no mouseUp, so the undo transaction stays
            // open for the caller to see committed.
            grid->mouseDrag (
                widgettest::mouseEvent (*grid, start.translated (0.0f, -20.0f), widgettest::leftButton, start, true));
            ASSERT_TRUE (undo().isTransactionOpen());
        }

        void expectEverythingClosed()
        {
            EXPECT_FALSE (panel().getFilterComponent().isRangePopupOpen());
            EXPECT_FALSE (panel().getModeChooser().isPopupShowing());
            auto* browser = panel().getDrawEditor().getShapeBrowser();
            // Closing may either destroy the browser or just hide it; both count as closed.
            EXPECT_TRUE (browser == nullptr || ! browser->isVisible());
            EXPECT_FALSE (undo().isTransactionOpen());
        }

        QLProcessor processor;
        // Declared after the processor it came from, so it is also destroyed first when the
        // fixture goes.
        std::unique_ptr<QLEditor> editor;
    };
} // namespace

TEST_F (SequencerPanelOnScreen, AnIdleModelMakesThePanelTimerRepaintNothing)
{
    // Lets the panel catch up with the model first, so that leftover initial updates are not
    // counted as idle repaints.
    for (int i = 0; i < 3; ++i)
        tick();
    ASSERT_TRUE (panel().isShowing());

    const auto repaints = std::make_shared<int> (0);
    countRepaints (panel(), repaints);
    *repaints = 0; // attaching the counters repaints once

    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ (*repaints, 0);

    // A change does repaint.
    sequencer().setShuffle (0.77, true);
    // Also proves that the counters work: without this step, a zero above could mean that nothing
    // was being counted.
    tick();
    EXPECT_GT (*repaints, 0);
}

TEST_F (SequencerPanelOnScreen, TheFilterResponseTakesTheSequencersRateWhileThePanelShows)
{
    auto& response = panel().getFilterComponent().response;
    sequencer().prepareToPlay (256, 2, 96000.0);
    ASSERT_EQ (sequencer().getSampleRate(), 96000.0);
    ASSERT_TRUE (panel().isShowing());
    // Only the panel's timer runs here, so this callback is what carries the new rate from the
    // sequencer to the response.
    panel().timerCallback();
    EXPECT_EQ (response.sampleRate, 96000.0);
}

TEST_F (SequencerPanelOnScreen, HidingThePanelClosesItsPopupsAndCommitsDrawEdits)
{
    // Taken before anything opens, so the difference at the end covers the whole sequence: the
    // drag must add one entry and opening the popups none.
    const auto entries = undo().getNumEntries();
    openEverything();
    // A failed assertion in a helper returns only from that helper, so the test has to stop
    // itself.
    if (HasFatalFailure())
        return;

    // Closing and committing must happen within this call, as nothing is pumped before the checks.
    panel().setVisible (false);
    expectEverythingClosed();
    EXPECT_EQ (undo().getNumEntries(), entries + 1); // the grid drag
}

TEST_F (SequencerPanelOnScreen, ThePickerStateClosesThePopupsAndCommitsDrawEdits)
{
    openEverything();
    if (HasFatalFailure())
        return;

    panel().setDriveSelectorShown (true, 0);
    expectEverythingClosed();
    EXPECT_FALSE (panel().getDrawEditor().isVisible());
}

TEST_F (SequencerPanelOnScreen, HidingTheHostOrReparentingTheSectionClosesTheRangePopup)
{
    auto& filter = panel().getFilterComponent();
    filter.getRangeButton().triggerClick();
    qltest::pumpMessages (30);
    ASSERT_TRUE (filter.isRangePopupOpen());
    // Hides the editor, an ancestor, while the section keeps its own visible flag. The popup has
    // to follow whether the section is really on screen.
    editor->setVisible (false);
    EXPECT_FALSE (filter.isRangePopupOpen());
    editor->setVisible (true);

    filter.getRangeButton().triggerClick();
    qltest::pumpMessages (30);
    ASSERT_TRUE (filter.isRangePopupOpen());
    auto& area = panel().getSignalChainArea();
    // Removing a child does not delete it, so the section can be examined while it has no parent
    // and is put back afterwards.
    area.removeChildComponent (&filter);
    EXPECT_FALSE (filter.isRangePopupOpen());
    area.addAndMakeVisible (filter);
}

TEST_F (SequencerPanelOnScreen, SnakeFocusGoesToTheBoardOnlyInSnakeModeAndNeverFromATextEditor)
{
    auto& board = panel().getSnakeBoard();
    panel().grabKeyboardFocus();
    // Outside snake mode the request must be ignored, even though the panel itself could give up
    // the focus.
    panel().grabSnakeKeyboardFocus();
    EXPECT_FALSE (board.hasKeyboardFocus (false));

    sequencer().setSequencerMode (Mode::snake);
    tick();
    ASSERT_TRUE (board.isShowing());

    // Typing into a value box keeps the focus there.
    auto& rate = *panel().getRateStepsBox().firstBox->slider;
    juce::TextEditor typing;
    window.addAndMakeVisible (typing);
    typing.setBounds (0, 0, 50, 20);
    typing.grabKeyboardFocus();
    ASSERT_TRUE (typing.hasKeyboardFocus (false));
    // The board is showing and the mode is right, so the focused text editor is the only thing
    // that changes between this refusal and the success below.
    panel().grabSnakeKeyboardFocus();
    EXPECT_TRUE (typing.hasKeyboardFocus (false));
    EXPECT_TRUE (rate.isShowing());

    // Moves the focus out of the text editor first, which makes the next request acceptable.
    panel().grabKeyboardFocus();
    panel().grabSnakeKeyboardFocus();
    EXPECT_TRUE (board.hasKeyboardFocus (false));

    // Through the chooser: picking Snake again focuses the board.
    panel().grabKeyboardFocus();
    // Calls the callback directly with the mode that is already set: the focus must move even
    // though the mode does not change.
    panel().getModeChooser().onModeSelected (QLSequencerMode::snake);
    EXPECT_TRUE (board.hasKeyboardFocus (false));
}
