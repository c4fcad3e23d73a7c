/*
 * Shows a range of steps as a pill with a handle at each end, and turns presses and drags into new
 * ranges. The press picks a zone and keeps it as the drag mode; later drags convert the pointer to
 * a step and send changed ranges through storeRange, which notifies the owner. Both ends of the
 * range are inclusive step numbers. An undo transaction opens with the press, and endGesture
 * closes it on release, on hiding or on destruction.
 */
#include "ui/sequencer/QLRangeBar.h"

#include "core/QLManager.h"
#include "core/QLUndoHistory.h"

#include <cmath>

namespace
{
    constexpr juce::uint32 pillColour = 0xFF3E3E4A;
    constexpr juce::uint32 handleColour = 0xFFFDF9BC;
    constexpr int flashMs = 100;
} // namespace

QLRangeBar::QLRangeBar (QLManager& m, juce::Range<juce::uint8> initialRange, bool isHorizontal)
    : manager (m)
    , rangeStart (initialRange.getStart())
    , rangeEnd (initialRange.getEnd())
    , horizontal (isHorizontal)
{
}

QLRangeBar::~QLRangeBar()
{
    // Closes a transaction left open by an unfinished drag, so the manager must still exist here.
    endGesture();
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void QLRangeBar::setNumSteps (juce::uint8 n)
{
    if (n == numSteps)
        return;

    numSteps = n;
    // The step width depends on the count, and no size change would trigger its update. The range
    // is not clamped here; setRange clamps to the count in force, so the count has to be set
    // first.
    resized();
    repaint();
}

// Mirrors a range from outside without calling onRangeChanged, so it cannot echo back to the
// owner. With 8 steps, (5, 20) becomes 5..7 and (6, 2) becomes 6..6.
void QLRangeBar::setRange (juce::uint8 start, juce::uint8 end)
{
    const auto last = (juce::uint8) juce::jmax (0, (int) numSteps - 1);
    start = juce::jmin (start, last);
    end = juce::jmin (end, last);

    if (start == rangeStart && end == rangeEnd)
        return;

    rangeStart = start;
    rangeEnd = juce::jmax (start, end);
    repaint();
}

void QLRangeBar::resized()
{
    const auto w = (float) getWidth();
    // Handles are 1/32 of the width whatever the step count: a bar 320 wide has handles of 10 and,
    // with 16 steps, steps of 20.
    handleWidth = w * 0.03125f;
    stepWidth = numSteps > 0 ? w / (float) numSteps : 0.0f;
}

bool QLRangeBar::isOnBar (float x) const noexcept
{
    return x >= 0.0f && x < (float) getWidth();
}

juce::uint8 QLRangeBar::stepAt (float x) const noexcept
{
    if (! (stepWidth > 0.0f) || ! std::isfinite (x) || numSteps == 0)
        return 0;

    // Clamped as a float: a press left of the bar or on its right edge must not wrap or reach n.
    const auto step = juce::jlimit (0.0f, (float) (numSteps - 1), std::floor (x / stepWidth));
    return (juce::uint8) step;
}

int QLRangeBar::zoneAt (float x) const noexcept
{
    if (! isOnBar (x))
        return none;

    const auto k = stepAt (x);

    // On a bar 320 wide with 16 steps, range 4..7 spans 80 to 160: the start handle lies below 90,
    // the end handle above 150. The start is tested first, so it wins where the handles of a
    // one-step range overlap, which happens above 16 steps.
    if (k == rangeStart && x < (float) rangeStart * stepWidth + handleWidth)
        return startHandle;
    if (k == rangeEnd && x > (float) (rangeEnd + 1) * stepWidth - handleWidth)
        return endHandle;
    if (k < rangeStart || k > rangeEnd)
        return outside;
    return move;
}

void QLRangeBar::storeRange (juce::uint8 start, juce::uint8 end)
{
    // The fields are set before the callback, so the owner can read the new range, and a setRange
    // with the same values returns at once.
    rangeStart = start;
    rangeEnd = end;
    repaint();

    if (onRangeChanged)
        onRangeChanged (juce::Range<juce::uint8> (rangeStart, rangeEnd));
}

void QLRangeBar::endGesture()
{
    // Commits only a transaction opened by a press, so repeated calls are harmless. The flag is
    // cleared first to keep a nested call from committing twice.
    if (gestureActive)
    {
        gestureActive = false;
        manager.getUndoHistory().commitTransaction();
    }
    dragMode = none;
}

void QLRangeBar::mouseMove (const juce::MouseEvent& e)
{
    switch (zoneAt (e.position.x))
    {
        case startHandle: setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor); break;
        case endHandle: setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor); break;
        case move: setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        default: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void QLRangeBar::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void QLRangeBar::mouseDown (const juce::MouseEvent& e)
{
    // Right clicks belong to the editor's menu.
    if (e.mods.isRightButtonDown())
        return;

    // Opened before the range can change, so that a press outside the range is part of the same
    // undo step as the drag that follows.
    manager.getUndoHistory().beginTransaction();
    gestureActive = true;

    const auto x = e.position.x;
    dragMode = zoneAt (x);
    lastDragStep = stepAt (x);

    if (dragMode != outside)
        return;

    // A press outside pulls the nearer end to the pressed step and goes on as a drag of that
    // handle. With range 4..7, pressing step 2 gives 2..7.
    const auto k = lastDragStep;
    if (k < rangeStart)
    {
        storeRange (k, rangeEnd);
        dragMode = startHandle;
    }
    else if (k > rangeEnd)
    {
        storeRange (rangeStart, k);
        dragMode = endHandle;
    }
}

void QLRangeBar::mouseDrag (const juce::MouseEvent& e)
{
    const auto x = e.position.x;
    // Beyond the ends of the bar the range and the last step stay as they were.
    if (dragMode == none || ! isOnBar (x))
        return;

    const auto k = stepAt (x);

    if (dragMode == startHandle)
    {
        if (k != rangeStart && k <= rangeEnd)
        {
            // Handle drags keep at least two steps.
            const auto newStart = juce::jmin ((int) k, (int) rangeEnd - 1);
            if (newStart >= 0 && newStart != (int) rangeStart)
                storeRange ((juce::uint8) newStart, rangeEnd);
        }
    }
    else if (dragMode == endHandle)
    {
        if (k != rangeEnd && k >= rangeStart)
        {
            const auto newEnd = (juce::uint8) (k >= rangeStart + 1 ? k : rangeStart + 1);
            if (newEnd != rangeEnd)
                storeRange (rangeStart, newEnd);
        }
    }
    else if (dragMode == move)
    {
        // The range moves by the whole steps covered since the last handled event, not from the
        // place of the press.
        if (k != lastDragStep)
        {
            const auto d = (int) k - (int) lastDragStep;
            const auto n = (int) numSteps;
            int start = rangeStart, end = rangeEnd;

            if (start + d < 0)
            {
                // The length is kept at the left edge: 2..5 moved by -3 becomes 0..3. The end is
                // computed first because it needs the old start.
                end = end - start;
                start = 0;
            }
            else if (end + d >= n)
            {
                end = juce::jmax (start, n - 1);
            }
            else
            {
                start += d;
                end += d;
            }

            start = juce::jlimit (0, juce::jmax (0, n - 1), start);
            end = juce::jlimit (start, juce::jmax (start, n - 1), end);

            if (start != rangeStart || end != rangeEnd)
                storeRange ((juce::uint8) start, (juce::uint8) end);
        }
        // Updated even when the edge cut the move short, so turning back moves the range at once.
        lastDragStep = k;
    }
}

void QLRangeBar::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

void QLRangeBar::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& history = manager.getUndoHistory();
    history.beginTransaction();

    const auto last = (juce::uint8) juce::jmax (0, (int) numSteps - 1);
    if (rangeStart != 0 || rangeEnd != last)
        storeRange (0, last);

    history.commitTransaction();
    // The press before it opened the same transaction; the reset completes the gesture.
    gestureActive = false;
    dragMode = none;

    // fadeIn does nothing to a component that is already visible and opaque, so the bar is made
    // transparent first to get a flash.
    setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (this, flashMs);
}

