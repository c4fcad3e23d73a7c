/*
 * Runs the drive engine in place on audio blocks and crossfades its output with the untouched
 * input. The setters give three ramps their targets; for each piece of a block, process takes one
 * value per ramp, sends drive and tone to the engine and hands mix to the dry/wet mixer. The
 * members drive and mix hold the last target set until the next piece overwrites them with the
 * ramp's value, while tone stays the target.
 */
#include "dsp/QLParallelDriveStage.h"

#include <cfloat>
#include <cmath>

namespace
{
    inline float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
} // namespace

QLParallelDriveStage::QLParallelDriveStage() = default;

QLParallelDriveStage::~QLParallelDriveStage()
{
    brenvoxa_PV1_parallel_destroy (engine);
}

void QLParallelDriveStage::prepare (int newMaxFrames, int numChannels, double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    maxFrames = newMaxFrames;
    channels = juce::jlimit (1, 2, numChannels);

    brenvoxa_PV1_parallel_destroy (engine);
    engine = brenvoxa_PV1_parallel_create (maxFrames, sampleRate);

    // 20 ms: mix and drive take 0.02 in single precision (881 steps at 44.1 kHz), tone in double (882).
    const auto rate = (double) sampleRate;
    const int shortRampLength = juce::jmax (0, (int) std::floor (rate * (double) 0.02f));
    const int toneRampLength = juce::jmax (0, (int) std::floor (rate * 0.02));

    mixRamp.reset (shortRampLength);
    mixRamp.setCurrentAndTargetValue (mix);
    driveRamp.reset (shortRampLength);
    driveRamp.setCurrentAndTargetValue (drive);
    toneRamp.reset (toneRampLength);
    toneRamp.setCurrentAndTargetValue (tone);

    // Without an engine the mixer stays unprepared; process and reset test the same pointer before
    // they touch it.
    if (engine == nullptr)
        return;

    // The proportion is set before the mixer is prepared so that its gains start there, not at the
    // mixer's own default of fully wet.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));
    mixer.prepare ({ rate, (juce::uint32) maxFrames, (juce::uint32) channels });
    mixer.setWetLatency ((float) juce::jmin (brenvoxa_PV1_parallel_get_latency_frames (engine), maxWetLatency));

    sendParameters (toneRamp.getCurrentValue());
}

void QLParallelDriveStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numFrames = buffer.getNumSamples();
    const int numChannels = juce::jmin (buffer.getNumChannels(), channels);

    if (! enabled || engine == nullptr || numFrames < 1 || numChannels < 1)
        return;

    float* const* channelData = buffer.getArrayOfWritePointers();

    // The mixer's dry copy would carry NaN and infinity through its gains even when fully wet.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* samples = channelData[ch];

        // The test is negated because NaN fails every comparison, so one condition catches NaN and
        // both infinities.
        for (int i = 0; i < numFrames; ++i)
            if (! (std::abs (samples[i]) <= FLT_MAX))
                samples[i] = 0.0f;
    }

    // Blocks longer than the prepared size are run in pieces of the prepared size.
    for (int start = 0; start < numFrames; start += maxFrames)
    {
        // With maxFrames at 512, a block of 1200 frames runs as 512, 512 and 176.
        const int n = juce::jmin (maxFrames, numFrames - start);
        float* pieces[2] = { channelData[0] + start, numChannels > 1 ? channelData[1] + start : nullptr };
        const juce::dsp::AudioBlock<float> block (pieces, (size_t) numChannels, (size_t) n);

        // The dry copy has to be taken first, because the engine writes its output over the same
        // samples.
        mixer.pushDrySamples (block);

        // One value serves the whole piece; skip covers the other n - 1 frames, so each ramp
        // advances by n in total.
        mix = mixRamp.getNextValue();
        mixRamp.skip (n - 1);
        drive = driveRamp.getNextValue();
        driveRamp.skip (n - 1);

        mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix));

        sendParameters (toneRamp.getNextValue());
        toneRamp.skip (n - 1);

        brenvoxa_PV1_parallel_process_channels (pieces, pieces, n, channels, engine);

        mixer.mixWetSamples (block);
    }
}

void QLParallelDriveStage::reset() noexcept
{
    if (engine != nullptr)
    {
        brenvoxa_PV1_parallel_reset (engine);
        mixer.reset();
    }

    // Only tone jumps; the mix and drive ramps carry on from where they are.
    toneRamp.setCurrentAndTargetValue (tone);
}

void QLParallelDriveStage::setDrive (float newDrive) noexcept
{
    // The range is not limited here: a glide from 0 to 2 is sent as 1 from its midpoint on.
    drive = finiteOr (newDrive, 0.0f);
    driveRamp.setTargetValue (drive);
}

void QLParallelDriveStage::setTone (float newTone) noexcept
{
    tone = finiteOr (newTone, 0.5f);
    toneRamp.setTargetValue (tone);
}

void QLParallelDriveStage::setMix (float newMix) noexcept
{
    mix = finiteOr (newMix, 1.0f);
    mixRamp.setTargetValue (mix);
}

// Tone arrives as an argument because its member holds the target, whereas drive already holds the
// value to send.
void QLParallelDriveStage::sendParameters (float toneValue) noexcept
{
    const float params[6] = { juce::jlimit (0.0f, 1.0f, drive), toneValue, level, 1.0f, 0.0f, toneOnMix ? 1.0f : 0.0f };
    brenvoxa_PV1_parallel_set_parameters (params, 6, engine);
}
