#pragma once

#include <juce_dsp/juce_dsp.h>

/** The "Stereo" option of the drive/effect slot.

    Stereo material gets its side signal raised by a fixed gain; mono material (or material that is
    silent in the middle) is spread by two short delays of the mid signal, one added to the left
    channel and one subtracted from the right. Only channels 0 and 1 take part.

    Owned by the sequencer; everything but prepare runs on the audio thread. No locks, and no
    allocation after prepare.
*/
class QLStereoWidener
{
public:
    QLStereoWidener() = default;

    /** Sizes both delay lines for the rate and clears them. Never called while a block is processed.
        [message thread] */
    void prepare (int maximumBlockSize, int numberOfChannels, double newSampleRate);

    /** Clears both delay lines. [audio thread] */
    void reset() noexcept;

    /** Follows the slot's stereo switch; switching on clears both delay lines first, so no stale tail
        is heard. [audio thread] */
    void setEnabled (bool on) noexcept;

    /** True while the stereo switch is on. [audio thread] */
    bool isEnabled() const noexcept { return enabled; }

    /** Delay widening of one or two channels in place; further channels are left untouched.
        [audio thread] */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Widens a block of at least two channels in place, choosing per call between side gain (stereo
        material) and delay widening (mono or silent material). Blocks of fewer than two channels are
        left untouched. [audio thread] */
    void widen (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Gain applied to the side signal of stereo material. [any thread] */
    float getSideGain() const noexcept { return sideGain; }

    /** Delay of the line added to the left channel, in samples at the prepared rate. [audio thread] */
    float getShortDelaySamples() const noexcept { return shortDelay.getDelay(); }

    /** Delay of the line subtracted from the right channel, in samples at the prepared rate.
        [audio thread] */
    float getLongDelaySamples() const noexcept { return longDelay.getDelay(); }

    /** Capacity of both delay lines in samples. [audio thread] */
    int getMaximumDelaySamples() const noexcept { return maximumDelaySamples; }

private:
    using Delay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    void sideGainWidening (const juce::dsp::AudioBlock<float>& block) noexcept;

    static constexpr double silenceEnergy = 1.0e-9;
    static constexpr double monoRatio = 1.0e-6;

    float sideGain = 1.5f;
    float amount = 0.32f;
    float shortDelayMs = 7.0f;
    float longDelayMs = 11.0f;
    bool enabled = false;
    bool prepared = false;

    double sampleRate = 44100.0;
    int blockSize = 128;
    int numChannels = 2;
    int maximumDelaySamples = 0;

    Delay shortDelay { 0 }, longDelay { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLStereoWidener)
};
