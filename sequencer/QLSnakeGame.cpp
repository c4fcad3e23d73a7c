/*
 * Runs a snake game on a wrapping grid and turns the head's cell into filter targets: the row sets
 * the cutoff, the column the resonance, and eating adds a decaying resonance pulse. For each
 * block, beginBlock aligns the next tick with the transport, advanceSample is called for the
 * samples in order, and endBlock moves the timing on and may publish a snapshot. Turns arrive
 * through pushCommand and boards leave through readSnapshot, each over a small ring whose two
 * counters are atomics. The generation number ties queued turns to the game they were meant for.
 */
#include "sequencer/QLSnakeGame.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double positionTolerance = 1.0e-7;
    constexpr double boundaryTolerance = 1.0e-9;
    /** A pulse lasts 0.375 beats: its decrement per sample is bpm / (rate x 22.5). */
    constexpr double pulseBeatsDivisor = 22.5;
} // namespace

//==============================================================================
QLSnakeGame::QLSnakeGame() noexcept
{
    for (auto& slot : commandQueue)
        slot.store (0);

    // The body must exist before prepare, which targets the head's cell. The two targets are
    // overwritten afterwards, so a new object starts from the lowest values.
    startNewGame();
    prepare (sampleRate);
    cutoffTarget = lowestCutoff;
    resonanceTarget = minResonance;
}

void QLSnakeGame::prepare (double newSampleRate) noexcept
{
    // The top row stays just below half the sample rate: at 22050 Hz the limit is about 11003 Hz,
    // unless highestCutoff is lower. Rows are spaced by equal ratios, from this value at row 0
    // down to lowestCutoff.
    const auto top = std::min (0.499f * (float) newSampleRate, highestCutoff);

    for (int r = 0; r < rows; ++r)
        rowCutoff[(size_t) r] = lowestCutoff * std::pow (top / lowestCutoff, 1.0f - float (r) / float (rows - 1));

    sampleRate = newSampleRate;
    // The table has just changed, so the head's cutoff is looked up again. Clearing wasActive
    // makes the next block align its tick afresh.
    targetCell (getHeadCell());
    wasActive = false;
}

//==============================================================================
void QLSnakeGame::startNewGame() noexcept
{
    occupied.reset();
    length = startLength;
    direction = right;
    food = (uint16_t) startFood;
    // Restoring the same random state makes the food sequence repeat in every game.
    randomState = startRandomState;
    headIndex = 0;

    for (int i = 0; i < startLength; ++i)
    {
        // The body is stored head first and trails to lower cell numbers, which fits the starting
        // direction.
        body[(size_t) i] = (uint16_t) (startHead - i);
        occupied.set ((size_t) (startHead - i));
    }

    targetCell (startHead);
    discardCommands();
}

void QLSnakeGame::discardCommands() noexcept
{
    // The queue holds at most two commands: everything written so far is dropped.
    commandsRead.store (commandsWritten.load());
}

void QLSnakeGame::targetCell (int cell) noexcept
{
    cutoffTarget = rowCutoff[(size_t) (cell / columns)];
    resonanceTarget = resonanceForColumn (cell % columns);
}

float QLSnakeGame::resonanceForColumn (int column) noexcept
{
    return 1.0f + float (column) * 3.5f / float (columns - 1);
}

bool QLSnakeGame::isQuarterTurn (int from, int to) noexcept
{
    // The added 4 handles negative differences: from 3 to 0 gives 1, a quarter turn, while from 0
    // to 2 gives 2, a reversal.
    const auto d = ((to - from) % 4 + 4) % 4;
    return d == 1 || d == 3;
}

