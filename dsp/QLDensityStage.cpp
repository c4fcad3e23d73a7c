#include "dsp/QLDensityStage.h"

#include "dsp/QLExtendedSine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
    /** Inputs below this magnitude are replaced by guard noise so that no denormal enters the filters. */
    constexpr long double guardThreshold = 1.2e-38L;
    /** Argument scale and limit of a sine pass (just above pi / 2). */
    constexpr long double sinePassScale = 1.57079633L;
    /** 1 / 44100: the high-pass corner scales with the rate. */
    constexpr double rateScale = 2.2675736961451248e-05;
    constexpr double maxLowPassCoefficient = 0.999;
    constexpr long double ditherRangeScale = 1.0L / 2147483647.0L;
    constexpr long double floatLimit = FLT_MAX;

    /** Tiny deterministic noise, 0 .. 1.6e-15, from a channel's guard seed. */
    inline long double nextGuardNoise (uint32_t& seed) noexcept
    {
        seed = (seed % 1700021u) + 1u;
        uint32_t v = (seed * seed) % 170003u;
        v = (v * v) % 17011u;
        v = (v * v) % 1709u;
        v = (v * v) % 173u;
        v = (v * v) % 17u;
        return (long double) v * 1.0e-8L * 1.0e-8L;
    }

    /** One sine pass: sign (y) sin (min (|y| c, c)), c just above pi / 2. */
    inline long double sinePass (long double y) noexcept
    {
        const long double s = QLExtendedSine::sine (std::min (std::abs (y) * sinePassScale, sinePassScale));
        return y > 0.0L ? s : -s;
    }

    /** 2^(e - 24), e being the binary exponent of y in single precision (y = m 2^e, 0.5 <= |m| < 1; e = 0
        for 0): one single-precision step of y. */
    inline long double ditherStep (long double y) noexcept
    {
        const float rounded = (float) y;
        uint32_t bits;
        std::memcpy (&bits, &rounded, sizeof (bits));
        const uint32_t biased = (bits >> 23) & 0xffu;

        if (biased != 0)
        {
            // e = biased - 126, so 2^(e - 24) = 2^(biased - 150), always a normal double.
            const uint64_t doubleBits = (uint64_t) ((int64_t) biased - 150 + 1023) << 52;
            double step;
            std::memcpy (&step, &doubleBits, sizeof (step));
            return step;
        }

        int exponent = 0;
        std::frexp (rounded, &exponent);
        return std::ldexp (1.0L, exponent - 24);
    }

    inline double lowPassCoefficient (double h, double rate) noexcept
    {
        return std::clamp (h * h * h / rate, 0.0, maxLowPassCoefficient);
    }
} // namespace

//==============================================================================
QLDensityStage::QLDensityStage()
{
    mixer.setWetMixProportion (0.45f);
}

void QLDensityStage::prepare (double sampleRate, int maxBlockSize, float highPassControl, float amount)
{
    const double rate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;

    highPass = std::isfinite (highPassControl) ? std::clamp (highPassControl, 0.0f, 1.0f) : 0.0f;
    setParameters (kernel, drive, highPass, makeUp, wet);

    kernel.sampleRate = rate;
    const int kernelRampLength = (int) std::floor (0.02 * rate);
    kernel.highPassRamp.reset (kernelRampLength);
    kernel.highPassOnRamp.reset (kernelRampLength);
    kernel.highPassRamp.setCurrentAndTargetValue ((double) kernel.highPass);
    kernel.highPassOnRamp.setCurrentAndTargetValue (kernel.highPass > 0.0f ? 1.0 : 0.0);

    // 0.02 in single precision: 881 samples at 44.1 kHz.
    driveRamp.reset ((int) std::floor ((double) 0.02f * rate));
    driveRamp.setCurrentAndTargetValue (0.7f);

    preparedBlockSize = std::max (1, maxBlockSize);
    enabled = true;
    wet = 1.0f;

    // Set fully wet before preparing: prepare makes the mixer jump to its proportion, a later change would
    // glide over 50 ms from the construction value.
    mixer.setWetMixProportion (1.0f);
    mixer.prepare ({ rate, (juce::uint32) preparedBlockSize, (juce::uint32) maxChannels });

    drive = amount;
    driveRamp.setTargetValue (amount);
}

void QLDensityStage::reset() noexcept
{
    kernel.previousDither = {};
    kernel.lowPassA = {};
    kernel.lowPassB = {};
    kernel.usePhaseA = true;
    kernel.drive = 0.2f;
    kernel.highPass = 0.0f;
    kernel.makeUp = 1.0f;
    kernel.wet = 1.0f;
    kernel.highPassRamp.setCurrentAndTargetValue (0.0);
    kernel.highPassOnRamp.setCurrentAndTargetValue (0.0);
}

void QLDensityStage::setParameters (KernelState& k, float newDrive, float newHighPass, float newMakeUp,
                                    float newWet) noexcept
{
    k.drive = std::isfinite (newDrive) ? std::clamp (newDrive, 0.0f, 1.0f) : 0.2f;
    k.highPass = std::isfinite (newHighPass) ? std::clamp (newHighPass, 0.0f, 1.0f) : 0.0f;
    k.makeUp = std::isfinite (newMakeUp) ? std::clamp (newMakeUp, 0.0f, 1.0f) : 1.0f;
    k.wet = std::isfinite (newWet) ? std::clamp (newWet, 0.0f, 1.0f) : 1.0f;

    k.highPassRamp.setTargetValue ((double) k.highPass);
    k.highPassOnRamp.setTargetValue (k.highPass > 0.0f ? 1.0 : 0.0);
}

