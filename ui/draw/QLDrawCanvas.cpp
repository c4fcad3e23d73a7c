/*
 * Draws one curve of points and bendable segments and turns mouse and key input into changes to
 * it. Point x runs 0..1 over the span of shape.length steps, while the plot shows visibleSteps of
 * them, so drawing and hit tests go through toScreen() and mouse input comes back through
 * toShapeCoordinates(). An edit runs in a fixed order: beginGesture(), extendToVisibleLoop(), the
 * change to the working shape, commit(), then endDrag(), which for a mouse drag waits until
 * release. While that gesture is open, setShape() ignores the owner, so a periodic refresh can't
 * overwrite the drag.
 */
#include "ui/draw/QLDrawCanvas.h"

#include "ui/draw/QLDrawShapeSampler.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Smallest x distance between neighbouring points, in steps. Users divide it by shape.length
    // to get span units: with 16 steps it is 0.001 / 16 = 0.0000625.
    constexpr float minGapInSteps = 0.001f;
    // Straight lines that approximate each visible segment when the curve is painted.
    constexpr int piecesPerSegment = 24;
    constexpr const char* canvasTooltip =
        "Click to add a point; drag points or diamond curve handles. Double-click or Shift/Alt-click an interior "
        "point to remove it. Double-click a diamond to straighten its segment. Up to 32 points.";

    /** The lane colour at an opacity, its alpha byte scaled by a factor, rounded and capped. */
    juce::Colour withAlphaByte (juce::Colour colour, int alpha, float factor = 1.0f)
    {
        // For example, alpha 255 with factor 0.09 gives 22.95, which rounds to 23. The clamp keeps
        // the value inside a byte before the cast.
        return colour.withAlpha ((juce::uint8) std::clamp (juce::roundToInt ((float) alpha * factor), 0, 255));
    }

    // Sets up a new sampler on each call, so code that reads many values of one shape fetches it
    // once before its loop.
    QLDraw::ShapeSampler samplerFor (const QLDraw::Shape& shape)
    {
        QLDraw::ShapeSampler sampler;
        sampler.setShape (shape);
        return sampler;
    }
} // namespace

QLDrawCanvas::QLDrawCanvas (juce::Colour colour)
    : laneColour (colour)
{
    // An opaque component must cover its whole area itself, which paint() does by filling the
    // background first.
    setOpaque (true);
    // Without this the canvas would not take the focus on a press, and keyPressed() would get no
    // keys.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setTooltip (canvasTooltip);
}

QLDrawCanvas::~QLDrawCanvas() = default;

//==============================================================================
void QLDrawCanvas::setShape (bool newSnapX, bool newSnapY, int newGridX, int newGridY, const QLDraw::Shape& newShape)
{
    // The working copy belongs to the gesture until endDrag(); the owner's state is taken up by a
    // later call.
    if (dragging)
        return;

    auto copy = newShape;
    copy.sanitise();

    // Compared before the members are overwritten, because the result decides whether a repaint is
    // needed.
    bool changed = copy.numPoints != shape.numPoints || copy.length != shape.length || newSnapX != snapX
                   || newSnapY != snapY || newGridX != gridX || newGridY != gridY;

    for (int i = 0; i < copy.numPoints && ! changed; ++i)
        changed = copy.points[(size_t) i] != shape.points[(size_t) i];

    shape = copy;
    snapX = newSnapX;
    snapY = newSnapY;
    gridX = std::clamp (newGridX, 1, 64);
    gridY = std::clamp (newGridY, 1, 64);

    // The new shape may have fewer points, or have the selected one beyond the visible loop; the
    // selection then moves to the last point or to point 0.
    selectedPoint = std::min (shape.numPoints - 1, selectedPoint);

    if (! isPointVisible (selectedPoint))
        selectedPoint = 0;

    if (changed)
        repaint();
}

void QLDrawCanvas::setVisibleSteps (int steps)
{
    steps = std::clamp (steps, QLDraw::Shape::minLength, QLDraw::Shape::maxLength);

    if (steps == visibleSteps)
        return;

    // Mouse positions are converted with the visible fraction, so a drag can't carry on across a
    // change of it. It ends while the old step count still applies.
    endDrag();
    visibleSteps = steps;

    if (! isPointVisible (selectedPoint))
        selectedPoint = 0;

    repaint();
}

