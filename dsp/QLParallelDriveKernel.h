#pragma once

#include "dsp/QLParallelDriveEngine.h"

#include <limits>
#include <vector>

/*  Signal processing of the parallel drive engine and the record behind its opaque handle.

    Per channel: input high-pass and drive-dependent shelving stage, 8x oversampling by three 2x
    half-band allpass stages, asymmetric soft clipper at the 8x rate, the way back down, asymmetric
    output trim, a fractional delay that rounds the processed path's delay up to a whole number of
    frames, the dry copy delayed by the same number of frames, and a two-pole tone stage on the mix or
    on the processed path alone. Single precision throughout, except the filter-section states and the
    half-band design, which are double precision.
*/

/** Linear, rate-limited ramp of one parameter: moves by at most `step` per frame, never past target. */
struct PV1Ramp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;

    /** Leading entries of the ramp's per-sample array known to hold `current` while it is settled. */
    int filledFrames = 0;
};

/** One-pole low-pass whose complement forms the input high-pass (1.8 ms time constant). */
struct PV1OnePole
{
    float state = 0.0f;
    float d = 0.0f;
    float oneMinusD = 0.0f;
};

/** Filter section made from an analog prototype by the bilinear transform without pre-warping.
    Coefficients are single precision and follow a controlling value; they are recomputed only when
    that value changes. The state is double precision (transposed direct form II). */
struct PV1Section
{
    double s1 = 0.0;
    double s2 = 0.0;
    float w = 0.0f;  // 0.5 / sampleRate
    float w2 = 0.0f; // 0.25 / sampleRate^2

    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float lastValue = std::numeric_limits<float>::quiet_NaN();
};

/** One 2x half-band stage (up- and downsampler) for two channels. */
struct PV1HalfBandStage
{
    int channels = 0;
    int bufferLength = 0; // 2 x maxLowFrames samples per channel
    int maxLowFrames = 0;
    std::vector<float> bufferData;
    float* buffer[2] = { nullptr, nullptr };

    /** Allpass coefficients in path order: path A is the first (size + 1) / 2 entries, path B the rest. */
    std::vector<float> upCoefficients, downCoefficients;
    std::vector<float> upStates, downStates; // channels x list length
    float heldSample[2] = { 0.0f, 0.0f };

    /** Phase delay of the up and down lists together, in samples of the higher rate. */
    double latency = 0.0;
};

/** Three cascaded 2x stages: 1x to 8x and back. */
struct PV1Oversampler
{
    int channels = 2;
    int maxFrames = 0;
    PV1HalfBandStage stages[3];
};

/** Two-channel delay of delayInt + delayFrac samples, linearly interpolated. */
struct PV1DelayLine
{
    int channels = 0;
    int capacity = 0;
    int delayInt = 0;
    float delayFrac = 0.0f;
    std::vector<float> buffer;
    int writePos[2] = { 0, 0 };

    /** Allocates a zeroed buffer. [message thread] */
    void setSize (int numChannels, int newCapacity);

    /** Sets the delay in samples, limited to 0 .. capacity - 2. */
    void setDelay (float delaySamples) noexcept;

    /** Writes one sample of a channel and returns the delayed one. [audio thread] */
    float process (int channel, float x) noexcept;

    /** Zeroes the contents and write positions. [audio thread] */
    void clear() noexcept;
};

struct brenvoxa_PV1_parallel_engine
{
    double sampleRate = 0.0;
    int maxFrames = 0;

    PV1Ramp driveRamp, toneRamp, levelRamp, wetRamp, dryRamp;
    bool rampsInitialised = false;

    PV1OnePole inputLowPass[2];
    PV1Section inputSection[2];
    PV1Section toneSection[2];
    PV1Oversampler oversampler;
    float groupDelay = 0.0f;

    std::vector<float> driveValues, toneValues, levelValues, wetValues, dryValues;

    std::vector<float> dryCopyData;
    float* dryCopy[2] = { nullptr, nullptr };

    PV1DelayLine wetDelay, dryDelay;
    float wetFraction = 0.0f;
    int latencyFrames = 0;
    bool toneOnWetOnly = false;

    std::vector<float> scratchData;
    float* scratch[2] = { nullptr, nullptr };
};

namespace pv1
{
    /** Largest block create accepts; keeps the 8x buffer lengths within int. */
    static constexpr int maxSupportedFrames = std::numeric_limits<int>::max() / 16;

    /** Sets up a zeroed record for maxFrames and sampleRate: ramp steps, filter constants, the
        oversampler designs, the latency and the delay lines, and sizes every buffer. Throws
        std::bad_alloc when memory cannot be obtained. [message thread] */
    void setup (brenvoxa_PV1_parallel_engine& engine, int maxFrames, float sampleRate);

    /** Processes one block. On entry engine.dryCopy holds the (finite) input of each processed channel;
        the result is written to work[0 .. numChannels - 1]. numChannels is 1 or 2 and frames
        1 .. maxFrames. [audio thread] */
    void processBlock (brenvoxa_PV1_parallel_engine& engine, float* const* work, int numChannels, int frames) noexcept;

    /** Clears the audio history and rampsInitialised; parameters and designs are kept. [audio thread] */
    void resetHistory (brenvoxa_PV1_parallel_engine& engine) noexcept;

    /** Advances the five ramps frame by frame, filling the per-sample value arrays. [audio thread] */
    void advanceRamps (brenvoxa_PV1_parallel_engine& engine, int frames) noexcept;

    /** Half-band allpass coefficients in path order for a transition width (fraction of the higher rate)
        and a stop-band attenuation in dB (negative). [message thread] */
    std::vector<float> designHalfBand (double transitionWidth, double attenuationDb);

    /** Low-frequency phase delay of a coefficient list, in samples of the higher rate. */
    double phaseDelay (const std::vector<float>& coefficients);

    /** The soft clipper of the 8x rate: 0 -> 0, 1 -> 0.7217880, -1 -> -0.9732427, tending to +-1. */
    float clipSample (float x) noexcept;

    /** The asymmetric output trim: negative samples x 0.446, then every sample x 0.630305. */
    inline float trimSample (float x) noexcept
    {
        return (x < 0.0f ? x * 0.446f : x) * 0.630305f;
    }

    /** Tone-stage prototype (m1 s + P) / (s^2 + Q s + K) for a tone-ramp value 0..1. */
    struct TonePrototype
    {
        float m1, p, q, k;
    };

    TonePrototype tonePrototype (float toneValue) noexcept;

    /** Upsamples `frames` samples of a channel into 2 x frames samples. [audio thread] */
    void upsample (PV1HalfBandStage& stage, int channel, const float* in, float* out, int frames) noexcept;

    /** Downsamples 2 x frames samples of a channel into `frames` samples. [audio thread] */
    void downsample (PV1HalfBandStage& stage, int channel, const float* in, float* out, int frames) noexcept;
} // namespace pv1
