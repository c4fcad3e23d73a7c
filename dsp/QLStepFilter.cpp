/*
 * Filters up to two channels with a resonant state-variable filter whose controls can change on
 * each sample. The setters clean their input and store it in atomics; process picks the values up
 * at the start of a block and turns them into ramp targets. The cutoff then comes from one of
 * three sources, in this order of priority: the snake game, a drawn curve, or the glide to the
 * current step. Limiting and the freeze hold follow, then tick computes the output that is blended
 * with the input. prepare must run first, since it sets the sample rate and the ramp lengths.
 */
#include "dsp/QLStepFilter.h"

#include <cmath>
#include <limits>

namespace
{
    /** Zeroes what is tiny, and also NaN and infinity, which compare false. */
    inline void flush (float& state, float threshold) noexcept
    {
        const auto magnitude = std::abs (state);

        if (! (magnitude > threshold && magnitude <= std::numeric_limits<float>::max()))
            state = 0.0f;
    }

    inline float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
} // namespace

//==============================================================================
void QLStepFilter::prepare (int maximumBlockSize, double newSampleRate)
{
    juce::ignoreUnused (maximumBlockSize);

    sampleRate = (float) newSampleRate;
    // 10 ms, which is 480 samples at 48 kHz; at least 1 because process divides by it.
    releaseLength = juce::jmax (1, (int) std::lround (0.01 * newSampleRate));
    releaseCountdown = 0;
    // With holdCaptured false the first processed sample fills held, so a freeze on the very first
    // block holds real control values and not the defaults assigned next.
    frozen = holdCaptured = snakeActive = false;
    current = held = {};
    appliedRange = loadRange();

    reset();

    // rampLength reads appliedSmooth, so this has to be loaded before the ramps are sized.
    appliedSmooth = smooth.load (std::memory_order_relaxed);
    appliedResonance = resonance.load (std::memory_order_relaxed);
    appliedWet = wet.load (std::memory_order_relaxed);
    appliedType = type.load (std::memory_order_relaxed);

    const auto length = rampLength();

    for (auto* ramp : { &resonanceRamp, &wetRamp, &stepGainLeft, &stepGainRight })
        ramp->reset (length);

    cutoffGlideLeft.reset (length);
    cutoffGlideRight.reset (length);

    // Both glides start at the bottom of the range and head for the step values once
    // updateCutoffTargets runs.
    const auto start = limitCutoff (appliedRange.minimum);
    cutoffGlideLeft.setCurrentAndTargetValue (start);
    cutoffGlideRight.setCurrentAndTargetValue (start);
    resonanceRamp.setCurrentAndTargetValue (juce::jmax (appliedResonance, minResonance));
    wetRamp.setCurrentAndTargetValue (appliedWet);
    stepGainLeft.setCurrentAndTargetValue (bypassLeft.load (std::memory_order_relaxed) ? 0.0f : 1.0f);
    stepGainRight.setCurrentAndTargetValue (bypassRight.load (std::memory_order_relaxed) ? 0.0f : 1.0f);
}

// Clears the filter memory only; ramps, freeze and snake values keep their positions.
void QLStepFilter::reset() noexcept
{
    left = {};
    right = {};
}

//==============================================================================
void QLStepFilter::setType (int newType) noexcept
{
    type.store (newType >= lowPass && newType <= highPass ? newType : lowPass, std::memory_order_relaxed);
}

void QLStepFilter::setResonance (float newResonance) noexcept
{
    resonance.store (juce::jlimit (minResonance, maxResonance, finiteOr (newResonance, defaultResonance)),
                     std::memory_order_relaxed);
}

void QLStepFilter::setWet (float newWet) noexcept
{
    wet.store (juce::jlimit (0.0f, 1.0f, finiteOr (newWet, 1.0f)), std::memory_order_relaxed);
}

void QLStepFilter::setSmooth (float newSmooth) noexcept
{
    smooth.store (juce::jlimit (0.0f, 1.0f, finiteOr (newSmooth, 0.5f)), std::memory_order_relaxed);
}

void QLStepFilter::setFrequencyRange (float minimumHz, float maximumHz) noexcept
{
    // One non-finite end discards both, so a given end is not paired with a default one.
    if (! std::isfinite (minimumHz) || ! std::isfinite (maximumHz))
    {
        minimumHz = minRangeFrequency;
        maximumHz = maxRangeFrequency;
    }

    minimumHz = juce::jlimit (minRangeFrequency, maxRangeFrequency, minimumHz);
    maximumHz = juce::jlimit (minRangeFrequency, maxRangeFrequency, maximumHz);

    if (maximumHz < minimumHz)
        std::swap (minimumHz, maximumHz);

    rangeMinimum.store (minimumHz, std::memory_order_relaxed);
    rangeMaximum.store (maximumHz, std::memory_order_relaxed);
}

