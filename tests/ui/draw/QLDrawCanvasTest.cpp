/*
 * Feeds a drawing canvas with hand-made mouse and key events and checks both the shape it ends
 * with and the callbacks it sends. The fixture writes the callbacks as letters into log and keeps
 * the reported shapes in sent, and load sets a starting shape and empties both. The handlers are
 * called directly, so a test has to play press, drag and release in that order itself. Screen
 * positions are asked of the canvas and hold only for the shape and visible steps of that moment.
 */
#include "ui/draw/QLDrawCanvas.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
    using QLDraw::Shape;

    // A 320 x 160 plot.
    constexpr int width = 334, height = 174;
    // The canvas keeps a margin of 7 pixels on each side: 334 - 14 = 320 across and 174 - 14 = 160
    // down.
    constexpr float plotH = 160.0f;

    // Fills the first slots and leaves the rest at the defaults of Shape, so two shapes made from
    // the same points compare equal. The list must fit the fixed array, and x should rise from
    // point to point.
    Shape makeShape (std::initializer_list<QLDraw::Point> points, int length = 16)
    {
        Shape s;
        s.numPoints = (int) points.size();
        s.length = length;
        int i = 0;
        for (const auto& p : points)
            s.points[(size_t) i++] = p;
        return s;
    }

    juce::MouseEvent event (QLDrawCanvas& c, juce::Point<float> at, juce::ModifierKeys mods = widgettest::leftButton,
                            bool dragged = false)
    {
        return widgettest::mouseEvent (c, at, mods, at, dragged);
    }

    /** The canvas's callbacks as one string: S start, C shape changed, E end. */
    class DrawCanvas : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            canvas.setBounds (0, 0, width, height);
            canvas.onDragStart = [this] { log += 'S'; };
            canvas.onDragEnd = [this] { log += 'E'; };
            canvas.onShapeChanged = [this] (const Shape& s)
            {
                log += 'C';
                sent.push_back (s);
            };
        }

        // The records are cleared after setShape, so they hold only what the test does next. The
        // canvas ignores setShape during a gesture, so a drag left open would keep the old shape
        // here.
        void load (const Shape& s, bool snapX = false, bool snapY = false, int gridX = 16, int gridY = 4)
        {
            canvas.setShape (snapX, snapY, gridX, gridY, s);
            log.clear();
            sent.clear();
        }

        void press (juce::Point<float> at, juce::ModifierKeys mods = widgettest::leftButton)
        {
            canvas.mouseDown (event (canvas, at, mods));
        }
        void dragTo (juce::Point<float> at) { canvas.mouseDrag (event (canvas, at, widgettest::leftButton, true)); }
        // The release carries no modifiers, so a gesture has to end whatever button or key began
        // it.
        void release (juce::Point<float> at) { canvas.mouseUp (event (canvas, at, {})); }
        void click (juce::Point<float> at, juce::ModifierKeys mods = widgettest::leftButton)
        {
            press (at, mods);
            release (at);
        }
        bool key (int code) { return canvas.keyPressed (juce::KeyPress (code)); }

        QLDrawCanvas canvas { juce::Colour (0xFFFDF9BC) };
        std::string log;
        // Copies of the reported shapes in the order they came, so sent[0] is the first edit after
        // load.
        std::vector<Shape> sent;
    };

    // A peak of two straight segments with one interior point, index 1. The ends at x 0 and x 1
    // follow stricter rules than that point.
    const Shape threePoints = makeShape ({ { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.8f, 0.0f }, { 1.0f, 0.2f, 0.0f } });
} // namespace

TEST_F (DrawCanvas, ThirtyTwoPointsRejectAnAdd)
{
    Shape full;
    full.numPoints = 32;
    // The points lie 1/31 apart at a height of 0.1. The click at 0.3, 0.9 falls between points 9
    // and 10 and 128 pixels above them, so it asks for a new point and grabs no old one.
    for (int i = 0; i < 32; ++i)
        full.points[(size_t) i] = { (float) i / 31.0f, 0.1f, 0.0f };
    load (full);

    click (canvas.toScreen (0.3f, 0.9f));
    EXPECT_EQ (log, "SE") << "the gesture opens and closes at once";
    EXPECT_EQ (canvas.getShape(), full);
}

