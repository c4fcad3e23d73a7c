#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** The "Crush" algorithm of a drive/effect slot: saturation and bit reduction.

    Per sample: an optional low split that keeps the lows out of the processing, a bias and a drive gain, one
    of five wave shapers, a quantiser whose number of levels follows the depth on a hyperbolic curve, a DC
    blocker, a high cut with a tilt, an output gain with automatic drive compensation and a dry/wet mix.
    All parameters arrive in one record per block and are smoothed with linear ramps. The stage can run an
    oversampler of its own; the drive/effect engine runs it inside its own 2x oversampler instead.

    The stage never emits a non-finite sample or one outside -1..1. */
class QLCrushStage
{
public:
    /** One block's settings. The stage clamps each value to the range given; a value that is not finite
        takes the replacement in brackets. The defaults are the stage's construction values. */
    struct Parameters
    {
        float depth = 0.0f;                ///< bit-reduction depth 0..1 (0)
        float driveDb = 0.0f;              ///< drive gain, -96..48 dB (0)
        float bias = 0.0f;                 ///< offset added before the gain, -1..1 (0)
        float outputDb = 0.0f;             ///< output gain, -96..24 dB (0)
        float mix = 1.0f;                  ///< wet proportion 0..1 (1)
        bool bypass = false;               ///< mix target 0 when true
        int oversamplingFactor = 1;        ///< 1 = none; 2, 4 or 8 = own oversampler
        int oversamplingType = 0;          ///< 1 = linear-phase FIR half-band, otherwise polyphase IIR
        int shaper = 1;                    ///< 0 none, 1 tanh, 2 asymmetric tanh, 3 cubic, 4 hard
        float shape = 0.0f;                ///< shaper amount 0..1 (0)
        bool dcBlock = true;               ///< DC blocker on
        float dcFrequency = 10.0f;         ///< DC blocker corner, 1..80 Hz (10)
        bool filters = true;               ///< low split and high cut on
        float lowSplitFrequency = 20.0f;   ///< low split corner, 20..1000 Hz (20)
        float highCutFrequency = 20000.0f; ///< high cut corner, 1000..24000 Hz (20000)
        float tilt = 0.0f;                 ///< blend against the high cut, -1..1 (0)
        float autoGain = 0.0f;             ///< amount of drive compensation 0..1 (0)
    };

    QLCrushStage();
    ~QLCrushStage();

    //==============================================================================
    /** Sizes the buffers for the spec's channels and block size, creates the own oversampler for the
        factor and type last set, computes the filters and applies the stored parameters without ramps.
        A non-positive sample rate counts as 44100. [message thread, never during process] */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clamps and stores the record and sets the ramp targets (20 ms; the mix 10 ms). An unchanged value
        starts no ramp. A changed oversampling factor or type takes effect at the next prepare(), as the
        oversampler is created there only. [audio thread, before process] */
    void setParameters (const Parameters& newParameters) noexcept;

    /** Processes the block in place. Blocks that are empty, have more channels than prepared or are
        longer than the prepared block size are left untouched. [audio thread] */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Clears the oversampler and filter states and applies the stored parameters without ramps.
        [audio thread] */
    void reset() noexcept;

private:
    struct ChannelState
    {
        float lowSplit = 0.0f, highCut = 0.0f, dcX1 = 0.0f, dcY1 = 0.0f;
    };

    /** Values of the shaping chain for one sample or one steady block. */
    struct KernelValues
    {
        float driveGain = 1.0f, bias = 0.0f;
        int shaper = 0;
        float tanhGain = 1.0f, tanhScale = 1.0f;
        float sideGain[2] { 1.0f, 1.0f }, sideScale[2] { 1.0f, 1.0f }; // shaper 2: [0] below zero, [1] above
        float cubicGain = 1.0f, shape = 0.0f;
        float hardLimit = 1.0f;
        double levels = 16777216.0, step = 1.0 / 16777216.0;
    };

    /** Filter switches and coefficients shared by all channels. */
    struct FilterValues
    {
        bool filters = true, dcBlock = true;
        float lowSplitCoefficient = 1.0f, highCutCoefficient = 1.0f, dcCoefficient = 0.995f, tiltGain = 0.0f;
    };

    void createOversampler();
    void computeFilters() noexcept;
    void updateFilterCoefficients() noexcept;
    void setRampLengths() noexcept;
    void jumpToParameters() noexcept;
    void updateQuantiser (float depth) noexcept;
    KernelValues makeKernelValues (float driveGain, float bias, float depth, float shape) noexcept;

    void runKernel (const juce::dsp::AudioBlock<float>& block) noexcept;
    void runOutputStage (const juce::dsp::AudioBlock<float>& block, bool hasDry) noexcept;

    Parameters parameters;

    double sampleRate = 44100.0, processingRate = 44100.0;
    static constexpr double rampTime = 0.02, mixRampTime = 0.01;
    size_t maxBlockSize = 0, channels = 0;
    /** The oversampling in force; a different request in the parameters waits for the next prepare(). */
    int currentFactor = 1, currentType = 0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    float lastDepth = 0.0f;
    double levels = 16777216.0, step = 1.0 / 16777216.0;

    juce::SmoothedValue<float> driveGainRamp { 1.0f }, biasRamp, depthRamp, shapeRamp;
    juce::SmoothedValue<float> outputGainRamp { 1.0f }, autoGainRamp { 1.0f };
    juce::SmoothedValue<float> mixRamp { 1.0f };

    juce::AudioBuffer<float> dryBuffer;
    std::vector<ChannelState> channelStates;

    FilterValues filterValues;
    float dcLastFrequency = -1.0f, lowSplitLastFrequency = -1.0f, highCutLastFrequency = -1.0f;
    double filterLastRate = -1.0;

    JUCE_DECLARE_NON_COPYABLE (QLCrushStage)
};
