#include "sequencer/QLSnakeGame.h"

#include "QLSequencerTestRig.h"

#include "QLTestSupport.h"

#include <bitset>
#include <cmath>
#include <vector>

namespace
{
    using Game = QLSnakeGame;

    constexpr int cell (int row, int column)
    {
        return row * Game::columns + column;
    }

    /** Runs the game as the audio path and the step filter do: one block of numSamples samples. */
    void runBlock (Game& game, const Game::BlockInfo& info, int numSamples)
    {
        game.beginBlock (info);

        for (int t = 0; t < numSamples; ++t)
            game.advanceSample (t);

        if (info.snakeMode)
            game.endBlock (numSamples);
    }

    /** A playing transport with steps of `stepLength` samples, block by block from step 0. */
    struct Transport
    {
        explicit Transport (double samplesPerStep, int generation = 1)
        {
            info.snakeMode = true;
            info.playing = true;
            info.resetGeneration = generation;
            info.stepLength = samplesPerStep;
            info.bpm = 120.0;
        }

        void run (Game& game, int numSamples)
        {
            info.stepPosition = double (position) / info.stepLength;
            runBlock (game, info, numSamples);
            position += numSamples;
        }

        /** Runs whole steps in blocks of one step each (ticks fall on sample 0 of the next block). */
        void steps (Game& game, int n)
        {
            for (int i = 0; i < n; ++i)
                run (game, (int) info.stepLength);
        }

        Game::BlockInfo info;
        int64_t position = 0;
    };

    /** The food rule written out: xorshift, then the k-th free cell. */
    struct ReferenceFood
    {
        int next (const std::bitset<Game::numCells>& occupied, int length)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            auto k = int (state % uint32_t (Game::numCells - length));

            for (int c = 0; c < Game::numCells; ++c)
                if (! occupied[(size_t) c] && k-- == 0)
                    return c;

            return -1;
        }

        uint32_t state = 29451;
    };

    std::bitset<Game::numCells> occupiedCells (const Game& game)
    {
        std::bitset<Game::numCells> b;
        for (int c = 0; c < Game::numCells; ++c)
            b[(size_t) c] = game.isOccupied (c);
        return b;
    }

    class SnakeGameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            game.prepare (44100.0);
            transport.run (game, 1); // starts the game of generation 1; the first tick is at sample 100
            transport.run (game, 99);
        }

        Game game;
        Transport transport { 100.0 };
    };
} // namespace

TEST_F (SnakeGameTest, NewGameStartsInTheMiddleMovingRight)
{
    EXPECT_EQ (game.getHeadCell(), cell (10, 8));
    EXPECT_EQ (game.getLength(), 4);
    EXPECT_EQ (game.getFood(), cell (10, 12));
    EXPECT_EQ (game.getDirection(), Game::right);

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (game.isOccupied (cell (10, 8 - i)));

    const auto top = std::min (0.499f * 44100.0f, 20001.0f);
    EXPECT_NEAR (game.getCutoffTarget(), std::sqrt (top * 20.0f), 0.01f);
    EXPECT_FLOAT_EQ (game.getResonanceTarget(), 1.9032258f);
    EXPECT_FLOAT_EQ (game.getRowCutoff (0), top);
    EXPECT_FLOAT_EQ (game.getRowCutoff (20), 20.0f);
    EXPECT_FLOAT_EQ (Game::resonanceForColumn (31), 4.5f);

    transport.run (game, 1);
    EXPECT_EQ (game.getHeadCell(), cell (10, 9)) << "the first tick moves the head one column right";
    EXPECT_EQ (game.getLength(), 4);
    EXPECT_FALSE (game.isOccupied (cell (10, 5))) << "the tail moved on";
    EXPECT_FLOAT_EQ (game.getResonanceTarget(), Game::resonanceForColumn (9));
}

TEST_F (SnakeGameTest, RowsSpanTopToTwentyHertzLogarithmically)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0 })
    {
        game.prepare (rate);
        const auto top = std::min (0.499f * (float) rate, 20001.0f);

        for (int r = 0; r <= 20; ++r)
        {
            const auto expected = std::log (20.0) + (1.0 - r / 20.0) * std::log (top / 20.0);
            EXPECT_NEAR (std::log (game.getRowCutoff (r)), expected, 1.0e-5) << rate << " Hz, row " << r;
        }
    }
}

