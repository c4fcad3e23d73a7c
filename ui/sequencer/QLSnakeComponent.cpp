/*
 * Draws the board from its own copy of the engine's snapshot and turns swipes and keys into turn
 * commands. Timer calls, visibility changes and parent changes all meet in refreshFromEngine,
 * which reports the showing state, drains waiting snapshots and repaints only if one was copied.
 * Input runs the other way: a press arms a swipe, a drag past the threshold spends it, and swipes
 * and keys both end in queueDirection, which drops turns while the game is paused or inactive. The
 * swipe belongs to one pointer until its release, a pause or a change of size, focus or showing
 * state.
 */
#include "ui/sequencer/QLSnakeComponent.h"

namespace
{
    constexpr int ringSlots = 4;
    constexpr float boardCorner = 6.0f;
    constexpr float dotDiameter = 2.1f;
    constexpr float segmentSide = 0.72f;
    constexpr float segmentCorner = 0.12f;
    constexpr float foodDotDiameter = 0.24f;
    constexpr float foodDotDistance = 0.24f;

    const juce::Colour boardColour { 0xff373743u };
    const juce::Colour dotColour { 0x80b7c0ceu };
    const juce::Colour headColour { 0xfffffef1u };
    const juce::Colour bodyColour { 0xfffef8b8u };
    const juce::Colour foodColour { 0xffff9494u };

    /** Body segment n of a snake of the given length: opaque near the head, fading towards the tail. */
    juce::Colour segmentColour (int n, int length)
    {
        // With n from 0 to length - 1, u stays between 0.38 and 0.94. For length 4, segment 1
        // gives 0.75 * 0.56 + 0.38 = 0.80, alpha 204, and the last segment gives 0.52, alpha 133.
        const auto u = (1.0f - (float) n / (float) length) * 0.56f + 0.38f;
        const auto alpha = u <= 0.0f ? 0 : (u >= 1.0f ? 255 : juce::roundToInt (u * 255.0f));
        return bodyColour.withAlpha ((juce::uint8) alpha);
    }
} // namespace

QLSnakeComponent::QLSnakeComponent (QLSequencer& s)
    : sequencer (s)
{
    // The start position of every game, shown until the engine sends a board.
    snapshot.length = (uint16_t) QLSnakeGame::startLength;
    // Index 0 is the head; each later segment takes the next lower cell number. Painting relies on
    // this head-first order.
    for (int i = 0; i < QLSnakeGame::startLength; ++i)
        snapshot.cells[(size_t) i] = (uint16_t) (QLSnakeGame::startHead - i);
    snapshot.food = (uint16_t) QLSnakeGame::startFood;

    setComponentID ("snakeBoard");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

QLSnakeComponent::~QLSnakeComponent()
{
    sequencer.setSnakeBoardVisible (false);
}

void QLSnakeComponent::refreshFromEngine()
{
    const auto showing = isShowing();

    // Only a change is reported, so the several callbacks that lead here do not repeat the flag or
    // the request.
    if (showing != lastShowing)
    {
        lastShowing = showing;
        sequencer.setSnakeBoardVisible (showing);

        // A board that appears needs the current position even when the game stands still.
        if (showing)
            sequencer.requestSnakeSnapshot();

        // A board hidden during a press may never get the release. A source left set would make
        // mouseDown refuse every later press.
        resetSwipe();
    }

    if (! showing)
        return;

    const auto copied = pullBoardSnapshots (sequencer, snapshot);

    // A drag held through a pause must not turn the snake on resuming; a new press is needed.
    if (sequencer.isSnakePaused())
        resetSwipe();

    if (copied)
        repaint();
}

bool QLSnakeComponent::pullBoardSnapshots (QLSequencer& engine, QLSequencer::SnakeSnapshot& destination)
{
    bool copied = false;

    // Each successful read overwrites the previous one, so the last is the newest. The fixed bound
    // keeps the loop finite even if the audio thread publishes while it runs.
    for (int i = 0; i < ringSlots; ++i)
    {
        if (! engine.readSnakeSnapshot (destination))
            break;

        copied = true;
    }

    return copied;
}

bool QLSnakeComponent::canSteer() const noexcept
{
    return ! sequencer.isSnakePaused() && sequencer.getSnakeState().isSnakeModeActive();
}

void QLSnakeComponent::queueDirection (uint8_t direction)
{
    if (canSteer())
        sequencer.pushSnakeCommand (direction);
}

float QLSnakeComponent::getCellSize() const noexcept
{
    // Cells are square, so the tighter direction decides after 20 pixels of width and 12 of height
    // are set aside. A width of 340 allows (340 - 20) / 32 = 10 pixels per cell. Smaller
    // components would give a negative size, hence the clamp to 0.
    const auto c =
        juce::jmin (((float) getWidth() - 20.0f) / (float) columns, ((float) getHeight() - 12.0f) / (float) rows);
    return juce::jmax (c, 0.0f);
}

float QLSnakeComponent::getSwipeThreshold() const noexcept
{
    // Cells of 30 pixels need an 18 pixel swipe; cells of 10 would need 6, raised to 12, and cells
    // of 50 would need 30, cut to 24.
    return juce::jlimit (12.0f, 24.0f, 0.6f * getCellSize());
}

juce::Point<float> QLSnakeComponent::getCellCentre (int cell) const noexcept
{
    const auto c = getCellSize();
    // Space left over is split evenly on both sides. Cell 33 is row 1, column 1, so its centre
    // lies 1.5 cells right of and below the origin.
    const auto originX = ((float) getWidth() - (float) columns * c) / 2.0f;
    const auto originY = ((float) getHeight() - (float) rows * c) / 2.0f;
    return { originX + ((float) (cell % columns) + 0.5f) * c, originY + ((float) (cell / columns) + 0.5f) * c };
}

void QLSnakeComponent::paint (juce::Graphics& g)
{
    g.setColour (boardColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), boardCorner);

    const auto c = getCellSize();

    if (c <= 0.0f)
        return;

    const int food = snapshot.food;

    g.setColour (dotColour);
    for (int cell = 0; cell < numCells; ++cell)
    {
        // The food marker takes the place of the grid dot here.
        if (cell == food)
            continue;

        const auto centre = getCellCentre (cell);
        g.fillEllipse (centre.x - dotDiameter / 2.0f, centre.y - dotDiameter / 2.0f, dotDiameter, dotDiameter);
    }

    // Tail first, so that the head lies on top; cells beyond the board are not drawn.
    const auto length = juce::jmin ((int) snapshot.length, numCells);
    const auto side = segmentSide * c;

    for (int n = length - 1; n >= 0; --n)
    {
        const int cell = snapshot.cells[(size_t) n];

        if (cell >= numCells)
            continue;

        const auto centre = getCellCentre (cell);
        g.setColour (n == 0 ? headColour : segmentColour (n, length));
        g.fillRoundedRectangle (centre.x - side / 2.0f, centre.y - side / 2.0f, side, side, segmentCorner * c);
    }

    if (food >= numCells)
        return;

    const auto centre = getCellCentre (food);
    const auto d = foodDotDiameter * c;
    const auto r = foodDotDistance * c;
    // Four dots form a diamond reaching 0.24 + 0.12 = 0.36 cells from the centre, so the food is
    // as wide as a body segment.
    const juce::Point<float> offsets[] = { { 0.0f, -r }, { r, 0.0f }, { 0.0f, r }, { -r, 0.0f } };

    g.setColour (foodColour);
    for (auto offset : offsets)
        g.fillEllipse (centre.x + offset.x - d / 2.0f, centre.y + offset.y - d / 2.0f, d, d);
}