TEST_F (DrawCanvas, AddsTooCloseToAPointAreRejected)
{
    load (threePoints);
    // The smallest distance between two points is a thousandth of a step. In a span of 16 steps
    // that is 0.001 / 16 = 0.0000625.
    const auto gap = 0.001f / 16.0f;

    struct Case
    {
        const char* name;
        float x;
    };
    // Half a gap is about 0.01 pixels, so these clicks are level with a point in x. At height 0.95
    // they are at least 24 pixels above it, which makes them adds and not presses on the point.
    const Case cases[] = { { "left edge of the plot", 0.0f },
                           { "just after a neighbour", 0.5f + gap * 0.5f },
                           { "just before a neighbour", 0.5f - gap * 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log.clear();
        click (canvas.toScreen (c.x, 0.95f));
        EXPECT_EQ (log, "SE");
        EXPECT_EQ (canvas.getShape(), threePoints);
    }

    // Further away the same click adds a point, snapped to the grids.
    load (threePoints, true, true, 16, 4);
    // With 16 columns, 0.26 is 4.16 columns and rounds to 4, giving 0.25. With 4 rows, 0.93 is
    // 3.72 rows and rounds to 4, giving 1.0. The new point goes in at index 1 and is selected.
    click (canvas.toScreen (0.26f, 0.93f));
    EXPECT_EQ (log, "SCE");
    ASSERT_EQ (canvas.getShape().numPoints, 4);
    EXPECT_EQ (canvas.getShape().points[1], (QLDraw::Point { 0.25f, 1.0f, 0.0f }));
    EXPECT_EQ (canvas.getSelectedPoint(), 1);
}

TEST_F (DrawCanvas, APressOnAPointWithoutMovementSendsNoShape)
{
    load (threePoints);
    click (canvas.getPointPosition (1));
    EXPECT_EQ (log, "SE");
    EXPECT_EQ (canvas.getSelectedPoint(), 1);
    EXPECT_EQ (canvas.getShape(), threePoints);
}

TEST_F (DrawCanvas, DraggingPointsKeepsTheirOrderAndTheEnds)
{
    load (threePoints);

    // The last point at 1 only changes its value.
    press (canvas.getPointPosition (2));
    // The pointer moves left as well as up, yet only the height follows. It is compared with a
    // tolerance because it has passed through screen coordinates.
    dragTo (canvas.toScreen (0.7f, 0.6f));
    release (canvas.toScreen (0.7f, 0.6f));
    EXPECT_EQ (log, "SCE");
    EXPECT_EQ (canvas.getShape().points[2].x, 1.0f);
    EXPECT_NEAR (canvas.getShape().points[2].y, 0.6f, 0.01f);

    // An interior point stops short of its neighbour; the first keeps x 0.
    press (canvas.getPointPosition (1));
    // The target is the x of the last point itself, so the dragged point is held one smallest gap
    // before it, at 0.9999375.
    dragTo (canvas.toScreen (1.0f, 0.5f));
    release (canvas.toScreen (1.0f, 0.5f));
    EXPECT_FLOAT_EQ (canvas.getShape().points[1].x, 1.0f - 0.001f / 16.0f);

    press (canvas.getPointPosition (0));
    dragTo (canvas.toScreen (0.3f, 1.0f));
    release (canvas.toScreen (0.3f, 1.0f));
    EXPECT_EQ (canvas.getShape().points[0], (QLDraw::Point { 0.0f, 1.0f, 0.0f }));

    // A last point short of 1 keeps its gap to its neighbour and may reach the end of the span, where it
    // then stays.
    load (makeShape ({ { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.8f, 0.0f } }));
    // These three drags belong to one gesture without a release. The last point first stops one
    // gap after its neighbour, then reaches 1 at the right edge, and from then on it is held there
    // even though the same drag moves back to 0.5.
    press (canvas.getPointPosition (1));
    dragTo (canvas.toScreen (0.0f, 0.5f));
    EXPECT_FLOAT_EQ (canvas.getShape().points[1].x, 0.001f / 16.0f);
    dragTo ({ (float) width + 50.0f, 20.0f });
    EXPECT_EQ (canvas.getShape().points[1].x, 1.0f);
    dragTo (canvas.toScreen (0.5f, 0.5f));
    EXPECT_EQ (canvas.getShape().points[1].x, 1.0f);
}

TEST_F (DrawCanvas, AHandleDraggedUpOnePlotHeightClampsAtOne)
{
    load (threePoints);
    const auto handle = canvas.getHandlePosition (0);

    press (handle);
    EXPECT_EQ (log, "S") << "a press on a handle sends nothing";
    // A drag of 160 / 8 = 20 pixels bends the curve by 0.5, so 40 pixels cover the full amount. A
    // whole plot height would give 4 and two heights down would give -8, and both are held at the
    // limits of 1 and -1. The distances count from the place of the press, although the handle
    // itself moves with the curve.
    dragTo (handle.translated (0.0f, -plotH / 8.0f));
    EXPECT_FLOAT_EQ (canvas.getShape().points[0].curve, 0.5f);
    dragTo (handle.translated (0.0f, -plotH));
    EXPECT_EQ (canvas.getShape().points[0].curve, 1.0f);
    dragTo (handle.translated (0.0f, plotH * 2.0f));
    EXPECT_EQ (canvas.getShape().points[0].curve, -1.0f);
    release (handle);
    EXPECT_EQ (log, "SCCCE");
}

TEST_F (DrawCanvas, ArrowKeysNudgeTheSelectedPointByTheYGridOrOnePercent)
{
    struct Case
    {
        bool snapY;
        int key;
        float expected;
    };
    // The first point starts at 0.2. With snapping on, a key moves it by one row of the grid, 1 /
    // 4 = 0.25, and does not round it to a grid line: up gives 0.45, and down would give -0.05 and
    // is held at 0. Without snapping the step is 0.01.
    const Case cases[] = { { true, juce::KeyPress::upKey, 0.45f },
                           { false, juce::KeyPress::upKey, 0.21f },
                           { true, juce::KeyPress::downKey, 0.0f },
                           { false, juce::KeyPress::downKey, 0.19f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "snap " << c.snapY << " key " << c.key);
        load (threePoints, false, c.snapY, 16, 4);
        ASSERT_EQ (canvas.getSelectedPoint(), 0);
        EXPECT_TRUE (key (c.key));
        EXPECT_EQ (log, "SCE");
        EXPECT_FLOAT_EQ (canvas.getShape().points[0].y, c.expected) << "the first point can be nudged";
    }
}

TEST_F (DrawCanvas, DeleteKeysTakeOnlyInteriorPoints)
{
    load (threePoints);
    // The end point cannot be deleted, but the key still counts as handled. No gesture is opened
    // for it, so the log stays empty.
    EXPECT_TRUE (key (juce::KeyPress::backspaceKey)) << "consumed on the first point";
    EXPECT_EQ (log, "");
    EXPECT_EQ (canvas.getShape(), threePoints);

    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (canvas.getSelectedPoint(), 1);
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    EXPECT_EQ (log, "SCE");
    EXPECT_EQ (canvas.getShape().numPoints, 2);
    EXPECT_EQ (canvas.getShape().points[1], (QLDraw::Point { 1.0f, 0.2f, 0.0f }));
    EXPECT_EQ (canvas.getShape().points[2], (QLDraw::Point { 1.0f, 0.5f, 0.0f })) << "the freed slot";
    // The index stays the same but now means the old end point, which has moved down from slot 2.
    EXPECT_EQ (canvas.getSelectedPoint(), 1);

    // False hands a key the canvas has no use for on to the parent component.
    EXPECT_FALSE (key ('a'));
}

TEST_F (DrawCanvas, ShiftOrAltClickDeletesAnInteriorPoint)
{
    for (const auto mods :
         { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier),
           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier) })
    {
        load (threePoints);
        press (canvas.getPointPosition (1), mods);
        EXPECT_EQ (log, "SCE");
        EXPECT_EQ (canvas.getShape().numPoints, 2);
        // The press alone has already sent the whole gesture. The release that follows must not
        // add a second E.
        release (canvas.getPointPosition (1));
        EXPECT_EQ (log, "SCE");
    }

    // On an end point Shift just starts a drag.
    load (threePoints);
    press (canvas.getPointPosition (0),
           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (log, "S");
    EXPECT_EQ (canvas.getShape(), threePoints);
}

