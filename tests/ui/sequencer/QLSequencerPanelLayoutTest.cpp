/*
 * Checks how the sequencer panel lays out, shows and enables its children, and how it paints, at a
 * start size of 1021 by 476. Expected positions are worked out from proportions of the panel's
 * size rather than read from the panel. A test changes the model or the panel, runs the panel's
 * timer callback by hand where the panel has to notice a model change, and then reads bounds,
 * visibility or rendered pixels. The last test drives a real drag in the draw editor to check how
 * a mode change is split into undo steps.
 */
#include "ui/draw/QLDrawGridValue.h"

#include "../QLUiTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"
#include "QLSignalChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Mode = QLSequencer::Mode;

    // Adds short helpers to the shared fixture, which has already built the panel and sized it
    // before a test body starts. The constants 1021 and 476 in the tests are that size, so they
    // must change together with the fixture.
    class PanelLayout : public chaintest::PanelFixture
    {
    protected:
        // Sets the mode on the model, not through the mode chooser, so the panel learns of it only
        // when its timer callback runs. Without the manual call the views would still be those of
        // the previous mode when a test looks at them.
        void setMode (Mode mode)
        {
            sequencer().setSequencerMode (mode);
            panel->timerCallback();
        }

        // The mode chooser stands for the whole top row: its y and height are those the row is
        // expected to have.
        juce::Rectangle<int> topRow() { return panel->getModeChooser().getBounds(); }

        // Hands the key straight to the panel, so no keyboard focus is needed. The result tells
        // whether the panel consumed the key, not whether Escape was pressed.
        bool pressEscape() { return panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }
    };
} // namespace

TEST_F (PanelLayout, NormalLayoutPlacesTheRowsAndTheStepArea)
{
    auto& p = *panel;
    sequencer().setStereoSequencerActive (false);
    // The outer margin follows the height: 0.0037 * 476 is about 1.76, so the top row starts at y
    // = 2. The row then takes 15.6 % of the 472.5 pixels between the margins, about 73.7.
    // Tolerances of a pixel allow for rounding to whole bounds.
    const auto m = 0.0037f * 476.0f;
    const auto t = 0.156f * (476.0f - 2.0f * m);
    EXPECT_EQ (topRow().getY(), juce::roundToInt (m));
    EXPECT_NEAR (topRow().getHeight(), t, 1.0);
    EXPECT_EQ (p.getSignalChainArea().getHeight(), topRow().getHeight());
    EXPECT_NEAR (p.getInfinityComponent().getRight(), 1021.0f - m, 1.5f);

    auto& bar = *p.getRangeBar();
    // The bar is inset by 2.6 % of the inner width: 1.76 + 0.026 * 1017.5 is about 28.2, so x is
    // 28. Vertically it starts 2 pixels below the top row, near 77.5, and takes 7 % of what is
    // left under that gap, about 27.8 pixels.
    const auto iw = 1021.0f - 2.0f * m;
    EXPECT_EQ (bar.getX(), juce::roundToInt (m + 0.026f * iw));
    EXPECT_NEAR (bar.getY(), m + t + 2.0f, 1.0);
    EXPECT_NEAR (bar.getHeight(), 0.07f * ((476.0f - 2.0f * m) * (1.0f - 0.156f) - 2.0f), 1.0);

    // Mono: the left lane takes the whole area below the bar.
    auto& left = p.getLane (true);
    EXPECT_EQ (left.getY(), bar.getBottom());
    EXPECT_EQ (left.getBottom(), juce::roundToInt (476.0f - m));
    EXPECT_FALSE (p.getLane (false).isVisible());
    // The draw editor has the same bounds as the single lane even while it is hidden, so later
    // tests use its bottom edge as the bottom of the step area.
    EXPECT_EQ (p.getDrawEditor().getBounds(), left.getBounds());

    // The filter section and the drive slot share the signal chain area 60 : 34.3.
    const auto chainWidth = (float) p.getSignalChainArea().getWidth() - 2.0f;
    EXPECT_NEAR (p.getFilterComponent().getWidth(), chainWidth * 60.0f / 94.3f, 1.0);
    EXPECT_NEAR (p.getShiftButton (true).getY(), 0.58 * 476.0, 1.0);
    EXPECT_EQ (p.getShiftButton (false).getRight(), 1021);
}