void QLDrawCanvas::setHighlightRange (float start, float end)
{
    // Repeated calls with the same range cost no repaint, which matters to an owner that polls.
    if (start == highlightStart && end == highlightEnd)
        return;

    highlightStart = start;
    highlightEnd = end;
    repaint();
}

void QLDrawCanvas::setPlayPosition (float position)
{
    if (position == playPosition)
        return;

    playPosition = position;
    repaint();
}

void QLDrawCanvas::endDrag()
{
    if (! dragging)
        return;

    // The state is cleared before the callback, so a nested endDrag() returns at once and
    // onDragEnd fires once per gesture.
    dragging = false;
    dragPoint = dragHandle = -1;

    if (onDragEnd != nullptr)
        onDragEnd();
}

//==============================================================================
float QLDrawCanvas::getVisibleFraction() const noexcept
{
    // Above 1 when the loop is longer than the span: 32 visible steps over a length of 16 give 2.
    // With 16 visible steps over a length of 32 it is 0.5, and the later half of the span is out
    // of view.
    return (float) visibleSteps / (float) std::max (1, shape.length);
}

float QLDrawCanvas::plotWidth() const noexcept
{
    return (float) std::max (0, getWidth() - 2 * plotInset);
}

float QLDrawCanvas::plotHeight() const noexcept
{
    // At least 1, since toShapeCoordinates() divides by it; the width may be 0 and is guarded
    // there instead.
    return (float) std::max (1, getHeight() - 2 * plotInset);
}

// Dividing by the visible fraction stretches the visible part over the whole plot: at a fraction
// of 0.5, x = 0.5 lands on the right edge. Y is flipped, so value 1 is at the top.
juce::Point<float> QLDrawCanvas::toScreen (float spanX, float value) const noexcept
{
    const auto plotH = plotHeight();
    return { (float) plotInset + spanX * plotWidth() / getVisibleFraction(),
             (float) plotInset + plotH - value * plotH };
}

juce::Point<float> QLDrawCanvas::getPointPosition (int index) const noexcept
{
    // Clamped to the array and not to numPoints, so an index past the used points reads an unused
    // slot.
    const auto& p = shape.points[(size_t) std::clamp (index, 0, QLDraw::Shape::maxPoints - 1)];
    return toScreen (p.x, p.y);
}

// The handle sits midway along the visible part of its segment. A segment from 0.25 to 1.0 at a
// visible fraction of 0.5 is cut at 0.5, so its handle is at 0.375 and stays within reach.
float QLDrawCanvas::spanPositionOfHandle (int segment) const noexcept
{
    const auto a = shape.points[(size_t) segment].x;
    const auto b = std::min (getVisibleFraction(), shape.points[(size_t) segment + 1].x);
    return std::clamp ((a + b) * 0.5f, 0.0f, 1.0f);
}

juce::Point<float> QLDrawCanvas::getHandlePosition (int segment) const noexcept
{
    // Needs a shape of at least two points, or the upper limit of the clamp would fall below the
    // lower one.
    segment = std::clamp (segment, 0, shape.numPoints - 2);
    const auto t = spanPositionOfHandle (segment);
    return toScreen (t, samplerFor (shape).valueAt (t));
}

bool QLDrawCanvas::isPointVisible (int index) const noexcept
{
    return index >= 0 && index < shape.numPoints && shape.points[(size_t) index].x <= getVisibleFraction();
}

bool QLDrawCanvas::isSegmentVisible (int segment) const noexcept
{
    // Strictly less, unlike the test for points: a segment starting right on the edge has no
    // visible width, while a point there is still shown.
    return segment >= 0 && segment < shape.numPoints - 1 && shape.points[(size_t) segment].x < getVisibleFraction();
}

