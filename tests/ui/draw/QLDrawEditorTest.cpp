/*
 * Drives the draw editor through simulated mouse events and direct calls, then checks component
 * bounds, the sequencer's curves and mode, and the undo history. Tests that prepare curves write
 * them to the sequencer and, where the lanes matter, call refreshFromSequencer before touching a
 * lane. Undo tests read the entry count after that setup, so the setup is not counted, and then
 * expect a whole gesture to add one entry. Expected pixel values assume the fixture's 1024 x 600
 * host, at which the editor's scale is 1, unless a test resizes the host or places the editor
 * itself.
 */
#include "QLDrawEditorTestSupport.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "ui/draw/QLDrawFactoryShapes.h"

#include <limits>

namespace
{
    using DrawEditor = drawtest::DrawEditorFixture;
    using QLDraw::factoryShapes;
    using QLDraw::Shape;
    using Mode = QLSequencer::Mode;

    Shape ramp (float from, float to)
    {
        // Sets two end points and leaves the point count and length at the shape's defaults. The
        // lane tests depend on that default count being 2: adding one point to a ramp must give
        // numPoints 3.
        Shape s;
        s.points[0] = { 0.0f, from, 0.0f };
        s.points[1] = { 1.0f, to, 0.0f };
        return s;
    }

    Shape withLength (Shape s, int length)
    {
        // The shape is taken by value, so a row of the factory table can be passed in and the
        // table stays unchanged.
        s.length = length;
        return s;
    }

    juce::MouseEvent laneEvent (QLDrawCanvas& lane, juce::Point<float> at, bool dragged = false)
    {
        // The current position is also passed as the fourth argument, where the grid test passes
        // its fixed start point. The lane tests therefore describe a drag by the sequence of
        // positions alone, not by the distance from the press.
        return widgettest::mouseEvent (lane, at, widgettest::leftButton, at, dragged);
    }
} // namespace

TEST_F (DrawEditor, ToolbarWrapsIntoTwoRowsBelow712Pixels)
{
    struct Case
    {
        int width;
        bool oneRow;
        int lanesY;
    };

    // These widths sit on either side of the wrap. At 712 the lanes start at 34; at 711 a second
    // row of 24 px plus a gap of 10 px pushes them to 34 + 34 = 68.
    for (const auto c : { Case { 712, true, 34 }, Case { 711, false, 68 } })
    {
        SCOPED_TRACE (c.width);
        host->place ({ 0, 0, c.width, 400 });
        // The editor is now narrower than its 1024 px host, yet the scale must stay 1. Otherwise
        // the pixel values below would be scaled and the test would no longer be about wrapping.
        ASSERT_EQ (editor().getScale(), 1.0f);

        const auto presets = child ("drawShapes").getBounds();
        const auto snapX = child ("drawSnapX").getBounds();
        EXPECT_EQ (presets.getWidth(), 156);
        EXPECT_EQ (presets.getHeight(), 24);
        EXPECT_EQ (leftLane().getY(), c.lanesY);

        if (c.oneRow)
        {
            EXPECT_EQ (snapX.getY(), presets.getY());
            EXPECT_EQ (presets.getY(), 8);
            EXPECT_EQ (presets.getX(), 0);
            EXPECT_EQ (child ("drawShapeTarget").getX(), 156 + 48 - 10) << "drawn 10 px left of its slot";
            EXPECT_EQ (child ("drawGridY").getRight(), 712);
        }
        else
        {
            EXPECT_EQ (snapX.getY(), presets.getY() + 24 + 10);
            EXPECT_EQ (child ("drawGridY").getBottom(), snapX.getBottom());
        }
    }
}

TEST_F (DrawEditor, APluginWindow800PixelsWideScalesTheToolbar)
{
    host->setSize (800, 600);
    // 800 / 1024 = 0.78125, which a float holds exactly, so exact comparison works. The 156 px
    // presets button becomes 121.875 px and rounds to 122.
    EXPECT_EQ (editor().getScale(), 0.78125f);
    EXPECT_EQ (child ("drawShapes").getWidth(), 122);
    EXPECT_EQ (child ("drawSnapX").getWidth(), 84); // round (84.375)
}

