/*
 * Widens a block by raising its side signal or, where both channels are nearly alike, by
 * rebuilding them from delayed copies of their mid. prepare has to come first: it sizes the two
 * delay lines, and process returns early until that is done. widen measures the block and picks
 * the route, while process can also be called directly and then accepts a single channel. The
 * delay lines carry their audio over from one block to the next.
 */
#include "dsp/QLStereoWidener.h"

#include <cmath>

void QLStereoWidener::prepare (int maximumBlockSize, int numberOfChannels, double newSampleRate)
{
    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;
    numChannels = numberOfChannels;

    // Sized in single precision on purpose: 11 ms x 0.001 rounds up, giving 486 samples at 44.1 kHz.
    const auto rate = (float) sampleRate;
    const auto longestMs = juce::jmax (shortDelayMs, longDelayMs);
    maximumDelaySamples = juce::jmax (0, (int) std::ceil (longestMs * 0.001f * rate));

    // One channel is enough, since each line is fed a single signal: the mono input or the mid.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, blockSize), 1 };

    for (auto* line : { &shortDelay, &longDelay })
    {
        line->setMaximumDelayInSamples (maximumDelaySamples);
        line->prepare (spec);
    }

    // Set after sizing, because a line cannot hold a delay beyond its capacity. At 44.1 kHz the 7
    // ms line gets about 308.7 samples; linear interpolation supplies the fraction.
    const auto limit = (float) maximumDelaySamples;
    shortDelay.setDelay (juce::jlimit (0.0f, limit, shortDelayMs * 0.001f * rate));
    longDelay.setDelay (juce::jlimit (0.0f, limit, longDelayMs * 0.001f * rate));

    reset();
    prepared = true;
}

void QLStereoWidener::reset() noexcept
{
    shortDelay.reset();
    longDelay.reset();
}

void QLStereoWidener::setEnabled (bool on) noexcept
{
    // Repeating true while already on keeps the delayed audio.
    if (on && ! enabled)
        reset();

    enabled = on;
}

void QLStereoWidener::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();

    if (! prepared || block.getNumChannels() == 0 || numSamples == 0)
        return;

    if (block.getNumChannels() == 1)
    {
        auto* data = block.getChannelPointer (0);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = data[i];
            // One push and one pop per line and sample keep the write and read positions in step.
            shortDelay.pushSample (0, x);
            longDelay.pushSample (0, x);
            data[i] = x + amount * (shortDelay.popSample (0) - longDelay.popSample (0));
        }

        return;
    }

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // Both outputs start from the mid, so the input's own side is dropped. A steady 0.5 in
        // both channels settles at 0.5 + 0.32 x 0.5 = 0.66 left and 0.34 right.
        const auto m = (left[i] + right[i]) * 0.5f;
        shortDelay.pushSample (0, m);
        longDelay.pushSample (0, m);
        left[i] = m + amount * shortDelay.popSample (0);
        right[i] = m - amount * longDelay.popSample (0);
    }
}

void QLStereoWidener::widen (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();

    if (block.getNumChannels() < 2 || numSamples == 0)
        return;

    const auto* left = block.getChannelPointer (0);
    const auto* right = block.getChannelPointer (1);

    // Double precision so that the near-mono test is not swamped by rounding.
    double sideEnergy = 0.0, midEnergy = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = (double) left[i];
        const auto r = (double) right[i];
        const auto side = l - r;
        const auto mid = (l + r) * 0.5;
        sideEnergy += side * side;
        midEnergy += mid * mid;
    }

    // Also keeps the division below away from zero. Full silence goes to process, so the tail in
    // the delay lines still plays out.
    if (midEnergy <= silenceEnergy)
    {
        // A pure side (anti-phase) signal has no mid to spread: delay widening would silence it.
        if (sideEnergy > silenceEnergy)
            sideGainWidening (block);
        else
            process (block);

        return;
    }

    // The side is l - r, not halved: a steady 1.0 and 0.998 give about 4e-6, stereo; 1.0 and
    // 0.9995 give about 2.5e-7, mono.
    if (sideEnergy / midEnergy > monoRatio)
        sideGainWidening (block);
    else
        process (block);
}

void QLStereoWidener::sideGainWidening (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = (int) block.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = (left[i] + right[i]) * 0.5f;
        // The mid is kept: 0.6 and 0.2 give m = 0.4 and s = 0.2 x 1.5 = 0.3, so 0.7 and 0.1.
        const auto s = (left[i] - right[i]) * 0.5f * sideGain;
        left[i] = m + s;
        right[i] = m - s;
    }
}