// Inverse of toScreen() for the mouse, clamped to the plot and snapped. With gridX 16 and a
// visible fraction of 0.5, a mouse 0.30 across snaps to 5/16 = 0.3125 and returns x = 0.15625.
juce::Point<float> QLDrawCanvas::toShapeCoordinates (juce::Point<float> mouse) const noexcept
{
    const auto plotH = plotHeight();
    auto nx = std::clamp ((mouse.x - (float) plotInset) / std::max (1.0f, plotWidth()), 0.0f, 1.0f);
    auto ny = std::clamp (((float) plotInset + plotH - mouse.y) / plotH, 0.0f, 1.0f);

    // X snaps to the grid of the visible loop, not of the shape's span.
    if (snapX)
        nx = std::round (nx * (float) gridX) / (float) gridX;

    if (snapY)
        ny = std::round (ny * (float) gridY) / (float) gridY;

    return { nx * getVisibleFraction(), ny };
}

// Returns the lowest index among visible points within the hit radius, or -1. Points out of view
// are skipped, as their screen positions lie outside the plot.
int QLDrawCanvas::hitPoint (juce::Point<float> mouse) const noexcept
{
    for (int i = 0; i < shape.numPoints; ++i)
        if (isPointVisible (i) && getPointPosition (i).getDistanceFrom (mouse) <= hitRadius)
            return i;

    return -1;
}

int QLDrawCanvas::hitHandle (juce::Point<float> mouse) const noexcept
{
    const auto sampler = samplerFor (shape);

    for (int k = 0; k < shape.numPoints - 1; ++k)
    {
        if (! isSegmentVisible (k))
            continue;

        // The same position paintContent() uses for the diamond, so the hit area follows what is
        // drawn.
        const auto t = spanPositionOfHandle (k);

        if (toScreen (t, sampler.valueAt (t)).getDistanceFrom (mouse) <= hitRadius)
            return k;
    }

    return -1;
}

//==============================================================================
void QLDrawCanvas::beginGesture()
{
    // Closing an earlier gesture first keeps the start and end callbacks paired. The flag is set
    // before onDragStart, so a setShape() from inside that callback is already ignored.
    endDrag();
    dragging = true;

    if (onDragStart != nullptr)
        onDragStart();
}

void QLDrawCanvas::extendToVisibleLoop() noexcept
{
    // The span grows to the visible loop with every point kept on its step; it never shrinks.
    const auto m = std::clamp (visibleSteps, QLDraw::Shape::minLength, QLDraw::Shape::maxLength);

    if (m <= shape.length)
        return;

    // Example: going from 16 to 32 steps gives a ratio of 0.5, so a point at x = 0.5, step 8 of
    // 16, moves to 0.25, which is step 8 of 32. On screen nothing moves.
    const auto ratio = (float) shape.length / (float) m;

    for (auto& p : shape.points)
        p.x *= ratio;

    shape.length = m;
}

void QLDrawCanvas::commit()
{
    // Sanitised before it is handed out, so the owner stores the same shape the canvas keeps and
    // draws.
    shape.sanitise();

    if (onShapeChanged != nullptr)
        onShapeChanged (shape);

    repaint();
}

// Removes one point as a complete gesture of its own. Callers pass an interior index, so both end
// points survive and at least two points remain.
void QLDrawCanvas::deletePoint (int index)
{
    const auto n = shape.numPoints;

    beginGesture();
    extendToVisibleLoop();

    for (int i = index; i < n - 1; ++i)
        shape.points[(size_t) i] = shape.points[(size_t) i + 1];

    // The slot freed by the shift gets neutral values, so no stale duplicate of the last point
    // stays behind numPoints.
    shape.points[(size_t) n - 1] = { 1.0f, 0.5f, 0.0f };
    shape.numPoints = n - 1;
    // The index now belongs to the point that followed the removed one, so the selection moves on
    // to it.
    selectedPoint = std::min (n - 2, index);
    commit();
    endDrag();
}