TEST_F (DrawEditor, TopInsetMovesToolbarAndLanes)
{
    editor().setTopInset (20.0f);
    // Without an inset the lanes start at 34 and the one-row toolbar at 8. An inset of 20 moves
    // the lanes down by 13 px and the toolbar up by 3 px, so the two don't shift together.
    EXPECT_EQ (leftLane().getY(), 47);
    EXPECT_EQ (child ("drawShapes").getY(), 5);
}

TEST_F (DrawEditor, StereoSplitsTheLanesAndMonoHidesTheRightOne)
{
    sequencer().setStereoSequencerActive (true);
    editor().refreshFromSequencer();
    // The toolbar takes the top 34 px of 600, leaving 566, or 283 for each lane. The right lane
    // therefore starts at 34 + 283 = 317, and in mono the left lane takes the full 566.
    EXPECT_EQ (leftLane().getBounds(), juce::Rectangle<int> (0, 34, 1024, 283));
    EXPECT_EQ (rightLane().getBounds(), juce::Rectangle<int> (0, 317, 1024, 283));
    EXPECT_TRUE (rightLane().isVisible());

    sequencer().setStereoSequencerActive (false);
    editor().refreshFromSequencer();
    EXPECT_EQ (leftLane().getBounds(), juce::Rectangle<int> (0, 34, 1024, 566));
    EXPECT_FALSE (rightLane().isVisible());
}

TEST_F (DrawEditor, LanesFollowTheSequenceLengthAndRange)
{
    sequencer().setNumOfSteps (8);
    sequencer().setSequenceRange ({ 2, 5 });
    editor().refreshFromSequencer();

    EXPECT_EQ (leftLane().getVisibleSteps(), 8);
    // The range's end step is included in the highlight: steps 2 to 5 of 8 run from 2 / 8 = 0.25
    // to (5 + 1) / 8 = 0.75.
    EXPECT_EQ (leftLane().getHighlightStart(), 0.25f);
    EXPECT_EQ (leftLane().getHighlightEnd(), 0.75f);
    EXPECT_EQ (rightLane().getHighlightEnd(), 0.75f);
    EXPECT_EQ (leftLane().getVisibleFraction(), 0.5f) << "8 of the curve's 16 steps";
}

TEST_F (DrawEditor, AGridDragIsOneUndoStepThatTheRefreshKeeps)
{
    auto& grid = child<QLDrawGridValue> ("drawGridX");
    ASSERT_EQ (grid.getValue(), 16.0);
    // Counted before the press, so the check after the release sees what the whole drag added.
    const auto entries = undo().getNumEntries();

    // The start point goes unchanged into each event of this drag, so the distance from the press
    // grows from 4 to 56 px over 14 moves.
    const juce::Point<float> start (20.0f, 12.0f);
    grid.mouseDown (widgettest::mouseEvent (grid, start, widgettest::leftButton, start));
    EXPECT_TRUE (undo().isTransactionOpen());

    for (int dy = 4; dy <= 56; dy += 4)
    {
        const auto at = start.translated (0.0f, (float) -dy);
        grid.mouseDrag (widgettest::mouseEvent (grid, at, widgettest::leftButton, start, true));
        // Refreshing between moves imitates an update arriving in mid-drag. It must neither reset
        // the control to an older value nor end the open transaction, or the drag would split into
        // several undo steps.
        editor().refreshFromSequencer();
        EXPECT_EQ (sequencer().getDrawCurves().gridX, (int) grid.getValue());
    }

    EXPECT_EQ (grid.getValue(), 32.0);
    grid.mouseUp (widgettest::mouseEvent (grid, start.translated (0.0f, -56.0f), {}, start, true));
    EXPECT_FALSE (undo().isTransactionOpen());
    EXPECT_EQ (undo().getNumEntries(), entries + 1);
    EXPECT_EQ (leftLane().getShape(), sequencer().getDrawCurves().left);

    // One undo has to bring back 16, the value before the press, and not one of the intermediate
    // values that the moves stored.
    undo().undo();
    EXPECT_EQ (sequencer().getDrawCurves().gridX, 16);
    editor().refreshFromSequencer();
    EXPECT_EQ (grid.getValue(), 16.0);
}

