#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <random>

/** The density stage as it was before its own sine and cosine replaced the library's: the reference that
    the stage's output is compared with. Not part of the program.

    The "Density" algorithm of a drive/effect slot, prepared for one channel.

    Per sample: a switchable first-order high-pass, a chain of sine saturator passes whose count follows
    the drive (an expanding 1 - cos curve at drive 0, clean at 0.2, sixteen passes at 1), a make-up gain of
    1 - 0.65 x drive, a guard that replaces near-zero input with tiny noise, and a first-order high-passed
    dither of one single-precision step. The shaping runs in extended precision; the output is single
    precision. The result passes through the stage's own dry/wet mixer, which prepare() sets fully wet.

    The owner writes drive, driveRamp's target and highPass before every block, then calls process(). */
class QLDensityStageReference
{
public:
    /** The per-sample processor: filter states, dither and guard state and the smoothed high-pass. */
    struct KernelState
    {
        double sampleRate = 44100.0;
        /** Dither value of the previous sample, per channel. */
        std::array<long double, 2> previousDither {};
        /** The two alternating low-pass states of the high-pass, per channel. */
        std::array<double, 2> lowPassA {}, lowPassB {};
        /** Which state pair the next sample uses; flips every sample. */
        bool usePhaseA = true;

        float drive = 0.2f, highPass = 0.0f, makeUp = 1.0f, wet = 1.0f;
        /** Smoothed high-pass control, and 1 / 0 for the high-pass on / off. */
        juce::SmoothedValue<double> highPassRamp, highPassOnRamp;

        /** Near-zero guard seeds, per channel. Owned by the instance so that stages on different threads
            never share them; never reset. */
        std::array<uint32_t, 2> guardSeeds {};
        /** Uniform source of the dither, owned by the instance (no shared or locking generator). */
        std::minstd_rand ditherSource;
    };

    /** The largest number of channels the kernel processes; further channels are left untouched. */
    static constexpr int maxChannels = 2;

    QLDensityStageReference();

    //==============================================================================
    /** Sizes the mixer, sets the ramp lengths (20 ms) and sets the stage fully wet. The drive glides from 0.7
        to amount over the first 20 ms after every prepare. highPassControl 0..1 (0 when not finite).
        A non-positive or non-finite sampleRate counts as 44100. [message thread, never during process] */
    void prepare (double sampleRate, int maxBlockSize, float highPassControl, float amount);

    /** Processes up to two channels in place. Does nothing before prepare() or while enabled is false.
        Blocks longer than the prepared size are processed in pieces. [audio thread] */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Returns the kernel to its construction values; sample rate, ramp lengths and the guard seeds are
        kept. [audio thread] */
    void reset() noexcept;

    //==============================================================================
    /** Stores the kernel's parameters and sets its high-pass ramp targets. drive and highPass are clamped to
        0..1 (0.2 and 0 when not finite), makeUp and wet to 0..1 (1 when not finite). [audio thread] */
    static void setParameters (KernelState& kernel, float drive, float highPass, float makeUp, float wet) noexcept;

    /** Runs the kernel in place on the first one or two channels of buffer. [audio thread] */
    static void processKernel (KernelState& kernel, juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    /** Drive amount 0..1; the owner sets it and driveRamp's target before every block. [audio thread] */
    float drive = 0.0f;
    /** High-pass control 0..1; the owner sets it before every block. [audio thread] */
    float highPass = 0.0f;
    /** Smoothing of the drive amount (20 ms after prepare). [audio thread] */
    juce::SmoothedValue<float> driveRamp;
    /** Kernel wet factor 0..1; the owner keeps it at 1. [audio thread] */
    float wet = 1.0f;
    /** process() does nothing while false. [audio thread] */
    bool enabled = true;

private:
    static void processKernel (KernelState& kernel, float* const* channels, int numChannels, int startSample,
                               int numSamples) noexcept;
    void processPiece (float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

    KernelState kernel;
    float makeUp = 1.0f;
    juce::dsp::DryWetMixer<float> mixer { 0 };
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (QLDensityStageReference)
};