// Inserts a point at the mouse, keeping the points sorted by x, and makes it the dragged point, so
// the same press can go on to move it. Expects a gesture already opened by mouseDown().
void QLDrawCanvas::tryAddPoint (juce::Point<float> mouse)
{
    const auto pos = toShapeCoordinates (mouse);
    const auto n = shape.numPoints;
    const auto gap = minGapInSteps / (float) shape.length;

    int b = 0;

    // b ends as the index of the first point at or right of the new x, or n if there is none.
    while (b < n && shape.points[(size_t) b].x < pos.x)
        ++b;

    // Refused when the array is full, when nothing lies to the left of the new point, or when a
    // neighbour is closer than the gap. The gesture is then closed, so the drag that follows does
    // nothing.
    if (n >= QLDraw::Shape::maxPoints || b == 0 || pos.x - shape.points[(size_t) b - 1].x < gap
        || (b < n && shape.points[(size_t) b].x - pos.x < gap))
    {
        endDrag();
        return;
    }

    // Copies from the end backwards, so no point is overwritten before it has moved.
    for (int i = n; i > b; --i)
        shape.points[(size_t) i] = shape.points[(size_t) i - 1];

    shape.points[(size_t) b] = { pos.x, pos.y, 0.0f };
    shape.numPoints = n + 1;
    dragPoint = selectedPoint = b;
    commit();
}

//==============================================================================
void QLDrawCanvas::mouseDown (const juce::MouseEvent& e)
{
    // The second press of a double-click is left to mouseDoubleClick() and opens no gesture here.
    if (! isEnabled() || ! e.mods.isLeftButtonDown() || e.getNumberOfClicks() > 1)
        return;

    // Focus is taken before the gesture opens, because a lane that loses the focus ends its own
    // drag in focusLost().
    grabKeyboardFocus();
    endDrag();

    const auto hit = hitPoint (e.position);

    // With Shift or Alt on an end point this is skipped, and the press becomes an ordinary drag.
    if ((e.mods.isShiftDown() || e.mods.isAltDown()) && hit > 0 && hit < shape.numPoints - 1)
    {
        deletePoint (hit);
        return;
    }

    beginGesture();
    // Changes x values but not indices or screen positions, so the hit found above stays valid.
    extendToVisibleLoop();

    // Points are tested before handles, so a point wins where the two overlap.
    if (hit >= 0)
    {
        dragPoint = selectedPoint = hit;
        repaint();
    }
    else if (const auto handle = hitHandle (e.position); handle >= 0)
    {
        dragHandle = handle;
        // The bend is measured from the press position and the curve at that time, so it neither
        // jumps at the start nor accumulates rounding from one mouse event to the next.
        handleStartY = e.position.y;
        handleStartCurve = shape.points[(size_t) handle].curve;
    }
    else
    {
        tryAddPoint (e.position);
    }
}

void QLDrawCanvas::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    if (dragPoint >= 0 && dragPoint < shape.numPoints)
    {
        const auto pos = toShapeCoordinates (e.position);
        const auto i = dragPoint;
        const auto n = shape.numPoints;
        const auto gap = minGapInSteps / (float) shape.length;
        const auto vf = getVisibleFraction();
        // The first point matches neither branch below, so it moves in y but keeps its x.
        auto& p = shape.points[(size_t) i];

        if (i == n - 1)
        {
            // A last point sitting at the end of the span stays there.
            if (p.x < 1.0f)
            {
                const auto lo = shape.points[(size_t) n - 2].x + gap;
                // The lower limit wins: with the previous point at 0.25 and 16 steps, a mouse at
                // 0.1 places the point at 0.2500625. Points can't pass each other, so dragPoint
                // keeps naming the same one.
                p.x = pos.x < lo ? lo : std::min ({ pos.x, 1.0f, vf });
            }
        }
        else if (i > 0)
        {
            const auto lo = shape.points[(size_t) i - 1].x + gap;
            p.x = pos.x < lo ? lo : std::min ({ pos.x, shape.points[(size_t) i + 1].x - gap, vf });
        }

        p.y = pos.y;
        commit();
    }
    else if (dragHandle >= 0 && dragHandle < shape.numPoints - 1)
    {
        // Dragging up raises the curve value. On a plot 200 pixels high, 25 pixels up is 0.125,
        // which times 4 adds 0.5.
        const auto delta = (handleStartY - e.position.y) / (float) std::max (1, getHeight() - 2 * plotInset);
        shape.points[(size_t) dragHandle].curve = std::clamp (handleStartCurve + delta * 4.0f, -1.0f, 1.0f);
        commit();
    }
}