TEST_F (DrawEditor, SnapTogglesAndTypedGridValuesAreEachOneStep)
{
    const auto entries = undo().getNumEntries();
    widgettest::click (child ("drawSnapX"), widgettest::leftButton);
    EXPECT_FALSE (sequencer().getDrawCurves().snapX);
    EXPECT_EQ (undo().getNumEntries(), entries + 1);

    // Synchronous notification makes the editor store the value before setValue returns, so the
    // next line can check it without running the message loop.
    child<QLDrawGridValue> ("drawGridY").setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (sequencer().getDrawCurves().gridY, 12);
    EXPECT_EQ (undo().getNumEntries(), entries + 2);
    EXPECT_FALSE (undo().isTransactionOpen());

    undo().undo();
    undo().undo();
    EXPECT_TRUE (sequencer().getDrawCurves().snapX);
    EXPECT_EQ (sequencer().getDrawCurves().gridY, 8);
}

TEST_F (DrawEditor, TheTargetButtonCycles)
{
    auto& button = child<juce::TextButton> ("drawShapeTarget");
    EXPECT_EQ (button.getButtonText(), "STEREO");

    const std::pair<QLDrawEditor::ShapeTarget, const char*> expected[] = {
        { QLDrawEditor::ShapeTarget::left, "LEFT" },
        { QLDrawEditor::ShapeTarget::right, "RIGHT" },
        { QLDrawEditor::ShapeTarget::stereo, "STEREO" }
    };

    // The button starts on STEREO, so the third click must come back to where the cycle began.
    for (const auto& [target, text] : expected)
    {
        widgettest::click (button, widgettest::leftButton);
        EXPECT_EQ (editor().getTarget(), target);
        EXPECT_EQ (button.getButtonText(), text);
    }
}

TEST_F (DrawEditor, ALeftPickInStereoLeavesTheRightCurve)
{
    sequencer().setSequencerMode (Mode::draw);
    sequencer().setStereoSequencerActive (true);
    auto curves = sequencer().getDrawCurves();
    // The right channel gets a ramp in both its curve and its source curve, because a pick writes
    // both for the channels it targets. Either one changing would show that the left pick leaked
    // across.
    curves.right = curves.sourceRight = ramp (0.1f, 0.9f);
    sequencer().setDrawCurves (curves);

    widgettest::click (child ("drawShapeTarget"), widgettest::leftButton);
    ASSERT_EQ (editor().getTarget(), QLDrawEditor::ShapeTarget::left);
    editor().applyFactoryShape (7);

    const auto after = sequencer().getDrawCurves();
    EXPECT_EQ (after.left, factoryShapes()[7].shape);
    EXPECT_EQ (after.sourceLeft, factoryShapes()[7].shape);
    EXPECT_EQ (after.right, ramp (0.1f, 0.9f));
    EXPECT_EQ (after.sourceRight, ramp (0.1f, 0.9f));
    EXPECT_EQ (leftLane().getShape(), factoryShapes()[7].shape) << "the lanes show the pick at once";
}

TEST_F (DrawEditor, APickInStepsModeSwitchesToDrawInTheSameUndoStep)
{
    ASSERT_EQ (sequencer().getMode(), Mode::steps);
    const auto before = sequencer().getDrawCurves();
    const auto entries = undo().getNumEntries();

    editor().applyFactoryShape (3);
    EXPECT_EQ (sequencer().getMode(), Mode::draw);
    EXPECT_EQ (sequencer().getDrawCurves().left, factoryShapes()[3].shape);
    EXPECT_EQ (sequencer().getDrawCurves().right, factoryShapes()[3].shape);
    // The mode switch and both curves share this one entry. With two entries, a single undo would
    // leave the sequencer in draw mode with the old curves, or the other way round.
    EXPECT_EQ (undo().getNumEntries(), entries + 1);

    undo().undo();
    EXPECT_EQ (sequencer().getMode(), Mode::steps);
    EXPECT_EQ (sequencer().getDrawCurves().left, before.left);
    EXPECT_EQ (sequencer().getDrawCurves().right, before.right);
}