TEST_F (DrawCanvas, DoubleClicks)
{
    // A bent first segment gives the straightening something to undo. The double clicks are sent
    // without the presses that come before them in real use, so the log shows what the double
    // click does by itself.
    auto bent = threePoints;
    bent.points[0].curve = 0.6f;

    // Right button: nothing at all.
    load (bent);
    canvas.mouseDoubleClick (event (canvas, canvas.getPointPosition (1), widgettest::rightButton));
    canvas.mouseDoubleClick (event (canvas, canvas.getHandlePosition (0), widgettest::rightButton));
    EXPECT_EQ (log, "");
    EXPECT_EQ (canvas.getShape(), bent);

    // An end point: nothing.
    canvas.mouseDoubleClick (event (canvas, canvas.getPointPosition (2)));
    EXPECT_EQ (log, "");

    // A diamond: straightened.
    canvas.mouseDoubleClick (event (canvas, canvas.getHandlePosition (0)));
    EXPECT_EQ (log, "SCE");
    EXPECT_EQ (canvas.getShape().points[0].curve, 0.0f);

    // An interior point: removed.
    log.clear();
    // Point 1 joins both segments, so taking it out leaves just the two ends.
    canvas.mouseDoubleClick (event (canvas, canvas.getPointPosition (1)));
    EXPECT_EQ (log, "SCE");
    EXPECT_EQ (canvas.getShape().numPoints, 2);
}