void QLDrawCanvas::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void QLDrawCanvas::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isPopupMenu())
        return;

    endDrag();

    if (const auto hit = hitPoint (e.position); hit >= 0)
    {
        if (hit > 0 && hit < shape.numPoints - 1)
            deletePoint (hit);

        // A double-click on an end point is swallowed here, so it can't straighten a segment whose
        // handle lies close by.
        return;
    }

    if (const auto handle = hitHandle (e.position); handle >= 0)
    {
        beginGesture();
        extendToVisibleLoop();
        shape.points[(size_t) handle].curve = 0.0f;
        commit();
        endDrag();
    }
}

void QLDrawCanvas::visibilityChanged()
{
    // No release may reach a hidden canvas, so the gesture is ended here and the owner gets its
    // onDragEnd.
    if (! isVisible())
        endDrag();
}

void QLDrawCanvas::enablementChanged()
{
    if (! isEnabled())
        endDrag();

    repaint();
}

void QLDrawCanvas::focusLost (FocusChangeType)
{
    endDrag();
    // The outline of the selected point depends on the focus.
    repaint();
}

bool QLDrawCanvas::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const auto n = shape.numPoints;
        // Adding n - 1 modulo n is one step back without a negative value: with 5 points, left
        // from point 0 gives (0 + 4) % 5 = 4.
        const auto direction = code == juce::KeyPress::leftKey ? n - 1 : 1;

        // Skips points out of view and wraps round; after n tries it is back at the current point.
        for (int i = 1, next = selectedPoint; i <= n; ++i)
        {
            next = (next + direction) % n;

            if (isPointVisible (next))
            {
                selectedPoint = next;
                break;
            }
        }

        repaint();
        return true;
    }

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (selectedPoint > 0 && selectedPoint < shape.numPoints - 1)
            deletePoint (selectedPoint);

        // The key counts as handled even on an end point, where nothing is deleted, so it isn't
        // passed on.
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // One grid row or a hundredth. The step is added without snapping: with gridY 4, a value
        // of 0.3 goes to 0.55.
        const auto step = snapY ? 1.0f / (float) gridY : 0.01f;
        const auto index = std::clamp (selectedPoint, 0, shape.numPoints - 1);

        beginGesture();
        extendToVisibleLoop();
        auto& y = shape.points[(size_t) index].y;
        y = std::clamp (y + (code == juce::KeyPress::upKey ? step : -step), 0.0f, 1.0f);
        commit();
        endDrag();
        return true;
    }

    return false;
}

//==============================================================================
void QLDrawCanvas::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));

    const auto plotW = plotWidth();
    // A range that reaches the end of the loop takes in the margin beyond the plot too, so a full
    // range dims nothing. Otherwise the edge follows the plot: with a plot 400 wide, 0.5 gives 7 +
    // 200 = 207.
    const auto x1 = highlightEnd < 1.0f ? juce::roundToInt ((float) plotInset + highlightEnd * plotW) : getWidth();
    const auto x0 =
        std::min (x1, highlightStart > 0.0f ? juce::roundToInt ((float) plotInset + highlightStart * plotW) : 0);
    const juce::Rectangle<int> active (x0, 0, x1 - x0, getHeight());

    {
        // The content is painted twice with complementary clips, dimmed outside the active range
        // and at full strength inside. The saved state restores the clip between the two passes.
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (active);
        paintContent (g, 0.3f, false);
    }

    {
        const juce::Graphics::ScopedSaveState saved (g);

        if (g.reduceClipRegion (active))
            paintContent (g, 1.0f, true);
    }
}

