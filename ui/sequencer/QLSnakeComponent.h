#pragma once

#include "sequencer/QLSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The snake-mode game board: draws the newest board snapshot the sequencer's snake engine publishes
    and steers the game with the arrow keys, W/A/S/D and swipes. The game itself runs on the audio
    thread; the board only copies snapshots and offers turns, both through lock-free rings. The
    sequencer panel calls refreshFromEngine on its timer. [message thread] */
class QLSnakeComponent : public juce::Component
{
public:
    static constexpr int columns = QLSnakeGame::columns;
    static constexpr int rows = QLSnakeGame::rows;
    static constexpr int numCells = QLSnakeGame::numCells;

    /** The board of the sequencer's snake engine; the sequencer must outlive it. */
    explicit QLSnakeComponent (QLSequencer& sequencer);
    /** Tells the engine that nobody looks at the board any more. */
    ~QLSnakeComponent() override;

    /** Follows the showing state into the engine's board-visible flag (asking for a fresh snapshot when
        the board appears), and while showing copies the newest snapshot and repaints when one came. */
    void refreshFromEngine();

    /** Drains up to the ring's four waiting snapshots into destination, so that only the newest remains;
        true when at least one was copied. */
    static bool pullBoardSnapshots (QLSequencer& engine, QLSequencer::SnakeSnapshot& destination);

    /** Offers a turn (0 right, 1 down, 2 left, 3 up) to the running, unpaused game; the engine takes only
        a quarter turn from the last queued or current direction while its two-slot queue has room. */
    void queueDirection (uint8_t direction);

    /** The snapshot drawn now: the start position until the first one arrives. */
    const QLSequencer::SnakeSnapshot& getSnapshot() const noexcept { return snapshot; }

    /** Side of one cell in pixels for the current size, 0 when the board is too small. */
    float getCellSize() const noexcept;

    /** Swipe distance in pixels that turns the snake: 0.6 cells, within 12..24. */
    float getSwipeThreshold() const noexcept;

    /** Centre of a cell (row x 32 + column) in local coordinates. */
    juce::Point<float> getCellCentre (int cell) const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void focusLost (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void resetSwipe() noexcept;
    bool canSteer() const noexcept;

    QLSequencer& sequencer;
    QLSequencer::SnakeSnapshot snapshot;
    int swipeSource = -1;
    bool swipeDone = false;
    bool lastShowing = false;
    juce::Point<float> swipeStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSnakeComponent)
};