//==============================================================================
void QLDensityStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! enabled || preparedBlockSize <= 0)
        return;

    const int numChannels = std::min (buffer.getNumChannels(), maxChannels);
    const int numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();

    // The mixer holds at most one prepared block of dry samples.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processPiece (channels, numChannels, start, std::min (preparedBlockSize, numSamples - start));
}

void QLDensityStage::processPiece (float* const* channels, int numChannels, int startSample, int numSamples) noexcept
{
    // A non-finite sample would stay in the high-pass states for good and turn the mixer's silent dry
    // share into NaN; it counts as silence (and so gets guard noise).
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* data = channels[ch] + startSample;

        for (int i = 0; i < numSamples; ++i)
            data[i] = std::isfinite (data[i]) ? data[i] : 0.0f;
    }

    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) startSample, (size_t) numSamples);
    mixer.pushDrySamples (block);

    if (! driveRamp.isSmoothing())
    {
        const float value = driveRamp.getCurrentValue();
        makeUp = 1.0f - 0.65f * value;
        setParameters (kernel, value, highPass, makeUp, wet);
        processKernel (kernel, channels, numChannels, startSample, numSamples);
    }
    else
    {
        // One sample at a time so that the saturator follows the gliding drive smoothly.
        for (int i = 0; i < numSamples; ++i)
        {
            const float value = driveRamp.getNextValue();
            makeUp = 1.0f - 0.65f * value;
            setParameters (kernel, value, highPass, makeUp, wet);
            processKernel (kernel, channels, numChannels, startSample + i, 1);
        }
    }

    mixer.mixWetSamples (block);
}

void QLDensityStage::processKernel (KernelState& k, juce::AudioBuffer<float>& buffer) noexcept
{
    processKernel (k, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, buffer.getNumSamples());
}

void QLDensityStage::processKernel (KernelState& k, float* const* channels, int numChannels, int startSample,
                                    int numSamples) noexcept
{
    numChannels = std::min (numChannels, maxChannels);

    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Pass count A = o |o| (-1 at drive 0, 0 at 0.2, 16 at 1); r, the blend of the last pass, is |o| reduced
    // into 0..1.
    const double o = 5.0 * (double) k.drive - 1.0;
    const double passCurve = o * std::abs (o);
    double blendValue = std::abs (o);

    while (blendValue > 1.0)
        blendValue -= 1.0;

    int fullPasses = 0;

    for (double v = passCurve; v > 1.0; v -= 1.0)
        ++fullPasses;

    const long double blend = blendValue;
    const bool expanding = passCurve <= 0.0;
    const bool applyMakeUp = k.makeUp < 1.0f;
    const long double makeUpGain = k.makeUp;
    const bool applyWet = k.wet < 1.0f;
    const long double wetGain = k.wet;
    const double rate = k.sampleRate * rateScale;

    const bool highPassSteady = ! k.highPassRamp.isSmoothing() && ! k.highPassOnRamp.isSmoothing();
    double g = k.highPassOnRamp.getTargetValue();
    double a = lowPassCoefficient (k.highPassRamp.getTargetValue(), rate);

    const int endSample = startSample + numSamples;

    for (int i = startSample; i < endSample; ++i)
    {
        if (! highPassSteady)
        {
            a = lowPassCoefficient (k.highPassRamp.getNextValue(), rate);
            g = k.highPassOnRamp.getNextValue();
        }

        long double x[maxChannels] {}, y[maxChannels] {};

        for (int ch = 0; ch < numChannels; ++ch)
        {
            x[ch] = channels[ch][i];

            if (std::abs (x[ch]) < guardThreshold)
                x[ch] = nextGuardNoise (k.guardSeeds[(size_t) ch]);

            double& lowPass = k.usePhaseA ? k.lowPassA[(size_t) ch] : k.lowPassB[(size_t) ch];
            lowPass = (double) (a * x[ch] + (1.0L - a) * lowPass);
            y[ch] = x[ch] - g * lowPass;
        }

        // The channels' pass chains are independent: run them side by side so that they overlap.
        if (numChannels == 2)
        {
            for (int p = 0; p < fullPasses; ++p)
            {
                y[0] = sinePass (y[0]);
                y[1] = sinePass (y[1]);
            }
        }
        else
        {
            for (int p = 0; p < fullPasses; ++p)
                y[0] = sinePass (y[0]);
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            long double v = y[ch];

            if (blend > 0.0L)
            {
                const long double m = std::min (std::abs (v) * sinePassScale, sinePassScale);
                const long double s = expanding ? 1.0L - QLExtendedSine::cosine (m) : QLExtendedSine::sine (m);
                v = (1.0L - blend) * v + blend * (v > 0.0L ? s : -s);
            }

            if (applyMakeUp)
                v *= makeUpGain;

            if (applyWet)
                v = x[ch] * (1.0L - wetGain) + v * wetGain;

            long double& previous = k.previousDither[(size_t) ch];
            const long double d = (long double) k.ditherSource() * ditherRangeScale * ditherStep (v);
            v += d - previous;
            previous = d;

            // Only a huge input can leave the single-precision range; keep the output finite.
            channels[ch][i] = (float) std::clamp (v, -floatLimit, floatLimit);
        }

        k.usePhaseA = ! k.usePhaseA;
    }
}
