#pragma once

#include "ui/draw/QLDrawShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One drawing lane of the draw editor: shows one channel's curve over the visible loop and edits it with
    the mouse (add, drag and delete points, bend segments with diamond handles) and the keys (select, nudge,
    delete). It keeps a working copy of the shape; every edit is sanitised and handed out through
    onShapeChanged, framed by onDragStart / onDragEnd so the owner can make each gesture one undo step.
    [message thread] */
class QLDrawCanvas : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Inset of the plot from every edge, in pixels. */
    static constexpr int plotInset = 7;
    /** Radius for hitting points and handles, in pixels. */
    static constexpr float hitRadius = 9.0f;
    /** Canvas background and point fill. */
    static constexpr juce::uint32 backgroundArgb = 0xFF373743;
    /** Outline of the selected point while the canvas has the focus. */
    static constexpr juce::uint32 focusArgb = 0xFFE5E5E6;

    /** The lane colour draws curve, fill, grid, handles and point outlines. */
    explicit QLDrawCanvas (juce::Colour laneColour);
    ~QLDrawCanvas() override;

    /** Fired when a gesture begins. */
    std::function<void()> onDragStart;
    /** Fired when a gesture ends (release, focus loss, hiding, disabling, a new press or endDrag). */
    std::function<void()> onDragEnd;
    /** Fired with the sanitised shape after every change. */
    std::function<void (const QLDraw::Shape&)> onShapeChanged;

    /** Takes the owner's state: snap flags, grid divisions (clamped to 1..64) and a sanitised copy of the
        shape; repaints only when something differs. Ignored while a gesture is open. */
    void setShape (bool snapX, bool snapY, int gridX, int gridY, const QLDraw::Shape& newShape);

    /** Steps of the visible loop (the sequence length), clamped to 2..64. A change ends the gesture. */
    void setVisibleSteps (int steps);

    /** Active sequence range as fractions 0..1 of the visible loop; outside it the content is dimmed. */
    void setHighlightRange (float start, float end);

    /** Play position as a fraction 0..1 of the visible loop; negative for none. */
    void setPlayPosition (float position);

    /** Ends the open gesture, if any, firing onDragEnd. */
    void endDrag();

    /** True while a gesture is open. */
    bool isDragging() const noexcept { return dragging; }

    /** The working copy of the shape. */
    const QLDraw::Shape& getShape() const noexcept { return shape; }
    /** Index of the selected point. */
    int getSelectedPoint() const noexcept { return selectedPoint; }
    int getVisibleSteps() const noexcept { return visibleSteps; }
    float getHighlightStart() const noexcept { return highlightStart; }
    float getHighlightEnd() const noexcept { return highlightEnd; }
    float getPlayPosition() const noexcept { return playPosition; }

    /** Part of the shape's span inside the visible loop: visibleSteps / length. */
    float getVisibleFraction() const noexcept;

    /** Where a span position (0..vf) and a value (0..1) are drawn, in local pixels. */
    juce::Point<float> toScreen (float spanX, float value) const noexcept;

    /** Screen position of point i. */
    juce::Point<float> getPointPosition (int index) const noexcept;

    /** Screen position of the diamond handle of segment k (point k to point k + 1). */
    juce::Point<float> getHandlePosition (int segment) const noexcept;

    /** True when point i lies inside the visible loop; segment k is visible when it starts inside it. */
    bool isPointVisible (int index) const noexcept;
    bool isSegmentVisible (int segment) const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;

private:
    float plotWidth() const noexcept;
    float plotHeight() const noexcept;
    float spanPositionOfHandle (int segment) const noexcept;
    juce::Point<float> toShapeCoordinates (juce::Point<float> mouse) const noexcept;
    int hitPoint (juce::Point<float> mouse) const noexcept;
    int hitHandle (juce::Point<float> mouse) const noexcept;

    void beginGesture();
    void extendToVisibleLoop() noexcept;
    void commit();
    void deletePoint (int index);
    void tryAddPoint (juce::Point<float> mouse);
    void paintContent (juce::Graphics& g, float opacity, bool withPlayPosition) const;

    float playPosition = -1.0f;
    float highlightStart = 0.0f;
    float highlightEnd = 1.0f;
    int visibleSteps = 16;
    QLDraw::Shape shape;
    juce::Colour laneColour;
    bool snapX = true, snapY = true;
    bool dragging = false;
    int gridX = 16, gridY = 4;
    int selectedPoint = 0;
    int dragPoint = -1;
    int dragHandle = -1;
    float handleStartY = 0.0f, handleStartCurve = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDrawCanvas)
};