TEST_F (DrawCanvas, EightVisibleStepsOfSixteenShowHalfTheSpan)
{
    load (makeShape ({ { 0.0f, 0.2f, 0.0f },
                       { 0.25f, 0.4f, 0.0f },
                       { 0.5f, 0.6f, 0.0f },
                       { 0.75f, 0.8f, 0.0f },
                       { 1.0f, 0.2f, 0.0f } }));
    // Showing 8 of 16 steps stretches the first half of the span over the plot. A point at 0.25
    // then sits in the middle, at 7 + 160 = 167, and points beyond 0.5 lie outside the view.
    canvas.setVisibleSteps (8);

    EXPECT_EQ (canvas.getVisibleFraction(), 0.5f);
    EXPECT_FLOAT_EQ (canvas.getPointPosition (2).x, (float) width - 7.0f) << "span 0.5 at the right edge";
    EXPECT_FLOAT_EQ (canvas.getPointPosition (1).x, 7.0f + 160.0f);
    EXPECT_TRUE (canvas.isPointVisible (2));
    EXPECT_FALSE (canvas.isPointVisible (3));

    // The arrows wrap over the visible points only.
    std::vector<int> visited;
    // Selection starts at point 0. Three points are visible, so the third press to the right wraps
    // from 2 to 0, and two presses to the left then go from 1 through 0 to 2.
    for (int i = 0; i < 4; ++i)
    {
        key (juce::KeyPress::rightKey);
        visited.push_back (canvas.getSelectedPoint());
    }
    EXPECT_EQ (visited, (std::vector<int> { 1, 2, 0, 1 }));
    key (juce::KeyPress::leftKey);
    key (juce::KeyPress::leftKey);
    EXPECT_EQ (canvas.getSelectedPoint(), 2);

    // A point dragged to the right edge stops at the end of the visible loop.
    press (canvas.getPointPosition (1));
    // The right edge stands for 0.5, where point 2 also sits, so the dragged point has to stay a
    // gap below that, at 0.4999375 or less.
    dragTo ({ (float) width + 40.0f, 50.0f });
    release ({ (float) width + 40.0f, 50.0f });
    EXPECT_LE (canvas.getShape().points[1].x, 0.5f - 0.001f / 16.0f);
    EXPECT_EQ (canvas.getShape().length, 16) << "a shorter loop never shortens the span";
}

TEST_F (DrawCanvas, ThirtyTwoVisibleStepsRescaleTheShapeOnTheFirstEdit)
{
    load (threePoints);
    // The view is now twice as long as the shape, so the shape fills only the left half until it
    // is edited.
    canvas.setVisibleSteps (32);
    EXPECT_EQ (canvas.getVisibleFraction(), 2.0f);
    const auto before = canvas.getPointPosition (1);

    // The edit changes only point 0 in height, but the canvas also takes the occasion to lengthen
    // the span from 16 to 32 steps. Each x is therefore halved, 0.5 to 0.25 and 1 to 0.5, and the
    // last point now ends short of 1. On screen point 1 stays at 7 + 80 = 87 pixels.
    key (juce::KeyPress::upKey);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].length, 32);
    EXPECT_EQ (sent[0].points[1].x, 0.25f);
    EXPECT_EQ (sent[0].points[2].x, 0.5f);
    EXPECT_EQ (canvas.getVisibleFraction(), 1.0f);
    EXPECT_EQ (canvas.getPointPosition (1), before) << "points keep their steps";
}