TEST_F (SnakeGameTest, OnlyTheFirstQuarterTurnOfAStepCounts)
{
    const auto generation = transport.info.resetGeneration;

    EXPECT_TRUE (game.pushCommand (Game::down, generation));
    EXPECT_TRUE (game.pushCommand (Game::left, generation)) << "a quarter turn from the queued down";
    EXPECT_FALSE (game.pushCommand (Game::up, generation)) << "both slots are full";

    transport.steps (game, 1);
    EXPECT_EQ (game.getDirection(), Game::down) << "the first quarter turn is taken";
    EXPECT_EQ (game.getHeadCell(), cell (11, 8));

    transport.steps (game, 1);
    EXPECT_EQ (game.getDirection(), Game::left) << "the second waits for the next step";
    EXPECT_EQ (game.getHeadCell(), cell (11, 7));

    EXPECT_FALSE (game.pushCommand (Game::right, generation)) << "a reversal";
    EXPECT_FALSE (game.pushCommand (Game::left, generation)) << "the current direction";
    EXPECT_TRUE (game.pushCommand (Game::up, generation + 7)) << "queued, but for another game";
    transport.steps (game, 1);
    EXPECT_EQ (game.getDirection(), Game::left) << "a stale generation is dropped at the tick";
    EXPECT_EQ (game.getHeadCell(), cell (11, 6));

    // Moving down, an up is refused.
    EXPECT_TRUE (game.pushCommand (Game::down, generation));
    transport.steps (game, 1);
    EXPECT_EQ (game.getHeadCell(), cell (12, 6));
    EXPECT_FALSE (game.pushCommand (Game::up, generation));
}

TEST_F (SnakeGameTest, TheBoardWrapsAtEveryEdge)
{
    struct Case
    {
        int head, direction, expected;
    };

    const Case cases[] = {
        { cell (4, 31), Game::right, cell (4, 0) },
        { cell (4, 0), Game::left, cell (4, 31) },
        { cell (0, 6), Game::up, cell (20, 6) },
        { cell (20, 6), Game::down, cell (0, 6) },
    };

    for (const auto& c : cases)
    {
        const int tailDelta = c.direction == Game::right  ? -1
                              : c.direction == Game::left ? 1
                              : c.direction == Game::up   ? Game::columns
                                                          : -Game::columns;
        const int cells[] = { c.head, (c.head + tailDelta + Game::numCells) % Game::numCells };
        game.setBoardForTesting (cells, 2, cell (15, 15), c.direction);
        transport.steps (game, 1);
        EXPECT_EQ (game.getHeadCell(), c.expected) << "from " << c.head << " direction " << c.direction;
        EXPECT_EQ (game.getLength(), 2);
    }
}

TEST_F (SnakeGameTest, FoodIsDeterministicAndRestartsWithEveryGame)
{
    // Four ticks right reach the food at column 12, then the snake runs on along row 10.
    const auto eatAndRecord = [this]
    {
        std::vector<int> foods;
        ReferenceFood reference;

        transport.steps (game, 3);
        EXPECT_EQ (game.getLength(), 4);
        transport.steps (game, 1);
        EXPECT_EQ (game.getHeadCell(), cell (10, 12));
        EXPECT_EQ (game.getLength(), 5);

        auto occupied = occupiedCells (game);
        const auto expected = reference.next (occupied, 5);
        EXPECT_EQ (game.getFood(), expected) << "the k-th free cell of the xorshift value";
        EXPECT_FALSE (game.isOccupied (game.getFood()));
        foods.push_back (game.getFood());
        return foods;
    };

    const auto first = eatAndRecord();

    // A new generation starts a new game with the same generator.
    transport.info.resetGeneration += 1;
    transport.run (game, 1);
    EXPECT_EQ (game.getHeadCell(), cell (10, 8));
    EXPECT_EQ (game.getLength(), 4);
    EXPECT_EQ (game.getFood(), cell (10, 12));
    EXPECT_EQ (game.getAppliedGeneration(), transport.info.resetGeneration);

    // Realign to a step boundary: the new game's clock restarted at the next boundary.
    transport.run (game, 99);
    EXPECT_EQ (eatAndRecord(), first);
}

