#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QLManager;

/** The bar under the step sliders that selects the sequence range: a dark pill over the range with a light
    handle at each end. Dragging a handle moves that end, dragging the pill shifts the range, a press outside
    the pill extends the range to the pressed step and a double-click resets it to all steps. Each gesture is
    one undo step. The bar keeps its own copy of the range and the number of steps; its owner feeds it the
    model's values and hears of edits through onRangeChanged. [message thread] */
class QLRangeBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Empty height above and below the pill, in percent of the bar's height (each side). */
    float trackInsetPercent = 22.0f;

    /** Called with the new range (first and last step, inclusive) after every change the user makes. */
    std::function<void (juce::Range<juce::uint8>)> onRangeChanged;

    /** A bar showing the initial range (inclusive steps) of 16 steps; only the horizontal form is drawn. */
    QLRangeBar (QLManager& manager, juce::Range<juce::uint8> initialRange, bool horizontal);
    /** Ends a gesture that is still open, committing its undo step. */
    ~QLRangeBar() override;

    /** Number of steps 2..64 the bar divides into; lays out and repaints when it changes. The range stays. */
    void setNumSteps (juce::uint8 numSteps);
    /** The model's range, both ends clamped to the last step and the end raised to the start; repaints when
        it changes. Never calls onRangeChanged. */
    void setRange (juce::uint8 start, juce::uint8 end);

    /** The stored range, inclusive steps. */
    juce::uint8 getStart() const noexcept { return rangeStart; }
    juce::uint8 getEnd() const noexcept { return rangeEnd; }
    juce::uint8 getNumSteps() const noexcept { return numSteps; }
    bool isHorizontal() const noexcept { return horizontal; }
    /** True from a press until its release (or until the bar is hidden or destroyed). */
    bool isGestureActive() const noexcept { return gestureActive; }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseMove (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** @internal */
    void visibilityChanged() override;

private:
    enum DragMode
    {
        startHandle = 0,
        endHandle = 1,
        move = 2,
        outside = 3,
        none = 4
    };

    QLManager& manager;
    int dragMode = none;
    juce::uint8 rangeStart = 0, rangeEnd = 15;
    bool horizontal = true;
    float handleWidth = 0.0f;
    float stepWidth = 0.0f;
    juce::uint8 lastDragStep = 0;
    juce::uint8 numSteps = 16;
    bool gestureActive = false;

    bool isOnBar (float x) const noexcept;
    /** The step under x, clamped to 0..numSteps - 1 (0 while the bar has no width). */
    juce::uint8 stepAt (float x) const noexcept;
    int zoneAt (float x) const noexcept;
    void storeRange (juce::uint8 start, juce::uint8 end);
    void endGesture();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLRangeBar)
};