TEST_F (DrawCanvas, EveryGestureIsOneStartEndPair)
{
    auto bent = threePoints;
    bent.points[0].curve = 0.4f;

    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    // Each entry plays a gesture from start to finish. Positions are looked up when the entry
    // runs, since load has replaced the shape by then.
    const std::vector<Case> cases = {
        { "point drag",
          [this]
          {
              press (canvas.getPointPosition (1));
              dragTo (canvas.toScreen (0.4f, 0.5f));
              dragTo (canvas.toScreen (0.6f, 0.7f));
              release (canvas.toScreen (0.6f, 0.7f));
          } },
        { "handle drag",
          [this]
          {
              const auto h = canvas.getHandlePosition (1);
              press (h);
              dragTo (h.translated (0.0f, -10.0f));
              dragTo (h.translated (0.0f, -20.0f));
              release (h);
          } },
        { "add and drag",
          [this]
          {
              press (canvas.toScreen (0.2f, 0.95f));
              dragTo (canvas.toScreen (0.3f, 0.9f));
              release (canvas.toScreen (0.3f, 0.9f));
          } },
        { "two presses",
          [this]
          {
              press (canvas.getPointPosition (1));
              dragTo (canvas.toScreen (0.4f, 0.5f));
              // The second press comes without a release, so the canvas must close the first
              // gesture before it opens another.
              press (canvas.getPointPosition (2));
              release (canvas.getPointPosition (2));
          } },
        { "shift-click delete",
          [this]
          {
              click (canvas.getPointPosition (1),
                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
          } },
        { "straighten", [this] { canvas.mouseDoubleClick (event (canvas, canvas.getHandlePosition (0))); } },
        { "nudge", [this] { key (juce::KeyPress::downKey); } },
        { "drag ended by focus loss",
          [this]
          {
              // The drag is never released. Losing the focus has to send the E, or the owner would
              // wait for an end that does not come; hiding and disabling are held to the same rule
              // below.
              press (canvas.getPointPosition (1));
              dragTo (canvas.toScreen (0.4f, 0.5f));
              canvas.focusLost (juce::Component::focusChangedDirectly);
          } },
        { "drag ended by hiding",
          [this]
          {
              press (canvas.getPointPosition (1));
              dragTo (canvas.toScreen (0.4f, 0.5f));
              canvas.setVisible (false);
              canvas.setVisible (true);
          } },
        { "drag ended by disabling",
          [this]
          {
              press (canvas.getPointPosition (1));
              dragTo (canvas.toScreen (0.4f, 0.5f));
              canvas.setEnabled (false);
              canvas.setEnabled (true);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        canvas.setVisible (true);
        load (bent);
        c.run();
        // A gesture still open here would also make the next load fail to set its shape.
        EXPECT_FALSE (canvas.isDragging());

        // Each gesture: S, its shapes, E; consecutive gestures never overlap.
        int depth = 0;
        // The depth is 1 between S and E and 0 outside. For SCE it goes 0, 1, 1, 0; a second S
        // before the E, or a C outside a pair, fails at that letter.
        for (const auto ch : log)
        {
            if (ch == 'S')
                EXPECT_EQ (depth++, 0) << log;
            else if (ch == 'E')
                EXPECT_EQ (--depth, 0) << log;
            else
                EXPECT_EQ (depth, 1) << log;
        }
        EXPECT_EQ (depth, 0) << log;
        // An entry that did nothing would leave an empty log and pass the pairing checks, so at
        // least one shape must have been sent.
        EXPECT_NE (log.find ('C'), std::string::npos) << log;
    }
}

TEST_F (DrawCanvas, TheOwnersShapeIsIgnoredDuringAGesture)
{
    load (threePoints);
    press (canvas.getPointPosition (1));
    canvas.setShape (false, false, 16, 4, Shape());
    EXPECT_EQ (canvas.getShape(), threePoints);
    release (canvas.getPointPosition (1));

    // With the gesture over, the owner's shape is taken again, even when it comes with grid counts
    // of 0 and 99.
    canvas.setShape (false, false, 0, 99, Shape());
    EXPECT_EQ (canvas.getShape(), Shape());
}

TEST_F (DrawCanvas, DisabledCanvasTakesNoInput)
{
    load (threePoints);
    // The handlers are called directly, so it is the canvas itself that has to turn the input
    // away. It must not even open a gesture, and the key is left for others to handle.
    canvas.setEnabled (false);
    click (canvas.toScreen (0.25f, 0.9f));
    EXPECT_FALSE (key (juce::KeyPress::upKey));
    canvas.mouseDoubleClick (event (canvas, canvas.getPointPosition (1)));
    EXPECT_EQ (log, "");
    EXPECT_EQ (canvas.getShape(), threePoints);
}
