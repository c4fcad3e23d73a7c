/*
 * Drives the snake board with made-up mouse, key and focus events and checks two results: the
 * turns a real engine then takes, and the pixels the board paints. A swipe goes from the board
 * through the sequencer to the game, and SnakeEngine reads it back by running blocks until the
 * head moves. To show that nothing was queued, a test either sees the head still going right or
 * pushes a turn itself and expects it to be accepted.
 */
#include "../QLUiTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"
#include "QLSnakeTestSupport.h"
#include "QLTestSupport.h"

#include <gtest/gtest.h>

namespace snaketest
{
    const juce::Colour boardColour { 0xff373743u };
    const juce::Colour headColour { 0xfffffef1u };

    /** A board of 340 x 222 pixels: cells of 10 pixels, swipes of 12. */
    class SnakeBoardTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override { board.setSize (340, 222); }

        /** A press, a drag to each offset from the press point in turn, and optionally the release. */
        void swipe (std::initializer_list<juce::Point<float>> offsets, bool release = true,
                    juce::ModifierKeys mods = widgettest::leftButton)
        {
            // The centre of the 340 x 222 board. With release set, the list needs at least one
            // offset, because the last one is also the release point.
            const juce::Point<float> start { 170.0f, 111.0f };
            board.mouseDown (widgettest::mouseEvent (board, start, mods, start));
            for (auto offset : offsets)
                board.mouseDrag (widgettest::mouseEvent (board, start + offset, mods, start, true));
            if (release)
                board.mouseUp (widgettest::mouseEvent (board, start + *std::prev (offsets.end()), mods, start, true));
        }

        // The board takes the engine's sequencer when it is built, so the engine must be declared
        // first; it is then also destroyed last.
        SnakeEngine engine;
        QLSnakeComponent board { engine.sequencer() };
    };

    /** The pixel colour of a translucent colour over the board. */
    juce::Colour overBoard (juce::Colour c)
    {
        return boardColour.overlaidWith (c);
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance
               && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }
} // namespace snaketest

using namespace snaketest;

TEST_F (SnakeBoardTest, CellSizeAndSwipeThresholdFollowTheBoardSize)
{
    struct Case
    {
        int w, h;
        float cell, threshold;
    };
    // Each cell size above zero equals (w - 20) / 32, such as 960 / 32 = 30 or 2000 / 32 = 62.5. A
    // width of 20 leaves nothing, and 0 x 0 must give 0 and not a negative size; the threshold
    // then stays at its lower bound.
    const Case cases[] = {
        { 340, 222, 10.0f, 12.0f },                                 // 0.6 c = 6, raised to 12
        { 980, 642, 30.0f, 18.0f },   { 1300, 2000, 40.0f, 24.0f }, // 0.6 c = 24
        { 2020, 2000, 62.5f, 24.0f },                               // capped at 24
        { 20, 300, 0.0f, 12.0f },     { 0, 0, 0.0f, 12.0f },
    };

    for (const auto& c : cases)
    {
        board.setSize (c.w, c.h);
        EXPECT_FLOAT_EQ (board.getCellSize(), c.cell) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ (board.getSwipeThreshold(), c.threshold) << c.w << " x " << c.h;
    }
}