TEST_F (PanelLayout, StereoGivesTheRightLaneTheLowerHalf)
{
    sequencer().setStereoSequencerActive (true);
    auto& left = panel->getLane (true);
    auto& right = panel->getLane (false);
    ASSERT_TRUE (right.isVisible());
    // The lanes must touch without a gap or overlap. An odd total height cannot be halved evenly,
    // which is why the heights may differ by one pixel.
    EXPECT_EQ (left.getBottom(), right.getY());
    EXPECT_NEAR (left.getHeight(), right.getHeight(), 1);
    EXPECT_EQ (right.getBottom(), panel->getDrawEditor().getBottom());

    // Neither switch is followed by a timer callback here: the panel has to lay the lanes out
    // again as soon as the model's stereo state changes.
    sequencer().setStereoSequencerActive (false);
    EXPECT_FALSE (right.isVisible());
    EXPECT_EQ (left.getBottom(), panel->getDrawEditor().getBottom());
}

TEST_F (PanelLayout, HeightZeroGivesEmptyRowsWithoutDividingByZero)
{
    // Proportions of a zero height must collapse to empty rectangles, not to negative or undefined
    // ones. The second size also removes the width and goes through the expanded layout, which has
    // a calculation of its own for the row heights.
    panel->setSize (1021, 0);
    EXPECT_TRUE (topRow().isEmpty());
    EXPECT_TRUE (panel->getRangeBar()->getBounds().isEmpty());
    EXPECT_TRUE (panel->getLane (true).getBounds().isEmpty());
    EXPECT_TRUE (panel->getSnakeBoard().getBounds().isEmpty());
    panel->setSize (0, 0);
    panel->setExpanded (true);
    EXPECT_TRUE (panel->getLane (true).getBounds().isEmpty());
}

TEST_F (PanelLayout, ExpandedKeepsTheNormalRowHeightsWhenKnown)
{
    sequencer().setStereoSequencerActive (false);
    // Tells the panel which height to derive the rows from once it is expanded. The normal sizes
    // are stored before expanding because the same components are laid out again afterwards.
    panel->setNormalHeight (476);
    const auto normalTop = topRow();
    const auto normalBar = panel->getRangeBar()->getHeight();
    const auto normalLane = panel->getLane (true).getHeight();

    int layouts = 0;
    panel->onLayoutChanged = [&layouts] { ++layouts; };
    // Expanding reports the layout change once but leaves the size alone; the test plays the
    // owner's part and sets the new height itself.
    panel->setExpanded (true);
    EXPECT_EQ (layouts, 1);
    panel->setSize (1021, 700);
    EXPECT_NEAR (topRow().getHeight(), normalTop.getHeight(), 1);
    EXPECT_NEAR (panel->getRangeBar()->getHeight(), normalBar, 1);
    // The extra 700 - 476 = 224 pixels all go to the lane. The tolerance is 3 because the margins
    // still follow the actual height, growing from about 1.8 to 2.6 pixels each, and rounding adds
    // to that.
    EXPECT_NEAR (panel->getLane (true).getHeight(), normalLane + 224, 3);

    // Without a known normal height the rows grow with the panel.
    panel->setNormalHeight (0);
    panel->resized();
    EXPECT_NEAR (topRow().getHeight(), 0.156 * 700.0 * (1.0 - 2 * 0.0037), 1.0);
    EXPECT_GT (panel->getRangeBar()->getHeight(), normalBar);
}

TEST_F (PanelLayout, SnakeGivesTheBoardTheWholeStepAreaAndTellsTheLayoutTwice)
{
    panel->setNormalHeight (476);
    int layouts = 0;
    panel->onLayoutChanged = [&layouts] { ++layouts; };

    setMode (Mode::snake);
    // The notification comes from the timer callback inside setMode, before the panel is resized.
    EXPECT_EQ (layouts, 1);
    panel->setSize (1021, 800);
    auto& board = panel->getSnakeBoard();
    EXPECT_TRUE (board.isVisible());
    // The board starts where the range bar would, since the bar is hidden in this mode but keeps
    // its bounds. The margin uses the actual height, 0.0037 * 800 or about 3, while the top row
    // keeps the height it had at 476.
    EXPECT_EQ (board.getY(), panel->getRangeBar()->getY());
    EXPECT_EQ (board.getX(), juce::roundToInt (0.0037f * 800.0f));
    EXPECT_EQ (board.getBottom(), juce::roundToInt (800.0f - 0.0037f * 800.0f));
    EXPECT_NEAR (topRow().getHeight(), 0.156 * 476.0 * (1.0 - 2 * 0.0037), 1.0);

    // Expanding does nothing in snake mode; the timer sees no change.
    panel->setExpanded (true);
    EXPECT_FALSE (panel->isExpanded());
    panel->timerCallback();
    EXPECT_EQ (layouts, 1);

    // Only crossing the border of snake mode counts as a layout change. Leaving it raises the
    // count to 2, and going from steps to draw leaves it there.
    setMode (Mode::steps);
    EXPECT_EQ (layouts, 2);
    setMode (Mode::draw);
    EXPECT_EQ (layouts, 2);
}