// Cutoffs are stored normalised, so process can map them again when the range changes. This also
// moves the ramps, which are not atomic, so it must not overlap a call to process.
void QLStepFilter::setStepTargets (bool leftBypassed, bool rightBypassed, float leftCutoff, float rightCutoff) noexcept
{
    bypassLeft.store (leftBypassed, std::memory_order_relaxed);
    bypassRight.store (rightBypassed, std::memory_order_relaxed);
    cutoffLeft.store (juce::jlimit (0.0f, 1.0f, finiteOr (leftCutoff, fallbackStepValue)), std::memory_order_relaxed);
    cutoffRight.store (juce::jlimit (0.0f, 1.0f, finiteOr (rightCutoff, fallbackStepValue)), std::memory_order_relaxed);

    setStepGainTargets (false);
    updateCutoffTargets();
}

// Maps 0..1 linearly onto the applied range: with 100 to 1000 Hz, 0.5 gives 550 Hz. Calling it in
// every block does not restart a glide, because the ramps ignore a target they already have.
void QLStepFilter::updateCutoffTargets() noexcept
{
    const auto span = appliedRange.maximum - appliedRange.minimum;
    const auto toHz = [&] (float normalised) { return limitCutoff (appliedRange.minimum + normalised * span); };

    cutoffGlideLeft.setTargetValue (toHz (cutoffLeft.load (std::memory_order_relaxed)));
    cutoffGlideRight.setTargetValue (toHz (cutoffRight.load (std::memory_order_relaxed)));
}