TEST_F (SnakeBoardTest, SwipesTurnTheRealGameOnceEach)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<juce::Point<float>>> swipes;
        // One entry for each head move to run. Where a turn must be ignored, the list is one move
        // longer than the accepted turns: up, left, left shows that the third swipe, down, was not
        // waiting in the queue.
        std::vector<int> moves;
    };
    const Case cases[] = {
        { "11 px up is too short", { { { 0.0f, -11.0f } } }, { Direction::right } },
        { "12 px up turns", { { { 0.0f, -12.0f } } }, { Direction::up } },
        { "12 px down turns", { { { 0.0f, 12.0f } } }, { Direction::down } },
        { "a tie down-right is vertical", { { { 15.0f, 15.0f } } }, { Direction::down } },
        { "a tie up-left is vertical", { { { -15.0f, -15.0f } } }, { Direction::up } },
        { "mostly left is a refused reversal", { { { -20.0f, 5.0f } } }, { Direction::right } },
        { "short drags add up from the press", { { { 0.0f, -6.0f }, { 0.0f, -13.0f } } }, { Direction::up } },
        { "a second drag of one swipe does nothing",
          { { { 0.0f, -12.0f }, { -40.0f, -12.0f } } },
          { Direction::up, Direction::up } },
        { "two swipes queue two turns",
          { { { 0.0f, -12.0f } }, { { -12.0f, 0.0f } } },
          { Direction::up, Direction::left } },
        { "a third swipe is dropped",
          { { { 0.0f, -12.0f } }, { { -12.0f, 0.0f } }, { { 0.0f, 12.0f } } },
          { Direction::up, Direction::left, Direction::left } },
    };

    for (const auto& c : cases)
    {
        // A new engine and board for each case, so that neither a queued turn nor the heading
        // carries over from the case before.
        SnakeEngine fresh;
        QLSnakeComponent freshBoard (fresh.sequencer());
        freshBoard.setSize (340, 222);
        const juce::Point<float> start { 170.0f, 111.0f };

        for (const auto& s : c.swipes)
        {
            freshBoard.mouseDown (widgettest::mouseEvent (freshBoard, start, widgettest::leftButton, start));
            for (auto offset : s)
                freshBoard.mouseDrag (
                    widgettest::mouseEvent (freshBoard, start + offset, widgettest::leftButton, start, true));
            freshBoard.mouseUp (
                widgettest::mouseEvent (freshBoard, start + s.back(), widgettest::leftButton, start, true));
        }

        EXPECT_EQ (fresh.moves ((int) c.moves.size()), c.moves) << c.name;
    }
}

TEST_F (SnakeBoardTest, NoSwipeWithoutTheLeftButtonWhilePausedOrOutsideSnakeMode)
{
    swipe ({ { 0.0f, -20.0f } }, true, widgettest::rightButton);
    EXPECT_EQ (engine.moves (1), std::vector<int> ({ Direction::right })) << "right button";

    engine.sequencer().setSnakePaused (true);
    swipe ({ { 0.0f, -20.0f } });
    engine.sequencer().setSnakePaused (false);
    engine.processBlock();
    // If the paused swipe had queued an up, a second up would be no quarter turn from it and the
    // push would return false.
    EXPECT_TRUE (engine.sequencer().pushSnakeCommand (Direction::up)) << "the paused swipe queued an up turn";
}

TEST_F (SnakeBoardTest, NothingIsQueuedOutsideSnakeMode)
{
    engine.sequencer().setSequencerMode (QLSequencer::Mode::steps);
    engine.processBlock();
    // The block above lets the mode change reach the game. If the game were still active, the
    // checks below would prove nothing, so the test stops here.
    ASSERT_FALSE (engine.game().isSnakeModeActive());

    board.queueDirection (Direction::up);
    swipe ({ { 0.0f, -20.0f } });

    // Up is still a quarter turn from the engine's reference: nothing was queued before it.
    EXPECT_TRUE (engine.sequencer().pushSnakeCommand (Direction::up));
}

TEST_F (SnakeBoardTest, AResizeOrFocusLossEndsTheSwipe)
{
    const juce::Point<float> start { 170.0f, 111.0f };
    board.mouseDown (widgettest::mouseEvent (board, start, widgettest::leftButton, start));
    // One pixel is enough, since JUCE calls resized() when the size changes. The drag that follows
    // is 20 pixels long, over the threshold of 12, so it would turn the snake if the swipe were
    // still open.
    board.setSize (341, 222);
    board.mouseDrag (
        widgettest::mouseEvent (board, start + juce::Point<float> (0.0f, -20.0f), widgettest::leftButton, start, true));

    board.mouseDown (widgettest::mouseEvent (board, start, widgettest::leftButton, start));
    board.focusLost (juce::Component::focusChangedDirectly);
    board.mouseDrag (
        widgettest::mouseEvent (board, start + juce::Point<float> (0.0f, 20.0f), widgettest::leftButton, start, true));

    // Up and down are both legal turns from right, so a move to the right rules out both drags.
    EXPECT_EQ (engine.moves (1), std::vector<int> ({ Direction::right }));
}

