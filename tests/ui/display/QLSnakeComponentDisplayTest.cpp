/*
 * Runs snake boards in a focused window against a real engine, from key press to drawn pixel. Keys
 * go from the board into the sequencer's command queue, and processBlock lets the engine act on
 * them and send snapshots back. The board sees a snapshot only after refreshFromEngine, so a test
 * must process a block, refresh and then read, in that order. Showing, hiding or destroying the
 * board also decides whether the engine draws at all. The last test runs both sides at once on two
 * threads.
 */
#include "../sequencer/QLSnakeTestSupport.h"
#include "QLDisplayTestSupport.h"
#include "QLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// X.h names an event type KeyPress, which hides the framework's class.
#undef KeyPress

namespace snaketest
{
    /** A board of 340 x 222 pixels in a focused window of its own, steering a real engine. */
    class SnakeBoardDisplayTest : public displaytest::FocusedWindowTest
    {
    protected:
        /** Places a board in the window and gives it the focus. */
        std::unique_ptr<QLSnakeComponent> showBoard (SnakeEngine& e)
        {
            // The board is built on the engine's sequencer, so the engine must outlive it. The
            // tests declare the engine first, which makes the board go first when they end.
            auto board = std::make_unique<QLSnakeComponent> (e.sequencer());
            board->setBounds (10, 10, 340, 222);
            window.addAndMakeVisible (*board);
            board->grabKeyboardFocus();
            // Focus arrives through the message loop, hence the pumping for up to 3 seconds. A
            // miss is only recorded as a failure here and the board is still returned.
            EXPECT_TRUE (qltest::pumpUntil ([&] { return board->hasKeyboardFocus (false); }, 3000));
            return board;
        }
    };

    const juce::KeyPress up { juce::KeyPress::upKey }, down { juce::KeyPress::downKey },
        left { juce::KeyPress::leftKey }, right { juce::KeyPress::rightKey };

    // The character is given both as key code and as text, so letter ('S') is a capital without
    // Shift and letter ('A', shift) is one with it.
    juce::KeyPress letter (char c, juce::ModifierKeys mods = {})
    {
        return juce::KeyPress ((int) c, mods, (juce::juce_wchar) c);
    }
} // namespace snaketest

using namespace snaketest;