TEST_F (SnakeGameTest, EatingBoostsTheResonanceForThreeEighthsOfABeat)
{
    // At 120 bpm and 44.1 kHz the pulse lasts 0.375 x 22050 = 8268.75 samples.
    EXPECT_NEAR (1.0 / game.getPulseDecay(), 8268.75, 0.01);

    transport.steps (game, 3);
    transport.run (game, 1); // the eating tick
    const auto base = game.getResonanceTarget();
    EXPECT_FLOAT_EQ (base, Game::resonanceForColumn (12));
    EXPECT_NEAR (game.getBoostedResonanceTarget(), base + 2.2f * (1.0f - game.getPulseDecay()), 1.0e-5f);

    // Long steps: no further tick interferes while the pulse falls off.
    Transport slow (1.0e6, transport.info.resetGeneration);
    slow.position = 1;
    slow.run (game, 1); // a jump: the next tick is a whole slow step away
    slow.run (game, 4000);
    EXPECT_NEAR (game.getPulse(), 1.0f - 4002.0f / 8268.75f, 1.0e-3f);
    slow.run (game, 4300);
    EXPECT_EQ (game.getPulse(), 0.0f);
    EXPECT_FLOAT_EQ (game.getBoostedResonanceTarget(), base);
}

TEST_F (SnakeGameTest, TheTailCellIsFreeButAnyOtherBodyCellRestarts)
{
    // A 2 x 2 loop: the head moves into the cell its tail is leaving.
    const int loop[] = { cell (3, 3), cell (3, 4), cell (4, 4), cell (4, 3) };
    game.setBoardForTesting (loop, 4, cell (15, 15), Game::down);
    transport.steps (game, 1);
    EXPECT_EQ (game.getHeadCell(), cell (4, 3));
    EXPECT_EQ (game.getLength(), 4);

    // A hook: the head turns into its own neck's neighbour.
    const int hook[] = { cell (3, 3), cell (3, 4), cell (4, 4), cell (4, 3), cell (5, 3) };
    game.setBoardForTesting (hook, 5, cell (15, 15), Game::down);
    transport.steps (game, 1);
    EXPECT_EQ (game.getHeadCell(), cell (10, 8)) << "bitten: a new game";
    EXPECT_EQ (game.getLength(), 4);
    EXPECT_EQ (game.getFood(), cell (10, 12));
    EXPECT_EQ (game.getDirection(), Game::right);
    EXPECT_EQ (game.getAppliedGeneration(), transport.info.resetGeneration) << "the generation is kept";
}

TEST_F (SnakeGameTest, AFullBoardRestarts)
{
    // Rows in a serpentine: every cell but (0, 0), which holds the food just left of the head.
    std::vector<int> path;
    for (int r = 0; r < Game::rows; ++r)
        for (int i = 0; i < Game::columns; ++i)
            path.push_back (cell (r, r % 2 == 0 ? i : Game::columns - 1 - i));

    game.setBoardForTesting (path.data() + 1, Game::numCells - 1, path[0], Game::left);
    transport.steps (game, 1);
    EXPECT_EQ (game.getLength(), 4);
    EXPECT_EQ (game.getHeadCell(), cell (10, 8));
    EXPECT_EQ (game.getFood(), cell (10, 12));
}