namespace
{
    // One row of the table: the mode and picker state to set, then the expected results. The
    // fields from rangeBar to shift are visibilities, those from locks to swing are enablements.
    // Rows are filled by position, so a new field has to be added at the same place in each row.
    struct ViewCase
    {
        const char* name;
        Mode mode;
        bool picker;
        bool rangeBar, board, draw, lanes, shift;
        bool locks, infinity, stereo, steps, dis, swing;
    };

    class PanelModeViews : public PanelLayout, public ::testing::WithParamInterface<ViewCase>
    {
    };
} // namespace

TEST_P (PanelModeViews, VisibilityAndEnablementFollowTheMode)
{
    const auto& c = GetParam();
    // Stereo is on so that the right lane is not hidden for being mono; both lanes then share one
    // expected value.
    sequencer().setStereoSequencerActive (true);
    setMode (c.mode);
    panel->setDriveSelectorShown (c.picker, 0);

    auto& p = *panel;
    EXPECT_EQ (p.getRangeBar()->isVisible(), c.rangeBar);
    EXPECT_EQ (p.getSnakeBoard().isVisible(), c.board);
    EXPECT_EQ (p.getDrawEditor().isVisible(), c.draw);
    EXPECT_EQ (p.getLane (true).isVisible(), c.lanes);
    EXPECT_EQ (p.getLane (false).isVisible(), c.lanes);
    EXPECT_EQ (p.getShiftButton (true).isVisible(), c.shift);
    EXPECT_EQ (p.getShiftButton (false).isVisible(), c.shift);

    // Enablement depends on the mode alone. The picker rows repeat the enablements of their plain
    // rows, although the picker hides the views in the step area.
    EXPECT_EQ (p.getLockPair().isEnabled(), c.locks);
    EXPECT_EQ (p.getInfinityComponent().isEnabled(), c.infinity);
    EXPECT_EQ (p.getStereoButtons().isEnabled(), c.stereo);
    EXPECT_EQ (p.getRateStepsBox().secondBox->isEnabled(), c.steps);
    // The rate box has no column in the table because it stays enabled in all the listed modes,
    // unlike the steps box beside it.
    EXPECT_TRUE (p.getRateStepsBox().firstBox->isEnabled());
    EXPECT_EQ (p.getDisintegrationComponent().isEnabled(), c.dis);
    EXPECT_EQ (p.getSwingBox().isEnabled(), c.swing);
    EXPECT_EQ (p.getDriveComponent().getMenuButton().getToggleState(), c.picker);

    // Leaving the picker brings the mode's views back.
    p.setDriveSelectorShown (false, 0);
    // The range bar is the probe here because the picker hides it in each mode, and snake is the
    // only mode that keeps it hidden afterwards.
    EXPECT_EQ (p.getRangeBar()->isVisible(), c.mode != Mode::snake);
}

