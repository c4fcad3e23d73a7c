#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

/** The game of snake that plays the step filter in snake mode.

    A snake moves one cell per sequencer step over a board of 32 columns by 21 rows whose edges wrap
    (a torus). The row of its head sets the filter cutoff (top row highest, bottom row 20 Hz, spaced
    logarithmically) and its column the resonance (1.0 at the left to 4.5 at the right). Eating the food
    makes it one cell longer and gives the resonance a short boost; biting itself or filling the board
    starts a new game. The food is placed by a xorshift generator that restarts with every game, so a
    game is fully determined by the turns it is given.

    The audio thread runs the game: beginBlock and endBlock frame every block, and the step filter calls
    advanceSample for every sample. Turns come from the message thread through a two-slot queue, and the
    board goes back through a four-slot snapshot ring; neither side ever waits for the other. */
class QLSnakeGame
{
public:
    static constexpr int columns = 32;
    static constexpr int rows = 21;
    static constexpr int numCells = columns * rows;

    /** Directions of travel. */
    enum Direction : uint8_t
    {
        right = 0,
        down = 1,
        left = 2,
        up = 3
    };

    static constexpr int startLength = 4;
    /** Head of a new game: row 10, column 8; the body trails to the left. */
    static constexpr int startHead = 10 * columns + 8;
    /** Food of a new game: row 10, column 12. */
    static constexpr int startFood = 10 * columns + 12;
    static constexpr uint32_t startRandomState = 29451;
    static constexpr float lowestCutoff = 20.0f;
    static constexpr float highestCutoff = 20001.0f;
    /** Resonance added at the full pulse after eating. */
    static constexpr float pulseBoost = 2.2f;
    static constexpr float minResonance = 1.0f;
    static constexpr float maxResonance = 15.0f;

    /** The board as the view reads it. */
    struct Snapshot
    {
        /** The snake's cells from the head on (cell = row x 32 + column); zeros from length on. */
        std::array<uint16_t, numCells> cells {};
        uint16_t length = 0;
        uint16_t food = 0;
        bool paused = false;
        /** 1 for the first snapshot taken, then counting up. */
        uint64_t frame = 0;
    };

    /** What the audio path tells the game at the start of every block. */
    struct BlockInfo
    {
        /** The sequencer is in snake mode; nothing else is read when false. */
        bool snakeMode = false;
        /** Game generation the sequencer asks for; a new value starts a new game. */
        int resetGeneration = 0;
        bool paused = false;
        bool playing = false;
        /** Step position of the block's first sample (may be non-finite). */
        double stepPosition = 0.0;
        /** Samples per step; the game stands below 1 sample. */
        double stepLength = 0.0;
        /** Tempo in bpm, for the length of the eating pulse. */
        double bpm = 120.0;
    };

    QLSnakeGame() noexcept;

    //==============================================================================
    /** Row cutoffs for a rate (Hz) and the targets of the head cell. Never called beside the audio thread's
        use. [message thread] */
    void prepare (double sampleRate) noexcept;

    /** Starts a block: snapshot requests, mode, a new game when the generation changed, pause, and the tick
        clock (the first tick after the transport starts lands on the next step boundary). [audio thread] */
    void beginBlock (const BlockInfo& info) noexcept;

    /** Ends a block of numSamples samples in snake mode: moves the tick clock on and, when the board changed
        and the view shows it, hands a snapshot to the view. [audio thread] */
    void endBlock (int numSamples) noexcept;

    /** True when the game advances in this block (snake mode, transport playing, not paused, a valid
        step). [audio thread] */
    bool isRunning() const noexcept { return running; }

    /** One sample at offset t from the block start while running: one game tick when t has reached the
        next tick position, then the pulse decays. [audio thread] */
    void advanceSample (int t) noexcept;

    /** Cutoff in Hz of the head's row. [audio thread] */
    float getCutoffTarget() const noexcept { return cutoffTarget; }
    /** Resonance of the head's column plus the eating pulse, limited to 1..15. [audio thread] */
    float getBoostedResonanceTarget() const noexcept;