//==============================================================================
void QLSnakeGame::beginBlock (const BlockInfo& info) noexcept
{
    if (snapshotRequested.exchange (false))
        snapshotDirty = true;

    snakeModeActive.store (info.snakeMode);

    if (! info.snakeMode)
    {
        wasActive = false;
        return;
    }

    // Only a changed generation clears the pulse as well; a restart inside tick leaves it ringing.
    const bool newGame = info.resetGeneration != appliedGeneration;

    if (newGame)
    {
        appliedGeneration = info.resetGeneration;
        startNewGame();
        pulse = 0.0f;
        snapshotDirty = true;
        publishedDirection.store (right);
    }
    else if (info.paused != lastPaused)
    {
        discardCommands();
        snapshotDirty = true;
    }

    const bool wasRunning = running;
    const auto c = info.stepPosition;
    const auto b = info.stepLength;
    // A step of at least one sample is required because advanceSample makes at most one tick per
    // sample.
    running = std::isfinite (c) && std::isfinite (b) && b >= 1.0 && info.playing && ! info.paused;

    if (! newGame && wasActive && wasRunning)
    {
        // The negated comparison also treats a position that is not a number as a jump.
        const bool jumped = ! (std::abs (c - predictedStart) < positionTolerance);

        if (running && ! jumped)
        {
            // The same transport flow, perhaps at a new tempo: the distance to the next tick scales.
            nextTick = nextTick * b / tickLength;
            tickLength = b;
        }
        else
        {
            tickLength = running ? b : 1.0;

            if (jumped)
                nextTick = running ? b * (std::ceil (c - boundaryTolerance) - c) : 0.0;
        }
    }
    else
    {
        tickLength = running ? b : 1.0;
        // On a fresh start a boundary waits one whole step: position 3.0 gives a distance of 1
        // step, not 0.
        nextTick = running ? b * (std::floor (c + boundaryTolerance) + 1.0 - c) : 0.0;
    }

    blockStartStep = c;
    lastPaused = info.paused;
    wasActive = true;

    const auto tempo = std::isfinite (info.bpm) ? std::max (info.bpm, 1.0) : 1.0;
    pulseDecay = (float) (tempo / (sampleRate * pulseBeatsDivisor));
}

void QLSnakeGame::endBlock (int numSamples) noexcept
{
    // nextTick counts from the start of the block, so the block's length is taken off to make it
    // relative to the next one.
    nextTick -= double (numSamples);
    predictedStart = blockStartStep + double (numSamples) / tickLength;

    if (! snapshotDirty || ! boardVisible.load())
        return;

    const auto written = snapshotsWritten.load();

    // A full ring skips this snapshot; the board stays dirty for the next chance.
    if (written - snapshotsRead.load() > 3)
        return;

    auto& s = snapshots[(size_t) (written & 3)];

    for (int i = 0; i < numCells; ++i)
        s.cells[(size_t) i] = i < length ? body[(size_t) ((headIndex + i) % numCells)] : uint16_t (0);

    s.length = (uint16_t) length;
    s.food = food;
    s.paused = lastPaused;
    s.frame = frameCounter + 1;

    // The count is raised only after the slot is filled, so a reader never finds a half-written
    // board.
    snapshotsWritten.store (written + 1);
    ++frameCounter;
    snapshotDirty = false;
}

//==============================================================================
void QLSnakeGame::advanceSample (int t) noexcept
{
    if (! running)
        return;

    if (double (t) + positionTolerance >= nextTick)
        tick();

    pulse = std::max (pulse - pulseDecay, 0.0f);
}

float QLSnakeGame::getBoostedResonanceTarget() const noexcept
{
    return std::clamp (pulse * pulseBoost + resonanceTarget, minResonance, maxResonance);
}

void QLSnakeGame::tick() noexcept
{
    // Turn: the first queued command of this game that is a quarter turn; reversals and repeats are used up.
    for (int taken = 0; taken < 2; ++taken)
    {
        // At most two commands are examined. Those from another generation are used up too,
        // without ending the search.
        const auto read = commandsRead.load();

        if (read == commandsWritten.load())
            break;

        const auto command = commandQueue[(size_t) (read & 1)].load();
        commandsRead.store (read + 1);

        const auto commandDirection = int (command & 0xff);

        if (int (uint32_t (command >> 32)) == appliedGeneration && isQuarterTurn (direction, commandDirection))
        {
            direction = (uint8_t) commandDirection;
            break;
        }
    }

    const auto head = (int) body[(size_t) headIndex];
    auto row = head / columns;
    auto column = head % columns;

    switch (direction)
    {
        case right: column = (column + 1) % columns; break;
        case down: row = (row + 1) % rows; break;
        case left: column = (column + columns - 1) % columns; break;
        default: row = (row + rows - 1) % rows; break;
    }

    const auto next = cellOf (row, column);
    // The tail leaves its cell in the same move, so the head may enter it without biting.
    const auto tailIndex = (headIndex + length - 1) % numCells;
    const bool intoTail = next == (int) body[(size_t) tailIndex];
    bool restarted = false;

    if (! occupied.test ((size_t) next) || intoTail)
    {
        const bool eats = next == (int) food && ! intoTail;

        // The tail's cell is freed before the head's is marked; in the other order, moving into
        // the tail would leave the head unmarked. When eating, the tail stays and the snake grows.
        if (! eats)
            occupied.reset (body[(size_t) tailIndex]);

        headIndex = (headIndex + numCells - 1) % numCells;
        body[(size_t) headIndex] = (uint16_t) next;
        occupied.set ((size_t) next);

        if (eats)
        {
            ++length;

            // A full board has no free cell, and placeFood would divide by zero.
            if (length == numCells)
            {
                startNewGame();
                restarted = true;
            }
            else
            {
                placeFood();
                pulse = 1.0f;
            }
        }
    }
    else
    {
        // Bitten: a new game on the same generation; the pulse rings on.
        startNewGame();
        restarted = true;
    }

    // startNewGame has already targeted the starting head, so next applies only when the game goes
    // on.
    if (! restarted)
        targetCell (next);

    publishedDirection.store (direction);
    snapshotDirty = true;
    // Adding the length instead of assigning it keeps the fraction of a sample, so ticks do not
    // drift.
    nextTick += tickLength;
}