//==============================================================================
void QLStepFilter::process (const juce::dsp::AudioBlock<float>& block, const QLSequencer::ClockContext* drawContext,
                            QLSequencer::SnakeState* snake, bool freeze, int offset) noexcept
{
    // A new smooth setting re-times every ramp; each one settles at its present target first.
    if (const auto newSmooth = smooth.load (std::memory_order_relaxed); newSmooth != appliedSmooth)
    {
        appliedSmooth = newSmooth;
        const auto length = rampLength();

        for (auto* ramp : { &resonanceRamp, &wetRamp, &stepGainLeft, &stepGainRight })
            ramp->reset (length);

        cutoffGlideLeft.reset (length);
        cutoffGlideRight.reset (length);
    }

    appliedWet = wet.load (std::memory_order_relaxed);
    appliedResonance = resonance.load (std::memory_order_relaxed);
    appliedType = type.load (std::memory_order_relaxed);
    updateCutoffTargets();
    resonanceRamp.setTargetValue (appliedResonance);
    wetRamp.setTargetValue (appliedWet);
    setStepGainTargets (false);

    const auto numChannels = block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // The freeze and range changes below are detected by comparison with stored values, so an
    // empty block leaves them for the next block with samples.
    if (numChannels == 0 || numSamples == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    if (freeze != frozen)
    {
        frozen = freeze;
        // Both edges start from the controls last heard. A freeze that arrives during a release
        // therefore holds the partly blended values and does not jump.
        held = current;
        releaseCountdown = frozen ? 0 : releaseLength;
    }

    // The targets set above still used the old range, so they are computed again.
    if (const auto range = loadRange(); range.minimum != appliedRange.minimum || range.maximum != appliedRange.maximum)
    {
        appliedRange = range;
        updateCutoffTargets();
    }

    // One-pole coefficient for a time constant of 20 ms times the smooth setting: 0.5 at 48 kHz is
    // 480 samples, giving about 0.00208 per sample. Zero would divide by zero, so it selects 1,
    // which reaches the target at once.
    const auto smoothing =
        appliedSmooth > 0.0f ? (float) (1.0 - std::exp (-1.0 / ((double) (appliedSmooth * 0.02f) * sampleRate))) : 1.0f;

    if (snake != nullptr && ! snakeActive)
    {
        // The snake drives both channels with one cutoff, so it starts at the geometric mean of
        // the two glides: 200 and 800 Hz give 400 Hz.
        const auto centre = std::sqrt (cutoffGlideLeft.getCurrentValue() * cutoffGlideRight.getCurrentValue());
        snakeCutoff = juce::jmin (centre < 20.0f ? 20.0f : centre, 0.499f * sampleRate);
        snakeResonance = resonanceRamp.getCurrentValue();
        snakeActive = true;
    }
    else if (snake == nullptr && snakeActive)
    {
        // Leave the snake's sound by gliding back to the step instead of jumping.
        cutoffGlideLeft.setCurrentAndTargetValue (snakeCutoff);
        cutoffGlideRight.setCurrentAndTargetValue (snakeCutoff);
        resonanceRamp.setCurrentAndTargetValue (snakeResonance);
        updateCutoffTargets();
        resonanceRamp.setTargetValue (appliedResonance);
        snakeActive = false;
    }

    // Step bypass does not apply to the snake or a drawn curve, so both gains head for 1.
    if (snake != nullptr || drawContext != nullptr)
        setStepGainTargets (true);

    const auto span = appliedRange.maximum - appliedRange.minimum;
    auto* channel0 = block.getChannelPointer (0);
    auto* channel1 = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        // The game ticks when the sample reaches its next step; cutoff and resonance follow the head through
        // the one-pole smoother. While the game stands, both hold where the snake left them.
        if (snake != nullptr && snake->isRunning())
        {
            snake->advanceSample (offset + i);
            snakeCutoff += (snake->getCutoffTarget() - snakeCutoff) * smoothing;
            snakeResonance += (snake->getBoostedResonanceTarget() - snakeResonance) * smoothing;
        }

        Controls live;
        // The resonance ramp stands still while a snake is present, but the wet ramp always
        // advances. The wet amount is not part of Controls, so it still responds during a freeze.
        live.resonance = snake != nullptr ? snakeResonance : resonanceRamp.getNextValue();
        const auto w = juce::jlimit (0.0f, 1.0f, wetRamp.getNextValue());

        if (snake != nullptr)
        {
            live.cutoffLeft = live.cutoffRight = snakeCutoff;
        }
        else if (drawContext != nullptr)
        {
            const auto& context = *drawContext;
            auto position = context.drawPositionAt (offset + i);
            position = std::isfinite (position) ? juce::jlimit (0.0, 1.0, position) : 0.0;

            // Each curve runs over its own length. With 16 steps, position 0.5 is step 8; an
            // inverse length of 1/32 reads the curve at 0.25, and one of 1/4 is limited to the end
            // at 1.
            const auto steps = (context.numSteps < 2 ? 1 : context.numSteps) * position;
            const auto normalisedLeft =
                context.left.valueAt (juce::jlimit (0.0, 1.0, steps * context.left.getInverseLength()));
            const auto normalisedRight =
                context.stereo
                    ? context.right.valueAt (juce::jlimit (0.0, 1.0, steps * context.right.getInverseLength()))
                    : normalisedLeft;

            // Writing the smoothed value back into the glide lets the step glide start from the
            // drawn cutoff when drawing stops.
            auto follow = [&] (auto& glide, float normalised)
            {
                auto value = glide.getCurrentValue();
                value += (appliedRange.minimum + normalised * span - value) * smoothing;
                glide.setCurrentAndTargetValue (value);
                return value;
            };

            live.cutoffLeft = follow (cutoffGlideLeft, normalisedLeft);
            live.cutoffRight = follow (cutoffGlideRight, normalisedRight);
        }
        else
        {
            live.cutoffLeft = cutoffGlideLeft.getNextValue();
            live.cutoffRight = cutoffGlideRight.getNextValue();
        }

        // prewarp needs a cutoff below half the sample rate, where its tangent has a pole.
        live.cutoffLeft = limitCutoff (live.cutoffLeft);
        live.cutoffRight = limitCutoff (live.cutoffRight);
        live.gainLeft = juce::jlimit (0.0f, 1.0f, stepGainLeft.getNextValue());
        live.gainRight = juce::jlimit (0.0f, 1.0f, stepGainRight.getNextValue());

        if (! holdCaptured)
        {
            held = live;
            holdCaptured = true;
        }

        // The ramps and the snake have already advanced for this sample, so a release blends
        // towards where they are by then, not where they were when the freeze began.
        if (frozen)
        {
            live = held;
        }
        else if (releaseCountdown > 0)
        {
            --releaseCountdown;
            // Adding 1 after the decrement makes the first weight exactly 1. With a length of 480
            // the weights run 480/480, 479/480 and so on to 1/480, and then the live values stand
            // alone.
            const auto k = (float) (releaseCountdown + 1) / (float) releaseLength;
            live.cutoffLeft += (held.cutoffLeft - live.cutoffLeft) * k;
            live.cutoffRight += (held.cutoffRight - live.cutoffRight) * k;
            live.resonance += (held.resonance - live.resonance) * k;
            live.gainLeft += (held.gainLeft - live.gainLeft) * k;
            live.gainRight += (held.gainRight - live.gainRight) * k;
        }

        current = live;

        const auto r2 = 1.0f / live.resonance;
        const auto gLeft = prewarp (live.cutoffLeft);

        // A non-finite sample would stick in the states: the filter hears it as silence.
        const auto x0 = finiteOr (channel0[i], 0.0f);
        const auto y0 = tick (left, x0, gLeft, r2);
        // A gain or wet amount of 0 passes the input through. The filter still runs then, so its
        // states follow the signal and are current when the gain rises again.
        channel0[i] = x0 + (y0 - x0) * w * live.gainLeft;

        if (channel1 != nullptr)
        {
            // Equal cutoffs share one tangent, which saves a second std::tan per sample.
            const auto gRight = live.cutoffRight == live.cutoffLeft ? gLeft : prewarp (live.cutoffRight);
            const auto x1 = finiteOr (channel1[i], 0.0f);
            const auto y1 = tick (right, x1, gRight, r2);
            channel1[i] = x1 + (y1 - x1) * w * live.gainRight;
        }
    }

    // The states carry over between blocks, so a non-finite value left here would feed back into
    // every later sample.
    for (auto* state : { &left, &right })
    {
        flush (state->s1, flushThreshold);
        flush (state->s2, flushThreshold);
    }
}