// The name of each row becomes the suffix of its test, so names must be unique and may hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P (
    Modes, PanelModeViews,
    ::testing::Values (
        //        name       mode          picker bar    board  draw   lanes  shift  locks  inf    st     steps  dis
        //        swing
        ViewCase { "Steps", Mode::steps, false, true, false, false, true, true, true, true, true, true, true, true },
        ViewCase { "Binary", Mode::binary, false, true, false, false, true, true, true, true, true, true, true, true },
        ViewCase { "Draw", Mode::draw, false, true, false, true, false, false, false, true, true, true, false, false },
        ViewCase { "Snake", Mode::snake, false, false, true, false, false, false, false, false, false, false, true,
                   true },
        ViewCase { "StepsPicker", Mode::steps, true, false, false, false, false, false, true, true, true, true, true,
                   true },
        ViewCase { "DrawPicker", Mode::draw, true, false, false, false, false, false, false, true, true, true, false,
                   false },
        ViewCase { "SnakePicker", Mode::snake, true, false, false, false, false, false, false, false, false, false,
                   true, true }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_F (PanelLayout, EscapeLeavesTheExpandedLayoutOnlyOutsideThePicker)
{
    // With nothing to leave, Escape is not consumed and stays available to the parent components.
    // The same holds after the layout has been left.
    EXPECT_FALSE (pressEscape());

    panel->setExpanded (true);
    ASSERT_TRUE (panel->isExpanded());
    panel->setDriveSelectorShown (true, 0);
    // While the picker is open the panel must neither consume Escape nor collapse.
    EXPECT_FALSE (pressEscape());
    EXPECT_TRUE (panel->isExpanded());

    panel->setDriveSelectorShown (false, 0);
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (pressEscape());
    EXPECT_FALSE (panel->isExpanded());
    EXPECT_FALSE (pressEscape());
}

TEST_F (PanelLayout, ThePickerStateTogglesTheMenuButtonOnlyForSlotZero)
{
    auto& menu = panel->getDriveComponent().getMenuButton();
    // Slot 1 opens the picker and hides the lanes just as slot 0 does, but the menu button belongs
    // to slot 0 and must stay off.
    panel->setDriveSelectorShown (true, 1);
    EXPECT_FALSE (menu.getToggleState());
    EXPECT_TRUE (panel->isDriveSelectorShown());
    EXPECT_FALSE (panel->getLane (true).isVisible());
    panel->setDriveSelectorShown (true, 0);
    EXPECT_TRUE (menu.getToggleState());
    panel->setDriveSelectorShown (false, 0);
    EXPECT_FALSE (menu.getToggleState());
    EXPECT_TRUE (panel->getLane (true).isVisible());
}

TEST_F (PanelLayout, ARangePastTheStepCountShowsClampedToTheLastStep)
{
    // The range is sent again after the count has dropped to 8. Steps count from 0, so the last
    // one is 7 and both ends, 20 and 40, land on it.
    panel->sequenceRangeChanged ({ 20, 40 });
    panel->numOfStepsChanged (8);
    panel->sequenceRangeChanged ({ 20, 40 });
    EXPECT_EQ (panel->getRangeBar()->getStart(), 7);
    EXPECT_EQ (panel->getRangeBar()->getEnd(), 7);
}

TEST_F (PanelLayout, ValueFontIsSharedAndFitsTheInfinityCounter)
{
    auto& look = panel->getInfinityComponent().look;
    // Stops the test here if no font was set, since the next line dereferences the optional.
    ASSERT_TRUE (look.customFont.has_value());
    const auto height = look.customFont->getHeight();
    // The font is bounded by the infinity component's room: 30 % of the signal chain height with a
    // factor of 1.21, about 27 pixels for a row of 74. The other boxes must then use that same
    // height instead of fitting their own.
    EXPECT_LE (height, 0.3f * (float) panel->getSignalChainArea().getHeight() * 1.21f);
    EXPECT_GT (height, 1.0f);
    EXPECT_FLOAT_EQ (panel->getRateStepsBox().firstBox->look.fontOverride->getHeight(), height);
    EXPECT_FLOAT_EQ (panel->getFilterComponent().boxes.front()->look.fontOverride->getHeight(), height);
    EXPECT_FLOAT_EQ (panel->getDriveComponent().boxes.front()->look.fontOverride->getHeight(), height);
}

namespace
{
    /** Whether a pixel is the panel's own background. */
    bool isPanelColour (juce::Colour c)
    {
        return c == juce::Colour (0xff373743u);
    }
} // namespace

TEST_F (PanelLayout, RendersOfTheFourVariants)
{
    sequencer().setStereoSequencerActive (false);
    panel->setNormalHeight (476);
    // Taken in the normal layout, because the picker check below samples this area after the lanes
    // have been hidden.
    const auto laneArea = panel->getLane (true).getBounds();

    // Normal: square bottom corners, the lanes drawn over the background.
    auto normal = uitest::render (*panel);
    uitest::saveIfAsked (normal, "sequencer-panel-normal");
    EXPECT_TRUE (isPanelColour (normal.getPixelAt (0, 475))) << normal.getPixelAt (0, 475).toDisplayString (true);
    EXPECT_FALSE (isPanelColour (normal.getPixelAt (0, 0)));
    EXPECT_TRUE (isPanelColour (normal.getPixelAt (5, 200)));

    // Expanded: the lanes reach the new bottom.
    panel->setExpanded (true);
    panel->setSize (1021, 700);
    auto expanded = uitest::render (*panel);
    uitest::saveIfAsked (expanded, "sequencer-panel-expanded");
    EXPECT_GT (panel->getLane (true).getBottom(), 650);
    // Goes back to the normal size, as the stored lane area is only meaningful at a height of 476.
    panel->setExpanded (false);
    panel->setSize (1021, 476);

    // Picker: nothing drawn over the step area but the background.
    panel->setDriveSelectorShown (true, 0);
    auto picker = uitest::render (*panel);
    uitest::saveIfAsked (picker, "sequencer-panel-picker");
    int differing = 0;
    // Samples every seventh pixel in both directions, which is dense enough to meet leftover
    // drawing and much cheaper than a full scan.
    for (int y = laneArea.getY(); y < laneArea.getBottom(); y += 7)
        for (int x = laneArea.getX(); x < laneArea.getRight(); x += 7)
            differing += isPanelColour (picker.getPixelAt (x, y)) ? 0 : 1;
    EXPECT_EQ (differing, 0);
    // The same grid over the normal image proves that the sampling does hit the lanes. Without it,
    // a zero count for the picker could also mean that the lanes have the background's colour.
    int differingNormal = 0;
    for (int y = laneArea.getY(); y < laneArea.getBottom(); y += 7)
        for (int x = laneArea.getX(); x < laneArea.getRight(); x += 7)
            differingNormal += isPanelColour (normal.getPixelAt (x, y)) ? 0 : 1;
    EXPECT_GT (differingNormal, 100);
    panel->setDriveSelectorShown (false, 0);

    // Snake: all four corners rounded.
    setMode (Mode::snake);
    auto snake = uitest::render (*panel);
    uitest::saveIfAsked (snake, "sequencer-panel-snake");
    EXPECT_FALSE (isPanelColour (snake.getPixelAt (0, 475)));
    EXPECT_FALSE (isPanelColour (snake.getPixelAt (1020, 475)));
}

TEST_F (PanelLayout, AModePickCommitsAPendingDrawEditFirstAsItsOwnStep)
{
    sequencer().setSequencerMode (Mode::draw);
    panel->timerCallback();
    auto* grid = dynamic_cast<QLDrawGridValue*> (panel->getDrawEditor().findChildWithID ("drawGridX"));
    ASSERT_NE (grid, nullptr);
    // Counted before the drag, so the entries added by the drag and by the mode pick can be told
    // apart from older ones.
    const auto entries = undo().getNumEntries();
    const juce::Point<float> start (10.0f, 6.0f);
    grid->mouseDown (widgettest::mouseEvent (*grid, start, widgettest::leftButton, start));
    // Drags 20 pixels up and sends no mouse up, which leaves the edit's transaction open for the
    // mode pick to deal with.
    grid->mouseDrag (
        widgettest::mouseEvent (*grid, start.translated (0.0f, -20.0f), widgettest::leftButton, start, true));
    ASSERT_TRUE (undo().isTransactionOpen());

    panel->getModeChooser().onModeSelected (QLSequencerMode::binary);
    EXPECT_FALSE (undo().isTransactionOpen());
    EXPECT_EQ (sequencer().getMode(), Mode::binary);
    // One entry is the draw edit, the other the mode change. A mode change recorded inside the
    // open transaction would give a single entry, and undoing it would lose the drawing too.
    EXPECT_EQ (undo().getNumEntries(), entries + 2);
    EXPECT_FALSE (panel->getDrawEditor().isVisible());
    EXPECT_TRUE (panel->getLane (true).isVisible());

    // Undo takes back the mode change alone; the timer brings the draw editor back.
    undo().undo();
    panel->timerCallback();
    EXPECT_EQ (sequencer().getMode(), Mode::draw);
    EXPECT_TRUE (panel->getDrawEditor().isVisible());
}