void QLSnakeGame::placeFood() noexcept
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;

    // Picks the k-th free cell in ascending order. It relies on length matching the number of
    // occupied cells, so that k stays within the free ones.
    auto k = int (randomState % uint32_t (numCells - length));

    for (int cell = 0; cell < numCells; ++cell)
    {
        if (occupied.test ((size_t) cell))
            continue;

        if (k-- == 0)
        {
            food = (uint16_t) cell;
            return;
        }
    }
}

//==============================================================================
bool QLSnakeGame::pushCommand (int newDirection, int generation) noexcept
{
    if (newDirection < right || newDirection > up)
        return false;

    const auto written = commandsWritten.load();
    const auto pending = written - commandsRead.load();

    if (pending >= 2)
        return false;

    // A turn is judged against the direction the snake will have by then. Heading right with down
    // already queued, left is accepted, though it would be a reversal of the current direction.
    int reference = publishedDirection.load();

    if (pending > 0)
    {
        const auto last = commandQueue[(size_t) ((written - 1) & 1)].load();

        if (int (uint32_t (last >> 32)) == generation)
            reference = int (last & 0xff);
    }

    if (! isQuarterTurn (reference, newDirection))
        return false;

    commandQueue[(size_t) (written & 1)].store ((uint64_t (uint32_t (generation)) << 32) | uint64_t (newDirection));
    // Raised after the slot is written, so tick cannot read a command before it is there.
    commandsWritten.store (written + 1);
    return true;
}

bool QLSnakeGame::readSnapshot (Snapshot& destination) noexcept
{
    const auto read = snapshotsRead.load();

    if (read == snapshotsWritten.load())
        return false;

    // The copy is made before the slot is released to endBlock. Each call hands over the oldest
    // unread board.
    destination = snapshots[(size_t) (read & 3)];
    snapshotsRead.store (read + 1);
    return true;
}

//==============================================================================
int QLSnakeGame::getBodyCell (int i) const noexcept
{
    // An index past the end yields the tail, and a negative one the head.
    return body[(size_t) ((headIndex + std::clamp (i, 0, length - 1)) % numCells)];
}

bool QLSnakeGame::isOccupied (int cell) const noexcept
{
    return cell >= 0 && cell < numCells && occupied.test ((size_t) cell);
}

float QLSnakeGame::getRowCutoff (int row) const noexcept
{
    return rowCutoff[(size_t) std::clamp (row, 0, rows - 1)];
}

void QLSnakeGame::setBoardForTesting (const int* cells, int numCellsInSnake, int foodCell, int newDirection) noexcept
{
    occupied.reset();
    headIndex = 0;
    // One cell is always left free, so the snake can still eat. The targets and queued commands
    // are not touched.
    length = std::clamp (numCellsInSnake, 1, numCells - 1);

    for (int i = 0; i < length; ++i)
    {
        body[(size_t) i] = (uint16_t) cells[i];
        occupied.set ((size_t) cells[i]);
    }

    food = (uint16_t) foodCell;
    direction = (uint8_t) (newDirection & 3);
    publishedDirection.store (direction);
}