TEST_F (SnakeGameTest, TheClockFollowsTheTransport)
{
    // Stopped: no ticks, whatever the position does.
    transport.info.playing = false;
    transport.run (game, 1000);
    EXPECT_EQ (game.getHeadCell(), cell (10, 8));

    // Started again mid-step at 3.25: the first tick lands on the boundary of step 4.
    transport.info.playing = true;
    transport.position = 325;
    transport.run (game, 75);
    EXPECT_EQ (game.getHeadCell(), cell (10, 8));
    EXPECT_DOUBLE_EQ (game.getNextTick(), 0.0);
    transport.run (game, 1);
    EXPECT_EQ (game.getHeadCell(), cell (10, 9));

    // A tempo change keeps the flow: the distance to the next tick scales with the step length.
    transport.run (game, 49); // 50 samples into step 4, 50 to go
    const auto step = double (transport.position) / 100.0;
    transport.info.stepLength = 200.0;
    transport.position = int64_t (step * 200.0);
    transport.info.stepPosition = step;
    game.beginBlock (transport.info);
    EXPECT_DOUBLE_EQ (game.getNextTick(), 100.0);

    // A jump moves the next tick to the next boundary at or after the new position.
    Game::BlockInfo jump = transport.info;
    jump.stepPosition = 20.75;
    game.beginBlock (jump);
    EXPECT_DOUBLE_EQ (game.getNextTick(), 50.0);

    // Paused: the game stands, and turns queued before the pause are dropped.
    game.endBlock (0);
    EXPECT_TRUE (game.pushCommand (Game::down, transport.info.resetGeneration));
    Game::BlockInfo paused = jump;
    paused.paused = true;
    runBlock (game, paused, 500);
    EXPECT_FALSE (game.isRunning());
    EXPECT_EQ (game.getHeadCell(), cell (10, 9));
    paused.paused = false;
    paused.stepPosition = 30.0;
    runBlock (game, paused, 201);
    EXPECT_EQ (game.getHeadCell(), cell (10, 10)) << "still right: the down was dropped";

    // Invalid timing stands the game for the block.
    for (const double badLength : { 0.5, std::nan (""), HUGE_VAL })
    {
        Game::BlockInfo bad = transport.info;
        bad.stepLength = badLength;
        game.beginBlock (bad);
        EXPECT_FALSE (game.isRunning()) << badLength;
    }
}

TEST_F (SnakeGameTest, SnapshotsReachTheViewOnlyWhenTheBoardChangedAndIsShown)
{
    Game::Snapshot s;
    transport.steps (game, 2);
    EXPECT_FALSE (game.readSnapshot (s)) << "the board is not shown";

    game.setBoardVisible (true);
    transport.run (game, 50);
    ASSERT_TRUE (game.readSnapshot (s)) << "dirty since the last tick";
    EXPECT_EQ (s.frame, 1u);
    EXPECT_EQ (s.length, 4);
    EXPECT_EQ (s.food, cell (10, 12));
    EXPECT_FALSE (s.paused);
    EXPECT_EQ (s.cells[0], game.getHeadCell());
    EXPECT_EQ (s.cells[3], game.getBodyCell (3));
    EXPECT_EQ (s.cells[4], 0);

    transport.run (game, 25);
    EXPECT_FALSE (game.readSnapshot (s)) << "nothing changed";
    game.requestSnapshot();
    transport.run (game, 1);
    EXPECT_TRUE (game.readSnapshot (s)) << "asked for";
    EXPECT_EQ (s.frame, 2u);

    // Four unread snapshots fill the ring; later changes wait until the view reads one.
    transport.run (game, 24);
    for (int i = 0; i < 6; ++i)
        transport.steps (game, 1);

    int frames = 0;
    uint64_t lastFrame = 0;
    while (game.readSnapshot (s))
    {
        EXPECT_GT (s.frame, lastFrame);
        lastFrame = s.frame;
        ++frames;
    }
    EXPECT_EQ (frames, 4);

    transport.run (game, 1);
    ASSERT_TRUE (game.readSnapshot (s)) << "the skipped change is sent at the next chance";
    EXPECT_EQ (s.cells[0], game.getHeadCell());
}

TEST_F (SnakeGameTest, ModeChangesAndRealtimeSafety)
{
    Game::BlockInfo off = transport.info;
    off.snakeMode = false;
    game.beginBlock (off);
    EXPECT_FALSE (game.isSnakeModeActive());

    // Coming back starts the clock afresh at the next boundary; the board is kept.
    const auto head = game.getHeadCell();
    transport.position = 1050;
    transport.run (game, 49);
    EXPECT_TRUE (game.isSnakeModeActive());
    EXPECT_EQ (game.getHeadCell(), head);
    EXPECT_DOUBLE_EQ (game.getNextTick(), 1.0);

    const qltest::RealtimeCounter counter;
    game.setBoardVisible (true);
    for (int i = 0; i < 200; ++i)
        transport.run (game, 37);
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}