TEST_F (DrawEditor, PicksOutsideTheTableDoNothing)
{
    const auto before = sequencer().getDrawCurves();
    const auto entries = undo().getNumEntries();

    // The table has 100 rows, so 100 is the first index past the end and -1 the last one before
    // the start. A rejected pick must also leave the mode alone and add no undo entry.
    for (const auto index : { -1, 100, 1000, std::numeric_limits<int>::min() })
        editor().applyFactoryShape (index);

    EXPECT_EQ (sequencer().getMode(), Mode::steps);
    EXPECT_EQ (sequencer().getDrawCurves().left, before.left);
    EXPECT_EQ (sequencer().getDrawCurves().right, before.right);
    EXPECT_EQ (undo().getNumEntries(), entries);
}

TEST_F (DrawEditor, CurrentIndexFollowsTheTargetCurves)
{
    EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), -1) << "steps mode";

    sequencer().setSequencerMode (Mode::draw);
    EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), QLDraw::pluck4ShapeIndex) << "both start on pluck_4";

    for (const auto mode : { Mode::binary, Mode::snake })
    {
        // The curves still hold pluck_4 here, so -1 comes from the mode alone: an index is
        // reported in draw mode and not in these modes.
        sequencer().setSequencerMode (mode);
        EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), -1);
    }
    sequencer().setSequencerMode (Mode::draw);

    auto curves = sequencer().getDrawCurves();
    curves.right = factoryShapes()[12].shape;
    sequencer().setDrawCurves (curves);
    EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), -1) << "stereo target, curves differ";

    auto& target = child ("drawShapeTarget");
    widgettest::click (target, widgettest::leftButton);
    EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), QLDraw::pluck4ShapeIndex) << "left";
    widgettest::click (target, widgettest::leftButton);
    EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), 12) << "right";

    // A shape picked on an 8-step sequence is still reported, whatever its length.
    widgettest::click (target, widgettest::leftButton);
    sequencer().setNumOfSteps (8);
    editor().applyFactoryShape (20);
    // The pick takes on the sequence's 8 steps while the table's shape keeps its own length. The
    // index lookup below must therefore ignore length, or a picked shape would never be found on a
    // short sequence.
    EXPECT_EQ (sequencer().getDrawCurves().left, withLength (factoryShapes()[20].shape, 8));
    EXPECT_EQ (sequencer().getDrawCurves().right.length, 8);
    EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), 20);

    // A curve that differs by more than the tolerance matches nothing.
    curves = sequencer().getDrawCurves();
    auto& y = curves.left.points[1].y;
    // Moves the point towards the middle, so 1 becomes 0.999 and 0 becomes 0.001, and y stays
    // within 0 to 1. Both curves then get the same change, so the -1 comes from the table lookup
    // and not from left and right differing.
    y += y > 0.5f ? -0.001f : 0.001f;
    curves.right = curves.left;
    sequencer().setDrawCurves (curves);
    EXPECT_EQ (editor().getCurrentFactoryShapeIndex(), -1);
}

TEST_F (DrawEditor, ALaneGestureStoresItsChannelAsOneUndoStep)
{
    sequencer().setSequencerMode (Mode::draw);
    auto curves = sequencer().getDrawCurves();
    // The channels get different flat curves, so a gesture stored in the wrong channel would show
    // up in the comparisons below.
    curves.left = curves.sourceLeft = ramp (0.2f, 0.2f);
    curves.right = curves.sourceRight = ramp (0.8f, 0.8f);
    sequencer().setDrawCurves (curves);
    editor().refreshFromSequencer();
    const auto entries = undo().getNumEntries();

    auto& lane = rightLane();
    // The press is at height 0.2, well away from the right curve at 0.8. The gesture ends with
    // three points, one more than the ramp's two.
    const auto from = lane.toScreen (0.3f, 0.2f), to = lane.toScreen (0.4f, 0.3f);
    lane.mouseDown (laneEvent (lane, from));
    lane.mouseDrag (laneEvent (lane, to, true));
    EXPECT_TRUE (undo().isTransactionOpen());

    // The refresh leaves a lane being dragged alone.
    editor().refreshFromSequencer();
    EXPECT_EQ (lane.getShape().numPoints, 3);
    lane.mouseUp (laneEvent (lane, to));

    const auto after = sequencer().getDrawCurves();
    EXPECT_EQ (after.right, lane.getShape());
    EXPECT_EQ (after.sourceRight, lane.getShape());
    EXPECT_EQ (after.right.numPoints, 3);
    EXPECT_EQ (after.left, ramp (0.2f, 0.2f));
    EXPECT_EQ (undo().getNumEntries(), entries + 1);

    undo().undo();
    EXPECT_EQ (sequencer().getDrawCurves().right, ramp (0.8f, 0.8f));
}