void QLSnakeComponent::resized()
{
    // The start point and the threshold belong to the old size, so a swipe in progress is dropped.
    resetSwipe();
}

void QLSnakeComponent::visibilityChanged()
{
    refreshFromEngine();
}

void QLSnakeComponent::parentHierarchyChanged()
{
    refreshFromEngine();
}

void QLSnakeComponent::focusLost (FocusChangeType)
{
    resetSwipe();
}

void QLSnakeComponent::resetSwipe() noexcept
{
    swipeSource = -1;
    swipeDone = false;
}

void QLSnakeComponent::mouseDown (const juce::MouseEvent& e)
{
    // The first pointer keeps the swipe; further touches are ignored until it ends.
    if (swipeSource >= 0 || sequencer.isSnakePaused() || ! e.mods.isLeftButtonDown())
        return;

    swipeSource = e.source.getIndex();
    swipeStart = e.position;
    swipeDone = false;
}

void QLSnakeComponent::mouseDrag (const juce::MouseEvent& e)
{
    // After a reset the source is -1, which matches no pointer, so the rest of that drag does
    // nothing.
    if (e.source.getIndex() != swipeSource || swipeDone || sequencer.isSnakePaused())
        return;

    const auto offset = e.position - swipeStart;
    const auto dx = std::abs (offset.x);
    const auto dy = std::abs (offset.y);

    // The longer axis alone is measured. With a threshold of 18, an offset of (-20, 7) passes and
    // turns left.
    if (juce::jmax (dx, dy) < getSwipeThreshold())
        return;

    // Set before the turn is offered, so even a refused turn uses up the swipe and one press gives
    // at most one turn.
    swipeDone = true;

    // A diagonal of equal sides counts as vertical.
    if (dx > dy)
        queueDirection (offset.x > 0.0f ? QLSnakeGame::right : QLSnakeGame::left);
    else
        queueDirection (offset.y > 0.0f ? QLSnakeGame::down : QLSnakeGame::up);
}

void QLSnakeComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() == swipeSource)
        resetSwipe();
}

bool QLSnakeComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Key combinations are left to other handlers. Shifted letters are refused too, while
    // lower-casing below still accepts capitals typed with Caps Lock.
    if (! hasKeyboardFocus (false) || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()
        || mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();
    const auto character = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    int direction = -1;

    if (code == juce::KeyPress::leftKey || character == 'a')
        direction = QLSnakeGame::left;
    else if (code == juce::KeyPress::rightKey || character == 'd')
        direction = QLSnakeGame::right;
    else if (code == juce::KeyPress::upKey || character == 'w')
        direction = QLSnakeGame::up;
    else if (code == juce::KeyPress::downKey || character == 's')
        direction = QLSnakeGame::down;

    if (direction < 0)
        return false;

    // Consumed even when the game refuses the turn, so the key reaches no other handler.
    queueDirection ((uint8_t) direction);
    return true;
}