void QLDrawCanvas::paintContent (juce::Graphics& g, float opacity, bool withPlayPosition) const
{
    const auto alpha = opacity <= 0.0f ? 0 : opacity >= 1.0f ? 255 : juce::roundToInt (255.0f * opacity);
    const auto plotW = plotWidth();
    const auto plotH = plotHeight();
    const auto inset = (float) plotInset;
    const auto vf = getVisibleFraction();
    const auto sampler = samplerFor (shape);

    // Grid.
    g.setColour (withAlphaByte (laneColour, alpha, 0.09f));

    // Lines split the visible loop as toShapeCoordinates() does, so they mark the snap positions.
    // Both edges get one: 16 divisions draw 17 lines.
    if (snapX)
        for (int i = 0; i <= gridX; ++i)
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (inset + (float) i * plotW / (float) gridX),
                                                inset, 1.0f, plotH));

    if (snapY)
        for (int i = 0; i <= gridY; ++i)
            g.fillRect (juce::Rectangle<float> (
                inset, (float) juce::roundToInt (inset + (float) i * plotH / (float) gridY), plotW, 1.0f));

    // Curve over the visible segments, then flat on to the right edge of the plot.
    juce::Path curve;
    curve.startNewSubPath (toScreen (0.0f, sampler.valueAt (0.0)));

    for (int k = 0; k < shape.numPoints - 1; ++k)
    {
        const auto start = shape.points[(size_t) k].x;

        if (start >= vf)
            break;

        // The last visible segment is cut at the edge of the loop, so its pieces are spread over
        // the part that shows.
        const auto end = std::min (shape.points[(size_t) k + 1].x, vf);

        for (int j = 1; j <= piecesPerSegment; ++j)
        {
            const auto t = start + (float) j / (float) piecesPerSegment * (end - start);
            curve.lineTo (toScreen (t, sampler.valueAt (t)));
        }
    }

    curve.lineTo (inset + plotW, toScreen (vf, sampler.valueAt (vf)).y);

    // The outline is closed on a copy, so the stroke below follows the curve alone and not the
    // sides and bottom of the fill.
    auto fill = curve;
    fill.lineTo (inset + plotW, inset + plotH);
    fill.lineTo (inset, inset + plotH);
    fill.closeSubPath();
    g.setColour (withAlphaByte (laneColour, alpha, 0.1f));
    g.fillPath (fill);

    g.setColour (withAlphaByte (laneColour, alpha));
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // A negative position fails the test when the range starts at 0, so nothing is drawn for it.
    if (withPlayPosition && highlightStart <= playPosition && playPosition <= highlightEnd)
    {
        g.setColour (juce::Colours::white.withAlpha (0.62f));
        g.fillRect (
            juce::Rectangle<float> ((float) juce::roundToInt (inset + playPosition * plotW), inset, 1.0f, plotH));
        // The line uses the loop fraction directly, but the sampler needs a span position: 0.5 of
        // the loop at a visible fraction of 0.5 is 0.25.
        const auto t = playPosition * vf;
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (toScreen (t, sampler.valueAt (t))));
    }

    // Handles.
    g.setColour (withAlphaByte (laneColour, alpha, 0.65f));

    for (int k = 0; k < shape.numPoints - 1; ++k)
    {
        if (! isSegmentVisible (k))
            continue;

        const auto t = spanPositionOfHandle (k);
        const auto c = toScreen (t, sampler.valueAt (t));
        juce::Path diamond;
        diamond.startNewSubPath (c.x, c.y - 4.0f);
        diamond.lineTo (c.x + 4.0f, c.y);
        diamond.lineTo (c.x, c.y + 4.0f);
        diamond.lineTo (c.x - 4.0f, c.y);
        diamond.closeSubPath();
        g.fillPath (diamond);
    }

    // Points.
    const auto focused = hasKeyboardFocus (true);

    for (int i = 0; i < shape.numPoints; ++i)
    {
        if (! isPointVisible (i))
            continue;

        const auto circle = juce::Rectangle<float> (10.0f, 10.0f).withCentre (getPointPosition (i));
        // The background fill hides the curve and any handle beneath the point, in line with
        // points winning the hit test.
        g.setColour (juce::Colour (backgroundArgb));
        g.fillEllipse (circle);
        g.setColour (withAlphaByte (focused && i == selectedPoint ? juce::Colour (focusArgb) : laneColour, alpha));
        g.drawEllipse (circle, 2.0f);
    }
}