TEST_F (SnakeBoardDisplayTest, KeysTurnTheRealGame)
{
    // One row of the table: the keys pressed in order, the keyPressed result expected for the key
    // at the same index, and the directions of the moves that follow. The keys and consumed lists
    // must have the same length. A refused or dropped turn still counts as consumed.
    struct Case
    {
        const char* name;
        std::vector<juce::KeyPress> keys;
        std::vector<bool> consumed;
        std::vector<int> moves;
    };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const Case cases[] = {
        { "up turns", { up }, { true }, { Direction::up, Direction::up } },
        { "left while moving right is refused", { left }, { true }, { Direction::right } },
        { "right keeps the direction", { right }, { true }, { Direction::right } },
        { "up then left queue both", { up, left }, { true, true }, { Direction::up, Direction::left } },
        { "a third turn is dropped",
          { up, left, down },
          { true, true, true },
          { Direction::up, Direction::left, Direction::left } },
        { "w and a", { letter ('w'), letter ('a') }, { true, true }, { Direction::up, Direction::left } },
        { "capital S and D", { letter ('S'), letter ('D') }, { true, true }, { Direction::down, Direction::right } },
        { "shift-a is not consumed", { letter ('A', shift) }, { false }, { Direction::right } },
        { "shift-up is not consumed",
          { juce::KeyPress (juce::KeyPress::upKey, shift, 0) },
          { false },
          { Direction::right } },
        { "ctrl-w and alt-s are not consumed",
          { letter ('w', ctrl), letter ('s', alt) },
          { false, false },
          { Direction::right } },
        { "other keys are not consumed",
          { letter ('x'), juce::KeyPress (juce::KeyPress::spaceKey) },
          { false, false },
          { Direction::right } },
    };

    // Each case gets its own engine and board, so no queued turn leaks into the next. The snake
    // starts out moving right. With up, left and down pressed before any move, the first two fill
    // the queue and the third is lost, so the third move goes on to the left.
    for (const auto& c : cases)
    {
        SnakeEngine engine;
        auto board = showBoard (engine);

        for (size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ (board->keyPressed (c.keys[i]), c.consumed[i]) << c.name << ", key " << i;

        // The engine is asked for as many moves as the case lists, so a case can add one more to
        // prove that nothing further was queued.
        EXPECT_EQ (engine.moves ((int) c.moves.size()), c.moves) << c.name;
    }
}

TEST_F (SnakeBoardDisplayTest, KeysWhilePausedAreConsumedAndQueueNothing)
{
    SnakeEngine engine;
    auto board = showBoard (engine);
    // The block after the pause gives the engine a run with it set before the keys arrive.
    engine.sequencer().setSnakePaused (true);
    engine.processBlock();

    EXPECT_TRUE (board->keyPressed (up));
    EXPECT_TRUE (board->keyPressed (letter ('s')));
    // Up is still a quarter turn from the current direction: no up was queued before it.
    EXPECT_TRUE (engine.sequencer().pushSnakeCommand (Direction::up));
}

TEST_F (SnakeBoardDisplayTest, TheEngineDrawsForTheBoardOnlyWhileItShows)
{
    SnakeEngine engine;
    auto board = showBoard (engine);

    // The engine has to process a block before the refresh has anything to fetch. The frame number
    // then serves as the mark for telling a new snapshot from an old one.
    engine.processBlock();
    board->refreshFromEngine();
    const auto firstFrame = board->getSnapshot().frame;
    ASSERT_GT (firstFrame, 0u);
    EXPECT_EQ ((int) board->getSnapshot().cells[0], engine.game().getHeadCell());

    // A game that stands still sends nothing new...
    engine.processBlock();
    board->refreshFromEngine();
    EXPECT_EQ (board->getSnapshot().frame, firstFrame);

    // ...but a board that appears again asks for one.
    board->setVisible (false);
    // This block runs while the board is hidden and the next one after it is back, so the engine
    // meets both states.
    engine.processBlock();
    board->setVisible (true);
    engine.processBlock();
    board->refreshFromEngine();
    EXPECT_GT (board->getSnapshot().frame, firstFrame);

    // Hidden: the game moves, no snapshot is taken.
    board->setVisible (false);
    // Empties the snapshots still waiting, so that the count after the move covers that move
    // alone. Without it a leftover from the visible time would be counted.
    engine.drainSnapshots();
    ASSERT_EQ (engine.advance(), Direction::right);
    EXPECT_EQ (engine.drainSnapshots(), 0);

    // Shown again: the flag is raised and the board catches up with the moved head.
    board->setVisible (true);
    engine.processBlock();
    board->refreshFromEngine();
    EXPECT_EQ ((int) board->getSnapshot().cells[0], engine.game().getHeadCell());

    // Destroyed: the engine stops drawing.
    board.reset();
    // Drained again for the same reason: snapshots sent before the board went away must not count.
    engine.drainSnapshots();
    ASSERT_EQ (engine.advance(), Direction::right);
    EXPECT_EQ (engine.drainSnapshots(), 0);
}

TEST_F (SnakeBoardDisplayTest, RendersTheEnginesBoard)
{
    SnakeEngine engine;
    auto board = showBoard (engine);
    EXPECT_TRUE (board->keyPressed (down));
    // Both moves go down, and the extra block and refresh bring the result to the board before it
    // is painted.
    engine.moves (2);
    engine.processBlock();
    board->refreshFromEngine();

    const auto& s = board->getSnapshot();
    ASSERT_EQ (s.length, 4);
    const auto image = board->createComponentSnapshot (board->getLocalBounds(), true, 1.0f);

    // Head two rows below where it started, the body bending back to the start row.
    const auto head = (int) s.cells[0];
    // Cells are numbered along rows of 32, so one row down adds 32. The head starts at 328, which
    // is row 10, column 8, and two moves down take it to 392, row 12 of the same column.
    EXPECT_EQ (head, 328 + 2 * 32);
    auto sample = [&] (int cell)
    {
        const auto p = board->getCellCentre (cell) + juce::Point<float> (2.0f, 2.0f);
        return image.getPixelAt ((int) p.x, (int) p.y);
    };
    EXPECT_EQ (sample (head), juce::Colour (0xfffffef1u));
    // Brightness must fall strictly from the head to the tail, each segment being compared with
    // the one before it.
    for (int n = 1; n < 4; ++n)
        EXPECT_LT (sample ((int) s.cells[(size_t) n]).getBrightness(),
                   sample ((int) s.cells[(size_t) n - 1]).getBrightness())
            << "segment " << n;

    // The food is sampled 2.4 pixels above its cell's centre. Red must lead green by more than 60,
    // which a grey or white pixel cannot do.
    const auto food = board->getCellCentre (s.food) + juce::Point<float> (0.0f, -2.4f);
    const auto red = image.getPixelAt ((int) food.x, (int) food.y);
    EXPECT_GT ((int) red.getRed(), (int) red.getGreen() + 60);
}

TEST_F (SnakeBoardDisplayTest, RefreshesWhileTheAudioThreadPlays)
{
    SnakeEngine engine;
    auto board = showBoard (engine);
    engine.processor.getPlayhead().setBpm (999.0);
    engine.processor.getPlayhead().setPlaying (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // From here until the join, processBlock runs on this thread without a pause while the test's
    // own thread refreshes, steers and paints. The two counters they share are atomic for that
    // reason.
    std::thread audio (
        [&]
        {
            while (! stop.load())
            {
                engine.processBlock();
                ++blocks;
            }
        });

    // Each entry is a quarter turn from the one before, also when the list wraps from right to up.
    // The results are ignored, since a full queue may drop some.
    const juce::KeyPress turns[] = { up, left, down, right };
    // With at least 2 ms of sleep a pass, 800 ms gives at most about 400 passes, and painting on
    // each eighth keeps the renders to about 50.
    const auto end = juce::Time::getMillisecondCounter() + 800;
    uint64_t lastFrame = 0;
    int newFrames = 0;

    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
    {
        board->refreshFromEngine();
        board->keyPressed (turns[i % 4]);

        if (board->getSnapshot().frame != lastFrame)
        {
            lastFrame = board->getSnapshot().frame;
            ++newFrames;
        }

        if (i % 8 == 0)
            board->createComponentSnapshot (board->getLocalBounds(), true, 1.0f);

        juce::Thread::sleep (2);
    }

    // The thread must be joined before the test returns: it uses the engine by reference, and
    // destroying a running std::thread ends the program.
    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (newFrames, 3);
    EXPECT_LE ((int) board->getSnapshot().length, QLSnakeComponent::numCells);
}