    //==============================================================================
    /** Queues a turn for the game of the given generation. Only a quarter turn from the last queued turn
        (or, with none queued for that generation, from the published direction) is taken; returns false for
        anything else and while both slots are full. [message thread] */
    bool pushCommand (int direction, int generation) noexcept;

    /** Copies the oldest snapshot waiting in the ring; false when none waits. [message thread] */
    bool readSnapshot (Snapshot& destination) noexcept;

    /** The view shows the board: snapshots are taken only then. [message thread] */
    void setBoardVisible (bool visible) noexcept { boardVisible.store (visible); }
    /** Asks for a snapshot at the next block even when the board has not changed. [message thread] */
    void requestSnapshot() noexcept { snapshotRequested.store (true); }
    /** Direction after the last tick, for the view. [any thread] */
    int getPublishedDirection() const noexcept { return publishedDirection.load(); }
    /** The last block ran in snake mode. [any thread] */
    bool isSnakeModeActive() const noexcept { return snakeModeActive.load(); }

    //==============================================================================
    // Game state, read by the audio thread (and by tests on it).

    int getLength() const noexcept { return length; }
    int getHeadCell() const noexcept { return body[(size_t) headIndex]; }
    /** Cell i of the snake counted from the head, i < length. */
    int getBodyCell (int i) const noexcept;
    int getFood() const noexcept { return food; }
    int getDirection() const noexcept { return direction; }
    bool isOccupied (int cell) const noexcept;
    float getPulse() const noexcept { return pulse; }
    float getPulseDecay() const noexcept { return pulseDecay; }
    float getResonanceTarget() const noexcept { return resonanceTarget; }
    /** Sample position of the next tick, counted from the current block's start. */
    double getNextTick() const noexcept { return nextTick; }
    double getTickLength() const noexcept { return tickLength; }
    int getAppliedGeneration() const noexcept { return appliedGeneration; }
    float getRowCutoff (int row) const noexcept;

    /** Resonance of a board column 0..31: 1 + column x 3.5 / 31. */
    static float resonanceForColumn (int column) noexcept;

    /** Places the snake along the given cells (head first) and the food, for tests of single moves. The
        cells must be distinct and the food free. [audio thread] */
    void setBoardForTesting (const int* cells, int numCellsInSnake, int foodCell, int newDirection) noexcept;

private:
    void startNewGame() noexcept;
    void discardCommands() noexcept;
    void tick() noexcept;
    void placeFood() noexcept;
    void targetCell (int cell) noexcept;

    static int cellOf (int row, int column) noexcept { return row * columns + column; }
    static bool isQuarterTurn (int from, int to) noexcept;

    // Game (audio thread).
    int length = startLength;
    uint16_t food = startFood;
    uint8_t direction = right;
    std::array<uint16_t, numCells> body {};
    std::bitset<numCells> occupied;
    int headIndex = 0;
    uint32_t randomState = startRandomState;
    int appliedGeneration = 0;

    // Turn queue: the message thread writes a slot, then advances commandsWritten.
    std::array<std::atomic<uint64_t>, 2> commandQueue;
    std::atomic<int> commandsWritten { 0 }, commandsRead { 0 };

    // Snapshot ring: the audio thread writes a slot, then advances snapshotsWritten.
    std::array<Snapshot, 4> snapshots;
    std::atomic<int> snapshotsWritten { 0 }, snapshotsRead { 0 };
    uint64_t frameCounter = 0;

    std::atomic<uint8_t> publishedDirection { right };
    std::atomic<bool> snakeModeActive { false }, boardVisible { false }, snapshotRequested { false };

    // Sound and clock (audio thread).
    std::array<float, rows> rowCutoff {};
    float cutoffTarget = lowestCutoff, resonanceTarget = minResonance;
    double sampleRate = 44100.0;
    double tickLength = 1.0, nextTick = 0.0, predictedStart = 0.0, blockStartStep = 0.0;
    float pulse = 0.0f, pulseDecay = 0.0f;
    bool snapshotDirty = true, lastPaused = false, running = false, wasActive = false;
};
