#pragma once

#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSequencerSliderLAF.h"
#include "ui/sequencer/QLStepBypassButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QLManager;

/** The step editor of one lane: up to 64 step bars with a bypass button under each. Pressing and dragging
    across the bars draws step values (in lock-steps mode it toggles locks instead), a double-click toggles a
    step's bypass, and a bypass button click toggles it too; every gesture is one undo step. The view keeps no
    pattern: it shows what the sequencer reports through its listener and draws the play marker from a 16 ms
    timer. [message thread] */
class QLSlidersSequencer : public juce::Component, private juce::Timer, public QLSequencer::Listener
{
public:
    /** Sliders take this fraction of the height from the top, the bypass strip the rest. */
    static constexpr float sliderHeightFraction = 0.88f;
    static constexpr float bypassHeightFraction = 0.12f;
    /** Play-marker refresh period, ms. */
    static constexpr int timerIntervalMs = 16;

    /** The left (true) or right lane of the manager's sequencer; registers as its listener. */
    QLSlidersSequencer (bool leftLane, QLManager& manager);
    /** Ends an open gesture (committing its undo step), stops the timer and unregisters. */
    ~QLSlidersSequencer() override;

    /** Stores the gate flag: values under 0.01 are drawn as 0 and drawing a bypassed step switches it on. */
    void setGateMode (bool gate) noexcept { gateMode = gate; }
    bool isGateMode() const noexcept { return gateMode; }
    bool isBinaryMode() const noexcept { return binaryMode; }
    bool isLeftLane() const noexcept { return leftLane; }
    /** The play position drawn last, in steps; -1 for none. */
    double getPlayPosition() const noexcept { return playPosition; }
    /** True from a press until its release (or until the view is hidden or destroyed). */
    bool isGestureActive() const noexcept { return gestureActive; }

    /** Slider and bypass button of step 0..63. */
    juce::Slider& getSlider (int step) noexcept { return *sliders[(size_t) step]; }
    QLStepBypassButton& getBypassButton (int step) noexcept { return *bypassButtons[(size_t) step]; }

    /** One play-marker and mode check, ending a gesture whose view or an ancestor is hidden; the timer
        calls it every 16 ms. */
    void timerCallback() override;

    // QLSequencer::Listener
    void stepChanged (bool leftSequence, juce::uint8 step) override;
    void sequencePatternChanged() override;
    void stepLockChanged (bool leftSequence, juce::uint8 step) override;
    void numOfStepsChanged (juce::uint8 numSteps) override;
    void sequenceRangeChanged (juce::Range<unsigned char> range) override;
    void quantizationChanged (juce::uint8 index, bool triplet) override;
    void flowModeChanged (bool flow) override;

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void paintOverChildren (juce::Graphics& g) override;
    /** @internal */
    void resized() override;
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
    static constexpr juce::uint8 noLockedStep = 255;

    QLSequencerSliderLAF sliderLook;
    QLManager& manager;
    QLSequencer& sequencer;
    float sliderHeight = sliderHeightFraction;
    float bypassHeight = bypassHeightFraction;
    std::array<std::unique_ptr<juce::Slider>, QLSequencer::maxSteps> sliders;
    std::array<std::unique_ptr<QLStepBypassButton>, QLSequencer::maxSteps> bypassButtons;
    double playPosition = -1.0;
    bool leftLane;
    juce::uint8 lastLockedStep = noLockedStep;
    bool gateMode = true;
    bool binaryMode = false;
    bool gestureActive = false;

    /** Binary flag from the sequencer's mode and the gate flag from it and the flow switch. */
    void updateModeFlags();
    /** Pointer edits need a lane and a slider 0 with area. */
    bool canEdit() const noexcept;
    /** The step column under x, clamped to 0..n - 1. */
    juce::uint8 stepAt (float x) const noexcept;
    void applyPosition (juce::Point<float> position);
    void endGesture();
    void setInRange (int step, juce::Range<unsigned char> range);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSlidersSequencer)
};