TEST_F (SnakeBoardTest, KeysNeedTheFocus)
{
    // Not on the desktop, so the board cannot hold the focus; the arrows are left to others.
    EXPECT_FALSE (board.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (engine.moves (1), std::vector<int> ({ Direction::right }));
}

TEST_F (SnakeBoardTest, RendersHeadFadingBodyAndFoodOfTheStartPosition)
{
    // The snake lies in cells 328 to 325 from head to tail, which is why the loop below finds body
    // segment n at 328 - n.
    const auto& s = board.getSnapshot();
    ASSERT_EQ (s.length, 4);
    EXPECT_EQ (s.cells[0], 328);
    EXPECT_EQ (s.cells[3], 325);
    EXPECT_EQ (s.food, 332);

    const auto image = widgettest::render (board);
    widgettest::saveForInspection (image, "snakeBoard");

    // Sampled 2 pixels off each centre, inside the segment and clear of the grid dot beneath it.
    auto sample = [&] (int cell)
    {
        const auto p = board.getCellCentre (cell) + juce::Point<float> (2.0f, 2.0f);
        return image.getPixelAt ((int) p.x, (int) p.y);
    };

    EXPECT_EQ (sample (328), headColour);

    // Body n of 4: opacity (1 - n / 4) x 0.56 + 0.38, from the head towards the tail.
    const int alphas[] = { 204, 168, 133 };
    for (int n = 1; n <= 3; ++n)
    {
        // For n = 2: 0.5 x 0.56 + 0.38 = 0.66, and 0.66 x 255 is about 168. The literal carries no
        // alpha of its own, so withAlpha has to set it.
        const auto expected = overBoard (juce::Colour (0xfef8b8u).withAlpha ((juce::uint8) alphas[n - 1]));
        EXPECT_TRUE (near (sample (328 - n), expected))
            << "segment " << n << ": " << sample (328 - n).toDisplayString (true) << " instead of "
            << expected.toDisplayString (true);
    }

    // Four red dots around the food cell and no grid dot at its centre.
    const auto food = board.getCellCentre (332);
    for (auto offset : { juce::Point<float> (0.0f, -2.4f), { 2.4f, 0.0f }, { 0.0f, 2.4f }, { -2.4f, 0.0f } })
    {
        const auto p = food + offset;
        const auto c = image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
        // Red and green are equal in the board colour (0x37 each), so bare board fails this check.
        EXPECT_GT ((int) c.getRed(), (int) c.getGreen() + 60) << offset.toString();
    }
    // The same point, one pixel up and left of the centre, is read in the empty cell 333 below,
    // where a dot must show. Together the two checks prove that the food cell leaves its grid dot
    // out.
    EXPECT_EQ (image.getPixelAt ((int) food.x - 1, (int) food.y - 1), boardColour);

    const auto empty = board.getCellCentre (333);
    EXPECT_NE (image.getPixelAt ((int) empty.x - 1, (int) empty.y - 1), boardColour) << "grid dot";
}

TEST_F (SnakeBoardTest, ABoardWithoutRoomForACellShowsOnlyItsBackground)
{
    // A width of 20 gives a cell size of 0, as in the first test. The ASSERT in the loop stops at
    // the first wrong pixel, where an EXPECT would report each one.
    board.setSize (20, 40);
    const auto image = widgettest::render (board);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_NE (image.getPixelAt (x, y), headColour) << x << ", " << y;
    EXPECT_EQ (image.getPixelAt (10, 20), boardColour);
}
