#pragma once

#include "sequencer/QLSequencer.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** The resonant stereo filter that the step sequencer plays.

    A topology-preserving state-variable filter (low, band or high pass) per channel whose cutoff moves
    from step to step: in steps and binary modes the sequencer hands it the normalised cutoff (0..1) and
    bypass state of the current step for each channel; the cutoff is mapped linearly into the frequency
    range and glides there in equal musical intervals, and bypassed steps crossfade to the dry input. In
    draw mode the cutoff of every sample comes from the draw curves through a one-pole smoother; in snake
    mode the game sets cutoff and resonance. Freeze holds the filter where it is.

    out = x + (y - x) x wet x stepGain.

    Every glide and ramp lasts smooth x 20 ms. Inputs are written through the setters (atomics) and read
    once per process call; non-finite inputs are replaced by defaults and everything is clamped to its
    range before use.
*/
class QLStepFilter
{
public:
    /** Response of the filter, as stored in the filter type control. */
    enum Type
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2
    };

    static constexpr float defaultResonance = 7.0f;
    static constexpr float minResonance = 1.0f;
    static constexpr float maxResonance = 15.0f;
    static constexpr float minRangeFrequency = 20.0f;
    static constexpr float maxRangeFrequency = 20001.0f;
    /** Normalised cutoff used in place of a non-finite step value. */
    static constexpr float fallbackStepValue = 0.5f;

    QLStepFilter() = default;

    //==============================================================================
    /** Sets up for a rate: clears the filter states, freeze and snake hand-over, and starts every ramp
        settled (both cutoffs at the range minimum). Never called while a block is processed.
        [message thread] */
    void prepare (int maximumBlockSize, double newSampleRate);

    /** Clears the filter states only; ramps and freeze are kept. [audio thread] */
    void reset() noexcept;

    //==============================================================================
    /** Filter response; a value outside 0..2 is taken as low pass. [any thread] */
    void setType (int newType) noexcept;

    /** Resonance, clamped to 1..15; non-finite gives 7. [any thread] */
    void setResonance (float newResonance) noexcept;

    /** Dry/wet amount, clamped to 0..1; non-finite gives 1. [any thread] */
    void setWet (float newWet) noexcept;

    /** Smooth control 0..1 (ramps of smooth x 20 ms); non-finite gives 0.5. [any thread] */
    void setSmooth (float newSmooth) noexcept;

    /** Cutoff range in Hz. Each end is clamped to 20..20001 and the pair ordered; a non-finite end gives
        the full range 20..20001. [any thread] */
    void setFrequencyRange (float minimumHz, float maximumHz) noexcept;

    //==============================================================================
    /** Hands over the current step: bypass flags and normalised cutoffs 0..1 (clamped; non-finite gives
        0.5) per channel, then updates the glide targets. Called at every sub-block in steps and binary
        modes. [audio thread] */
    void setStepTargets (bool leftBypassed, bool rightBypassed, float leftCutoff, float rightCutoff) noexcept;

    /** Recomputes both glide targets from the normalised cutoffs and the range in use, limited to
        1 Hz..0.499 x sample rate. [audio thread] */
    void updateCutoffTargets() noexcept;

    /** Filters channels 0 and 1 of the block in place; further channels are left untouched.

        @param drawContext  the block's clock in draw mode, else nullptr
        @param snake        the game in snake mode, else nullptr
        @param freeze       the freeze switch
        @param offset       position of this sub-block in the host block, in samples (draw and snake
                            modes find the transport position of each sample from it)

        An empty block only refreshes the targets. [audio thread] */
    void process (const juce::dsp::AudioBlock<float>& block, const QLSequencer::ClockContext* drawContext,
                  QLSequencer::SnakeState* snake, bool freeze, int offset) noexcept;

private:
    struct Range
    {
        float minimum = 50.0f, maximum = 1001.0f;
    };

    /** The five values that freeze holds. */
    struct Controls
    {
        float cutoffLeft = 0.0f, cutoffRight = 0.0f, resonance = 0.0f, gainLeft = 0.0f, gainRight = 0.0f;
    };

    struct State
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    int rampLength() const noexcept;
    Range loadRange() const noexcept;
    float limitCutoff (float hz) const noexcept;
    void setStepGainTargets (bool snakeOrDraw) noexcept;
    /** g = tan (pi x cutoff / sample rate), taken in double precision. */
    float prewarp (float cutoff) const noexcept;
    /** One topology-preserving state-variable step; returns the output of the type in use. */
    float tick (State& state, float x, float g, float r2) const noexcept;

    static constexpr float flushThreshold = 1.0e-8f;

    // Inputs
    std::atomic<int> type { lowPass };
    std::atomic<float> resonance { defaultResonance };
    std::atomic<float> wet { 1.0f };
    std::atomic<float> smooth { 0.5f };
    std::atomic<float> rangeMinimum { 50.0f }, rangeMaximum { 1001.0f };
    std::atomic<float> cutoffLeft { 1.0f }, cutoffRight { 1.0f };
    std::atomic<bool> bypassLeft { false }, bypassRight { false };

    // Audio-thread state
    float sampleRate = 44100.0f;
    int releaseLength = 441;
    float appliedSmooth = 0.5f, appliedWet = 1.0f, appliedResonance = defaultResonance;
    int appliedType = lowPass;
    Range appliedRange;

    State left, right;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffGlideLeft { 50.0f },
        cutoffGlideRight { 50.0f };
    juce::SmoothedValue<float> resonanceRamp { defaultResonance }, wetRamp { 1.0f }, stepGainLeft { 1.0f },
        stepGainRight { 1.0f };

    bool frozen = false, holdCaptured = false;
    Controls current, held;
    int releaseCountdown = 0;

    bool snakeActive = false;
    float snakeCutoff = 20.0f, snakeResonance = minResonance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLStepFilter)
};