//==============================================================================
// The game inside the sequencer's audio path.

namespace
{
    using Mode = QLSequencer::Mode;

    class SnakeAudioPath : public qltest::MessageThreadTest
    {
    protected:
        /** Renders n samples of silence in blocks cycling through sizes. */
        void render (qlseqtest::Rig& rig, int n, std::initializer_list<int> sizes)
        {
            juce::AudioBuffer<float> audio (2, n);
            audio.clear();
            rig.render (audio, sizes);
        }
    };
} // namespace

TEST_F (SnakeAudioPath, TheFirstTickAfterTheTransportStartsLandsOnTheNextStepBoundary)
{
    // 120 bpm, 1/16 steps: 5512.5 samples at 44.1 kHz (first sample of step 1: 5513), 6000 at 48 kHz.
    for (const auto& [rate, firstTickSample] : { std::pair { 44100.0, 5513 }, std::pair { 48000.0, 6000 } })
    {
        qlseqtest::Rig rig (rate, 512);
        auto& seq = rig.sequencer();
        const auto& game = seq.getSnakeState();
        seq.setSequencerMode (Mode::snake);
        rig.start();

        render (rig, firstTickSample, { 511, 1, 67 });
        EXPECT_EQ (game.getHeadCell(), cell (10, 8)) << rate;
        render (rig, 1, { 1 });
        EXPECT_EQ (game.getHeadCell(), cell (10, 9)) << rate << ": one tick on the boundary sample";

        // Stop: the snake stands. Start again: the transport restarts at 0 and so does the step grid.
        rig.stop();
        render (rig, 20000, { 512 });
        EXPECT_EQ (game.getHeadCell(), cell (10, 9));
        rig.start();
        render (rig, firstTickSample, { 300, 7 });
        EXPECT_EQ (game.getHeadCell(), cell (10, 9));
        render (rig, 1, { 1 });
        EXPECT_EQ (game.getHeadCell(), cell (10, 10));
    }
}

TEST_F (SnakeAudioPath, TurnsAndSnapshotsTravelBetweenTheViewAndTheGame)
{
    qlseqtest::Rig rig (48000.0, 256);
    auto& seq = rig.sequencer();
    const auto& game = seq.getSnakeState();
    seq.setSequencerMode (Mode::snake);
    seq.setSnakeBoardVisible (true);
    rig.start();

    render (rig, 100, { 100 });
    QLSequencer::SnakeSnapshot snapshot;
    ASSERT_TRUE (seq.readSnakeSnapshot (snapshot)) << "a new game is a changed board";
    EXPECT_EQ (snapshot.cells[0], cell (10, 8));

    EXPECT_TRUE (seq.pushSnakeCommand (QLSnakeGame::up));
    render (rig, 6000, { 256 });
    EXPECT_EQ (game.getHeadCell(), cell (9, 8));
    EXPECT_EQ (game.getPublishedDirection(), QLSnakeGame::up);
    ASSERT_TRUE (seq.readSnakeSnapshot (snapshot));
    EXPECT_EQ (snapshot.cells[0], cell (9, 8));

    // Leaving and entering snake mode asks for a new game; pausing stands it.
    seq.setSequencerMode (Mode::steps);
    render (rig, 256, { 256 });
    EXPECT_FALSE (game.isSnakeModeActive());
    seq.setSequencerMode (Mode::snake);
    render (rig, 256, { 256 });
    EXPECT_TRUE (game.isSnakeModeActive());
    EXPECT_EQ (game.getHeadCell(), cell (10, 8));
    EXPECT_EQ (game.getAppliedGeneration(), seq.getSnakeResetGeneration());

    seq.setSnakePaused (true);
    render (rig, 20000, { 256 });
    EXPECT_EQ (game.getHeadCell(), cell (10, 8));
}