//==============================================================================
int QLStepFilter::rampLength() const noexcept
{
    // The floor can drop a sample: 0.02f lies just below 0.02, so a smooth setting of 1 at 48 kHz
    // gives 959, not 960. A length of 0 makes the ramps jump to their targets.
    return juce::jmax (0, (int) std::floor ((double) (appliedSmooth * 0.02f) * (double) sampleRate));
}

QLStepFilter::Range QLStepFilter::loadRange() const noexcept
{
    // Each end is sanitised by the setter; a pair read while it changes is ordered again here.
    const auto a = rangeMinimum.load (std::memory_order_relaxed);
    const auto b = rangeMaximum.load (std::memory_order_relaxed);
    return { juce::jmin (a, b), juce::jmax (a, b) };
}

float QLStepFilter::limitCutoff (float hz) const noexcept
{
    const auto top = 0.499f * sampleRate;

    // Negated so that NaN also ends up at 1 Hz.
    if (! (hz >= 1.0f))
        return 1.0f;

    return hz > top ? top : hz;
}

void QLStepFilter::setStepGainTargets (bool snakeOrDraw) noexcept
{
    const auto targetFor = [snakeOrDraw] (const std::atomic<bool>& bypassed)
    { return snakeOrDraw || ! bypassed.load (std::memory_order_relaxed) ? 1.0f : 0.0f; };

    stepGainLeft.setTargetValue (targetFor (bypassLeft));
    stepGainRight.setTargetValue (targetFor (bypassRight));
}

// Integrator gain that places the digital cutoff exactly at the requested frequency: 1 kHz at 48
// kHz gives about 0.0655, and a quarter of the sample rate gives 1.
float QLStepFilter::prewarp (float cutoff) const noexcept
{
    return (float) std::tan (juce::MathConstants<double>::pi * (double) cutoff / (double) sampleRate);
}

// The high-pass output depends on the band-pass and low-pass outputs of the same sample; h solves
// that loop in closed form. Each state is updated only after its old value has been used, so the
// order of the lines matters. With g and r2 at 1, cleared states and x = 1, h and all three
// outputs are 1/3 and both states become 2/3.
float QLStepFilter::tick (State& state, float x, float g, float r2) const noexcept
{
    const auto h = 1.0f / (1.0f + r2 * g + g * g);

    const auto yHP = h * (x - (r2 + g) * state.s1 - state.s2);
    const auto yBP = g * yHP + state.s1;
    state.s1 = g * yHP + yBP;
    const auto yLP = g * yBP + state.s2;
    state.s2 = g * yBP + yLP;

    // The states are updated the same way for each type, so a type change only selects another
    // output and needs no reset.
    switch (appliedType)
    {
        case bandPass: return yBP;
        case highPass: return yHP;
        default: return yLP;
    }
}