void QLRangeBar::visibilityChanged()
{
    // A bar hidden during a drag may get no release, so the transaction is closed here.
    if (! isVisible())
        endGesture();
}

void QLRangeBar::paint (juce::Graphics& g)
{
    if (numSteps == 0)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto n = (float) numSteps;
    const auto inset = h * trackInsetPercent / 100.0f;
    const auto pillHeight = juce::jmax (h - 2.0f * inset, 0.0f);
    // Positions are computed from the full width: with 320 pixels and 16 steps, range 4..7 starts
    // at 80 and is 80 wide. The end step is included, hence the + 1.
    const auto x = w * (float) rangeStart / n;
    const auto width = juce::jmax (w * (float) (rangeEnd + 1) / n - x, 0.0f);
    const auto corner = pillHeight / 2.0f;
    const juce::Rectangle<float> pill (x, inset, width, pillHeight);

    juce::Path clip;
    clip.addRoundedRectangle (pill, corner);
    g.saveState();
    g.reduceClipRegion (clip);

    g.setColour (juce::Colour (pillColour));
    g.fillRoundedRectangle (pill, corner);

    // The clip turns the handles into caps at the ends of the pill.
    g.setColour (juce::Colour (handleColour));
    g.fillRoundedRectangle ({ x, inset, handleWidth, pillHeight }, corner);
    g.fillRoundedRectangle ({ x + width - handleWidth, inset, handleWidth, pillHeight }, corner);
    g.restoreState();
}