TEST_F (DrawEditor, HidingTheEditorMidDragCommitsTheDrag)
{
    sequencer().setSequencerMode (Mode::draw);
    auto curves = sequencer().getDrawCurves();
    curves.left = curves.sourceLeft = ramp (0.5f, 0.5f);
    sequencer().setDrawCurves (curves);
    editor().refreshFromSequencer();
    const auto entries = undo().getNumEntries();

    auto& lane = leftLane();
    const auto from = lane.toScreen (0.5f, 0.9f), to = lane.toScreen (0.6f, 1.0f);
    lane.mouseDown (laneEvent (lane, from));
    lane.mouseDrag (laneEvent (lane, to, true));
    ASSERT_TRUE (undo().isTransactionOpen());

    // Hiding the editor takes the place of the mouse release, which never comes here. The
    // transaction must still close, or later edits would join this one, and the dragged point must
    // be kept.
    editor().setVisible (false);
    EXPECT_FALSE (lane.isDragging());
    EXPECT_FALSE (undo().isTransactionOpen());
    EXPECT_EQ (undo().getNumEntries(), entries + 1);
    EXPECT_EQ (sequencer().getDrawCurves().left.numPoints, 3);
}

TEST_F (DrawEditor, TheBrowserCoversTheHostAndTogglesClosed)
{
    auto& presets = child<juce::Button> ("drawShapes");
    int closes = 0;

    editor().showShapeBrowser();
    auto* browser = editor().getShapeBrowser();
    ASSERT_NE (browser, nullptr);
    auto* overlay = browser->getParentComponent();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getComponentID(), "drawShapeOverlay");
    // The overlay is a child of the host and not of the editor, so it covers the whole window.
    EXPECT_EQ (overlay->getParentComponent(), host.get());
    EXPECT_EQ (overlay->getBounds(), host->getLocalBounds());
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (48, 48, 1024 - 96, 600 - 96));
    EXPECT_TRUE (overlay->isVisible());

    // The editor's own handler is copied first and called from the replacement. Without that call
    // the counter would rise but the browser would stay open.
    const auto onClose = browser->onClose;
    browser->onClose = [&]
    {
        ++closes;
        onClose();
    };

    // The host's size carries over.
    host->setSize (900, 700);
    // The margin stays 48 px on each side although the host is now narrower than 1024, so it does
    // not follow the toolbar's scale.
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (48, 48, 900 - 96, 700 - 96));

    // The presets button toggles it.
    widgettest::click (presets, widgettest::leftButton);
    EXPECT_FALSE (browser->isVisible());
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (closes, 1);

    // A click outside the browser closes a new one.
    editor().showShapeBrowser();
    browser = editor().getShapeBrowser();
    EXPECT_TRUE (overlay->isVisible());
    // The point (10, 10) lies inside the 48 px margin, so it hits the overlay and not the browser.
    overlay->mouseDown (widgettest::mouseEvent (*overlay, { 10.0f, 10.0f }));
    EXPECT_FALSE (browser->isVisible());
    EXPECT_FALSE (overlay->isVisible());

    // Hiding the editor closes it too.
    editor().showShapeBrowser();
    // The browser is fetched again after each opening, whereas the overlay pointer from the first
    // opening is used throughout.
    browser = editor().getShapeBrowser();
    editor().setVisible (false);
    EXPECT_FALSE (browser->isVisible());
    EXPECT_FALSE (overlay->isVisible());
}

TEST_F (DrawEditor, LeavingItsParentClosesTheBrowser)
{
    editor().showShapeBrowser();
    // The overlay is looked up while the editor is still in its host. The editor itself is a
    // member of the host, so removing it as a child does not destroy it.
    auto* overlay = editor().getShapeBrowser()->getParentComponent();
    host->removeChildComponent (&editor());
    EXPECT_FALSE (editor().getShapeBrowser()->isVisible());
    EXPECT_FALSE (overlay->isVisible());
}
