/*
 * Distorts audio blocks in place: bias and drive, one of four shaping curves, a bit-depth
 * quantiser and clean-up filters run at the oversampled rate, then output gain and dry mix follow
 * at the host rate. Preparation must come before processing, as it sizes the dry buffer and the
 * per-channel filter states and sets the rate that coefficients and ramp lengths depend on. New
 * parameters are clamped and become ramp targets. Each block then takes a fast path with fixed
 * values when its ramps are at rest, or a per-sample path while one glides. Filter states persist
 * between blocks, so the split into blocks leaves the recursions intact.
 */
#include "dsp/QLCrushStage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    /** Filter states below this are flushed to zero: far below audibility, far above the denormal range,
        so a decaying state neither sticks at a denormal nor keeps a silent output from reaching 0. */
    constexpr float flushThreshold = 1.0e-20f;

    // A NaN passes through, since its comparison is false, so callers must make the value finite
    // first.
    inline float flushTiny (float x) noexcept
    {
        return std::abs (x) < flushThreshold ? 0.0f : x;
    }

    // Both NaN and infinity fail the one comparison, so no separate NaN test is needed.
    inline bool isFiniteValue (float x) noexcept
    {
        return std::abs (x) <= std::numeric_limits<float>::max();
    }

    /** Clamps with min / max so that the compiler emits no data-dependent branch. */
    inline float clampTo (float x, float low, float high) noexcept
    {
        // The argument order matters for a NaN: min hands it on and max then returns low, so the
        // result is the lower bound and not NaN.
        return std::max (low, std::min (x, high));
    }

    /** x clamped to -1..1; a non-finite x (NaN or infinite) becomes 0. */
    inline float clampUnit (float x) noexcept
    {
        return isFiniteValue (x) ? clampTo (x, -1.0f, 1.0f) : 0.0f;
    }

    // Unlike clampUnit, a non-finite x yields a replacement chosen by the caller, so a bad
    // parameter falls back to a usable setting.
    inline float clampOr (float x, float low, float high, float replacement) noexcept
    {
        return std::isfinite (x) ? std::clamp (x, low, high) : replacement;
    }

    /** floor for |t| well inside the 64-bit integer range (the quantiser's |t| <= 2^24 + 0.5). */
    inline double floorOf (double t) noexcept
    {
        // Integer arithmetic keeps the compiler from branching on the sign.
        auto i = (int64_t) t;
        // The cast truncates towards zero, which is one too high for negative fractions: -2.3
        // becomes -2, the comparison holds and 1 is subtracted, giving -3. For 2.7 the cast gives
        // 2 and nothing is subtracted.
        i -= (int64_t) (t < (double) i);
        return (double) i;
    }

    /** tanh from the double-precision exponential: as accurate in single precision as the library's tanhf
        and several times faster. Below 2^-12 tanh (x) rounds to x, beyond 9.1 to +-1 (the clamp keeps the
        exponential on its fast path for strongly driven input). */
    inline float tanhOf (float x) noexcept
    {
        if (std::abs (x) < 0x1.0p-12f)
            return x;

        // Uses tanh (x) = 1 - 2 / (e^2x + 1). The subtraction is done in double because for small
        // x both terms are close to 1 and single precision would lose most digits.
        const double e = std::exp (2.0 * (double) clampTo (x, -9.1f, 9.1f));
        return (float) (1.0 - 2.0 / (e + 1.0));
    }

    inline float decibelsToGain (float decibels) noexcept
    {
        // 20 dB gives 10, 0 dB gives 1 and -6 dB about 0.5.
        return std::pow (10.0f, decibels / 20.0f);
    }

    /** Automatic compensation: -0.5 x autoGain dB per dB of positive drive. */
    inline float autoGainFor (float driveDb, float autoGain) noexcept
    {
        // With 12 dB of drive and autoGain 1 this is -6 dB, a gain of about 0.5. Zero or negative
        // drive is not compensated and gives a gain of 1.
        const float n = driveDb > 0.0f ? -0.5f * driveDb * autoGain : 0.0f;
        return decibelsToGain (n);
    }

    /** One-pole coefficient, corner limited to 20 .. max(20, rate / 2 - 100) Hz. */
    inline float onePoleCoefficient (float frequency, double rate) noexcept
    {
        const auto r = (float) rate;
        // The inner max keeps the upper limit from falling below 20 Hz at very low rates. At 44100
        // Hz the limit is 21950 Hz.
        const float fc = frequency < 20.0f ? 20.0f : std::min (std::max (20.0f, 0.5f * r - 100.0f), frequency);
        // The factor is 2 pi, so 1000 Hz at 48000 Hz gives 1 - exp (-0.131), about 0.123: the
        // share of the remaining distance the state covers per sample.
        return 1.0f - std::exp (-6.2831855f * fc / r);
    }

    /** The shaping chain, run in short chunks of three passes: the low split and drive, the shaper and
        quantiser, then DC blocker, high cut and tilt. The middle pass has no state, so the exponential it
        calls does not interrupt the filter recursions. */
    struct CrushKernel
    {
        // Bounds the scratch array on the stack, so a block of whatever length needs no
        // allocation.
        static constexpr size_t chunkLength = 64;

        // The curve is a template argument, so the choice is made at compile time and the sample
        // loop holds no switch. The gains and scales come ready from makeKernelValues.
        template <int Shaper, typename Values>
        static float shape (float v, const Values& kv) noexcept
        {
            float u;

            if constexpr (Shaper == 1)
            {
                // The scale is 1 / tanh (gain), so an input of +-1 still lands on +-1 however
                // strong the gain.
                u = tanhOf (kv.tanhGain * v) * kv.tanhScale;
            }
            else if constexpr (Shaper == 2)
            {
                const auto side = (size_t) (v >= 0.0f); // 0 below zero, 1 at and above
                u = tanhOf (kv.sideGain[side] * v) * kv.sideScale[side];
            }
            else if constexpr (Shaper == 3)
            {
                // Beyond +-1.5 the cubic is exactly +-1, so clamping w first gives the same curve.
                const float w = clampTo (kv.cubicGain * v, -1.5f, 1.5f);
                // At w = 1.5 this is 1.5 - 3.375 / 6.75 = 1, and the slope there is 0, so the
                // curve joins its flat part smoothly.
                const float c = w - w * w * w / 6.75f;
                // Blends from the straight signal at shape 0 to the full cubic at shape 1.
                u = (c - v) * kv.shape + v;
            }
            else if constexpr (Shaper == 4)
            {
                // Dividing by the limit brings the clipped peaks back to +-1: with a limit of
                // 0.15, an input of 0.1 becomes about 0.67.
                u = clampTo (v, -kv.hardLimit, kv.hardLimit) / kv.hardLimit;
            }
            else
            {
                u = v;
            }

            // Needed because the driven v may be far beyond 1 and some curves let part of it
            // through. The quantiser relies on |u| <= 1 to stay within the range floorOf handles.
            return clampUnit (u);
        }

        template <typename State, typename Values, typename Filters>
        static void drive (const float* in, float* out, size_t n, State& state, const Values& kv,
                           const Filters& fv) noexcept
        {
            const float bias = kv.bias, gain = kv.driveGain;

            if (! fv.filters)
            {
                // Non-finite input is not replaced here, as no recursion could keep it.
                // shapeAndQuantise turns it into 0.
                for (size_t i = 0; i < n; ++i)
                    out[i] = (in[i] + bias) * gain;

                return;
            }

            float lowSplit = state.lowSplit;
            const float coefficient = fv.lowSplitCoefficient;

            for (size_t i = 0; i < n; ++i)
            {
                // A single NaN or infinity entering the recursion would stay in lowSplit for good,
                // so it is replaced before the state sees it.
                const float x = isFiniteValue (in[i]) ? in[i] : 0.0f;
                lowSplit = flushTiny (lowSplit + (x - lowSplit) * coefficient);
                // Subtracting the low-passed signal leaves a high-pass. The bias is added after
                // that, since the split would otherwise remove a constant offset.
                out[i] = (x - lowSplit + bias) * gain;
            }

            state.lowSplit = lowSplit;
        }

        template <int Shaper, typename Values>
        static void shapeAndQuantise (float* data, size_t n, const Values& kv) noexcept
        {
            const double levels = kv.levels, step = kv.step;

            for (size_t i = 0; i < n; ++i)
            {
                const float v = data[i];
                const float shaped = shape<Shaper> (v, kv);
                // Tests v and not the shaped value: the clamps inside the curves can turn a NaN
                // into a finite -1, which would sound as a full-scale click.
                const float u = isFiniteValue (v) ? shaped : 0.0f;
                // Rounds to the nearest multiple of step, halves upwards: with 2 levels, 0.3 gives
                // floor (1.1) = 1, so 0.5. Double precision is needed because at 2^24 levels a
                // float could not hold the added half.
                const double q = floorOf ((double) u * levels + 0.5) * step;
                // Levels need not be whole, so rounding can overshoot: with 2.5 levels, an input
                // of 1 gives 3 x 0.4 = 1.2.
                data[i] = (float) std::max (-1.0, std::min (q, 1.0));
            }
        }

        template <typename State, typename Filters>
        static void filter (const float* in, float* out, size_t n, State& state, const Filters& fv) noexcept
        {
            // The states are worked on as locals and written back at the end. Writes through out
            // could otherwise alias the float members and force a reload per sample.
            float highCut = state.highCut, dcX1 = state.dcX1, dcY1 = state.dcY1;
            const bool filters = fv.filters, dcBlock = fv.dcBlock;
            const float dcCoefficient = fv.dcCoefficient, highCutCoefficient = fv.highCutCoefficient;
            const float tiltGain = fv.tiltGain;

            for (size_t i = 0; i < n; ++i)
            {
                float y = in[i];

                if (dcBlock)
                {
                    // The change in input plus a decaying share of the last output: a constant
                    // input adds nothing and fades away, which removes the offset that bias
                    // leaves.
                    const float blocked = dcCoefficient * dcY1 + (y - dcX1);
                    // Has to store the unfiltered input before y is overwritten below.
                    dcX1 = y;
                    dcY1 = flushTiny (isFiniteValue (blocked) ? blocked : 0.0f);
                    y = dcY1;
                }

                if (filters)
                {
                    highCut = flushTiny (highCut + (y - highCut) * highCutCoefficient);
                    // y - highCut is the part above the corner. A gain of -1 leaves just the
                    // low-passed signal, 0 leaves y unchanged and 0.15 lifts the highs by 15
                    // percent of that part.
                    y = y + (y - highCut) * tiltGain;
                }

                // The DC blocker and the tilt can both push a sample past +-1, and the output
                // stage relies on a finite wet signal.
                out[i] = clampUnit (y);
            }

            state.highCut = highCut;
            state.dcX1 = dcX1;
            state.dcY1 = dcY1;
        }

        template <int Shaper, typename State, typename Values, typename Filters>
        static void run (float* data, size_t n, State& state, const Values& kv, const Filters& fv) noexcept
        {
            float scratch[chunkLength];

            for (size_t start = 0; start < n; start += chunkLength)
            {
                // The last chunk may be short: 150 samples run as 64, 64 and 22. The scratch array
                // carries the data between passes, and the result replaces the input.
                const size_t length = std::min (chunkLength, n - start);
                drive (data + start, scratch, length, state, kv, fv);
                shapeAndQuantise<Shaper> (scratch, length, kv);
                filter (scratch, data + start, length, state, fv);
            }
        }

        template <typename State, typename Values, typename Filters>
        static void dispatch (float* data, size_t n, State& state, const Values& kv, const Filters& fv) noexcept
        {
            // The switch runs once per call, not per sample. Numbers other than 1 to 4 select the
            // plain path without a curve.
            switch (kv.shaper)
            {
                case 1: run<1> (data, n, state, kv, fv); break;
                case 2: run<2> (data, n, state, kv, fv); break;
                case 3: run<3> (data, n, state, kv, fv); break;
                case 4: run<4> (data, n, state, kv, fv); break;
                default: run<0> (data, n, state, kv, fv); break;
            }
        }
    };
} // namespace

//==============================================================================
QLCrushStage::QLCrushStage() = default;
QLCrushStage::~QLCrushStage() = default;

// Allocates, so it belongs outside the audio callback. The oversampler comes first because it sets
// processingRate, which the filters and ramp lengths use. The quantiser comes last because it
// reads the depth that jumpToParameters has just set.
void QLCrushStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0) ? spec.sampleRate : 44100.0;
    maxBlockSize = spec.maximumBlockSize;
    channels = spec.numChannels;

    dryBuffer.setSize ((int) channels, (int) maxBlockSize);
    channelStates.assign (channels, ChannelState {});

    createOversampler();
    computeFilters();
    setRampLengths();
    jumpToParameters();
    updateQuantiser (depthRamp.getCurrentValue());
}

void QLCrushStage::createOversampler()
{
    // Factor and type are taken over here alone, so a change made through setParameters has no
    // effect until the next prepare.
    currentFactor = parameters.oversamplingFactor;
    currentType = parameters.oversamplingType;

    // Each stage doubles the rate, so the factor is rounded down to 1, 2, 4 or 8: a factor of 6
    // gives 2 stages, which is 4 times.
    const int stages = currentFactor > 1 ? (currentFactor < 4 ? 1 : (currentFactor < 8 ? 2 : 3)) : 0;
    processingRate = (double) (1 << stages) * sampleRate;

    oversampler.reset();

    if (stages > 0 && channels > 0)
    {
        using Oversampling = juce::dsp::Oversampling<float>;
        const auto type =
            currentType == 1 ? Oversampling::filterHalfBandFIREquiripple : Oversampling::filterHalfBandPolyphaseIIR;
        // The last two arguments ask for the maximum quality filters and leave the latency
        // fractional instead of rounding it to whole samples.
        oversampler = std::make_unique<Oversampling> (channels, (size_t) stages, type, true, false);
        oversampler->initProcessing (std::max<size_t> (1, maxBlockSize));
        oversampler->reset();
    }
}

void QLCrushStage::computeFilters() noexcept
{
    // No real rate equals -1, so this forces all three coefficients to be recomputed.
    filterLastRate = -1.0;
    updateFilterCoefficients();
    std::fill (channelStates.begin(), channelStates.end(), ChannelState {});
}

void QLCrushStage::updateFilterCoefficients() noexcept
{
    const double rate = processingRate > 0.0 ? processingRate : 44100.0;
    // Each exponential is recomputed just when its own frequency or the shared rate has changed,
    // which keeps frequent parameter updates cheap.
    const bool rateChanged = rate != filterLastRate;

    if (rateChanged || parameters.dcFrequency != dcLastFrequency)
    {
        // The pole of the DC blocker: 10 Hz at 48000 Hz gives exp (-0.00131), about 0.9987. A
        // higher frequency lowers it and removes offsets faster.
        filterValues.dcCoefficient =
            (float) std::exp (-2.0 * juce::MathConstants<double>::pi * (double) parameters.dcFrequency / rate);
        dcLastFrequency = parameters.dcFrequency;
    }

    if (rateChanged || parameters.lowSplitFrequency != lowSplitLastFrequency)
    {
        filterValues.lowSplitCoefficient = onePoleCoefficient (parameters.lowSplitFrequency, rate);
        lowSplitLastFrequency = parameters.lowSplitFrequency;
    }

    if (rateChanged || parameters.highCutFrequency != highCutLastFrequency)
    {
        filterValues.highCutCoefficient = onePoleCoefficient (parameters.highCutFrequency, rate);
        highCutLastFrequency = parameters.highCutFrequency;
    }

    filterLastRate = rate;
    filterValues.filters = parameters.filters;
    filterValues.dcBlock = parameters.dcBlock;
    // q - (state - q) T for T < 0 and q + (q - state) 0.15 T for T > 0, as one gain on (q - state).
    filterValues.tiltGain = parameters.tilt < 0.0f ? parameters.tilt : 0.15f * parameters.tilt;
}

void QLCrushStage::setRampLengths() noexcept
{
    // These four ramps advance once per oversampled sample, so their length follows
    // processingRate. The output ramps below advance at the host rate, which gives drive and
    // output the same glide time.
    const int kernelLength = (int) std::floor (processingRate * rampTime);
    driveGainRamp.reset (kernelLength);
    biasRamp.reset (kernelLength);
    depthRamp.reset (kernelLength);
    shapeRamp.reset (kernelLength);

    const int outputLength = (int) std::floor (rampTime * sampleRate);
    outputGainRamp.reset (outputLength);
    autoGainRamp.reset (outputLength);
    mixRamp.reset ((int) std::floor (sampleRate * mixRampTime));
}

void QLCrushStage::jumpToParameters() noexcept
{
    driveGainRamp.setCurrentAndTargetValue (decibelsToGain (parameters.driveDb));
    biasRamp.setCurrentAndTargetValue (parameters.bias);
    outputGainRamp.setCurrentAndTargetValue (decibelsToGain (parameters.outputDb));
    // Bypass is a mix of 0, so switching it fades between wet and dry, and the kernel keeps
    // running with its filter states up to date.
    mixRamp.setCurrentAndTargetValue (parameters.bypass ? 0.0f : parameters.mix);
    depthRamp.setCurrentAndTargetValue (parameters.depth);
    shapeRamp.setCurrentAndTargetValue (parameters.shape);
    autoGainRamp.setCurrentAndTargetValue (autoGainFor (parameters.driveDb, parameters.autoGain));
}

void QLCrushStage::setParameters (const Parameters& p) noexcept
{
    // Starts from a full copy, so switches and selectors that need no clamping are carried over as
    // given.
    Parameters next = p;
    next.depth = clampOr (p.depth, 0.0f, 1.0f, 0.0f);
    next.driveDb = clampOr (p.driveDb, -96.0f, 48.0f, 0.0f);
    next.bias = clampOr (p.bias, -1.0f, 1.0f, 0.0f);
    next.outputDb = clampOr (p.outputDb, -96.0f, 24.0f, 0.0f);
    next.mix = clampOr (p.mix, 0.0f, 1.0f, 1.0f);
    next.shape = clampOr (p.shape, 0.0f, 1.0f, 0.0f);
    next.dcFrequency = clampOr (p.dcFrequency, 1.0f, 80.0f, 10.0f);
    next.lowSplitFrequency = clampOr (p.lowSplitFrequency, 20.0f, 1000.0f, 20.0f);
    next.highCutFrequency = clampOr (p.highCutFrequency, 1000.0f, 24000.0f, 20000.0f);
    next.tilt = clampOr (p.tilt, -1.0f, 1.0f, 0.0f);
    next.autoGain = clampOr (p.autoGain, 0.0f, 1.0f, 0.0f);

    const Parameters previous = parameters;
    parameters = next;

    // Every ramp's target is the value of its stored field, so an unchanged field needs no new target (and
    // no power of ten).
    if (next.driveDb != previous.driveDb)
        driveGainRamp.setTargetValue (decibelsToGain (next.driveDb));

    if (next.outputDb != previous.outputDb)
        outputGainRamp.setTargetValue (decibelsToGain (next.outputDb));

    // The compensation depends on both fields, so a change in either one needs a new target.
    if (next.driveDb != previous.driveDb || next.autoGain != previous.autoGain)
        autoGainRamp.setTargetValue (autoGainFor (next.driveDb, next.autoGain));

    biasRamp.setTargetValue (next.bias);
    mixRamp.setTargetValue (next.bypass ? 0.0f : next.mix);
    depthRamp.setTargetValue (next.depth);
    shapeRamp.setTargetValue (next.shape);

    // Coefficients change at once, without a ramp. The filter states are kept, so the filters
    // carry on from where they were.
    updateFilterCoefficients();
}

// Clears the signal history and ends glides by jumping to the stored parameters. The oversampler
// object and the coefficients stay, so nothing is rebuilt.
void QLCrushStage::reset() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();

    std::fill (channelStates.begin(), channelStates.end(), ChannelState {});
    setRampLengths();
    jumpToParameters();

    if (depthRamp.getCurrentValue() != lastDepth)
        updateQuantiser (depthRamp.getCurrentValue());
}

//==============================================================================
void QLCrushStage::updateQuantiser (float depth) noexcept
{
    lastDepth = depth;
    // Depth 0 gives 24 bits, depth 1 none (levels -1, 0 and 1 only).
    const double bits = 1.0416666666666667 / ((double) depth + 0.041666666666666664) - 1.0;
    // Depth 0.1 gives about 6.35 bits and so roughly 82 levels per unit, depth 0.5 about 0.92 bits
    // and 1.9 levels. The limits at 0 and 24 bits also absorb rounding errors at the two ends.
    levels = bits < 0.0 ? 1.0 : std::exp2 (std::min (24.0, bits));
    step = levels > 0x1.0p-52 ? 1.0 / levels : 1.0;
}

QLCrushStage::KernelValues QLCrushStage::makeKernelValues (float driveGain, float bias, float depth,
                                                           float shape) noexcept
{
    // lastDepth says which depth levels and step belong to, so the power of two is computed again
    // just when depth moves. This has to precede the copies below.
    if (depth != lastDepth)
        updateQuantiser (depth);

    KernelValues kv;
    kv.driveGain = driveGain;
    kv.bias = bias;
    kv.levels = levels;
    kv.step = step;
    kv.shape = shape;
    // A shape at or below 1e-6 also selects 0, so the signal goes to the quantiser without a
    // curve.
    kv.shaper = (shape > 1.0e-6f && parameters.shaper >= 1 && parameters.shaper <= 4) ? parameters.shaper : 0;

    // 1 / tanh (K), or 1 where tanh (K) is not positive.
    const auto scale = [] (float k)
    {
        const float t = tanhOf (k);
        return t > 0.0f ? 1.0f / t : 1.0f;
    };

    switch (kv.shaper)
    {
        case 1:
            // Runs from 1 at shape 0 to 25 at shape 1.
            kv.tanhGain = 24.0f * shape + 1.0f;
            kv.tanhScale = scale (kv.tanhGain);
            break;

        case 2:
        {
            const float r = std::clamp (bias, -1.0f, 1.0f);
            // The bias makes one side saturate harder: at shape 1 and bias 0.5 the positive side
            // gets 5 + 18 + 1 = 24 and the negative side 19. Each side has its own scale, so both
            // still reach full level.
            kv.sideGain[1] = shape * (std::max (0.0f, r) * 10.0f + 18.0f) + 1.0f;
            kv.sideGain[0] = shape * (std::max (0.0f, -r) * 10.0f + 18.0f) + 1.0f;
            kv.sideScale[1] = scale (kv.sideGain[1]);
            kv.sideScale[0] = scale (kv.sideGain[0]);
            break;
        }

        case 3: kv.cubicGain = 12.0f * shape + 1.0f; break;

        // Falls from 1 to 0.15 as shape rises and stays above zero, which the division in the
        // curve needs.
        case 4: kv.hardLimit = 1.0f - 0.85f * shape; break;

        default: break;
    }

    return kv;
}

//==============================================================================
void QLCrushStage::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t numChannels = block.getNumChannels();
    const size_t numSamples = block.getNumSamples();

    // The dry buffer, states and oversampler are sized by prepare, so a block larger than that is
    // left unchanged rather than overrunning them.
    if (numChannels < 1 || numSamples < 1 || numChannels > channels || numSamples > maxBlockSize)
        return;

    // The target is tested as well, and the copy must be made now, since the kernel overwrites the
    // block.
    const bool hasDry = mixRamp.isSmoothing() || mixRamp.getCurrentValue() < 1.0f || mixRamp.getTargetValue() < 1.0f;

    if (hasDry)
        for (size_t ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (dryBuffer.getWritePointer ((int) ch), block.getChannelPointer (ch),
                                               (int) numSamples);

    if (oversampler != nullptr && currentFactor > 1)
    {
        // The returned block is the oversampler's own longer buffer. The kernel changes it in
        // place, and processSamplesDown then reads the result from there.
        runKernel (oversampler->processSamplesUp (block));
        // processSamplesDown takes a non-const reference. Copying the block copies the view, not
        // the samples, so the output still lands in the caller's memory.
        auto output = block;
        oversampler->processSamplesDown (output);
    }
    else
    {
        runKernel (block);
    }

    runOutputStage (block, hasDry);
}

void QLCrushStage::runKernel (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t numChannels = block.getNumChannels();
    const size_t numSamples = block.getNumSamples();

    const bool gliding =
        driveGainRamp.isSmoothing() || biasRamp.isSmoothing() || depthRamp.isSmoothing() || shapeRamp.isSmoothing();

    if (! gliding)
    {
        // With the four ramps at rest one set of values serves the whole block, so each channel
        // can be run in one go.
        const auto kv = makeKernelValues (driveGainRamp.getCurrentValue(), biasRamp.getCurrentValue(),
                                          depthRamp.getCurrentValue(), shapeRamp.getCurrentValue());

        for (size_t ch = 0; ch < numChannels; ++ch)
            CrushKernel::dispatch (block.getChannelPointer (ch), numSamples, channelStates[ch], kv, filterValues);

        return;
    }

    // While a ramp glides every sample gets its own values, the same for all channels.
    for (size_t i = 0; i < numSamples; ++i)
    {
        // Samples form the outer loop because the channels share the ramps: advancing them inside
        // the channel loop would make stereo glide twice as fast and differ between sides.
        const float driveGain = driveGainRamp.getNextValue();
        const float bias = biasRamp.getNextValue();
        const float depth = depthRamp.getNextValue();
        const float shape = shapeRamp.getNextValue();
        const auto kv = makeKernelValues (driveGain, bias, depth, shape);

        for (size_t ch = 0; ch < numChannels; ++ch)
            CrushKernel::dispatch (block.getChannelPointer (ch) + i, 1, channelStates[ch], kv, filterValues);
    }
}

void QLCrushStage::runOutputStage (const juce::dsp::AudioBlock<float>& block, bool hasDry) noexcept
{
    const size_t numChannels = block.getNumChannels();
    const size_t numSamples = block.getNumSamples();

    // At a mix of 1 the output is the wet signal itself, whether or not a dry copy exists, so the result
    // does not depend on where the block boundaries fall.
    const auto outputSample = [] (float wet, float gain, float mix, const float* dry)
    {
        const float m = clampUnit (wet * gain);
        // With wet 0.8, dry 0.4 and a mix of 0.25 this gives 0.4 x 0.25 + 0.4 = 0.5. At a mix of 0
        // the dry signal is still clamped to +-1.
        return (dry != nullptr && mix < 1.0f) ? clampUnit ((m - *dry) * mix + *dry) : m;
    };

    if (! (outputGainRamp.isSmoothing() || autoGainRamp.isSmoothing() || mixRamp.isSmoothing()))
    {
        // User gain and drive compensation multiply, which adds their decibels.
        const float gain = outputGainRamp.getCurrentValue() * autoGainRamp.getCurrentValue();
        const float mix = mixRamp.getCurrentValue();

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* data = block.getChannelPointer (ch);

            if (hasDry && mix < 1.0f)
            {
                const float* dry = dryBuffer.getReadPointer ((int) ch);

                for (size_t i = 0; i < numSamples; ++i)
                    data[i] = outputSample (data[i], gain, mix, dry + i);
            }
            else
            {
                // The wet signal is finite here (the kernel clamps it), so plain vector operations do.
                juce::FloatVectorOperations::multiply (data, gain, (int) numSamples);
                // A gain above 1 can lift the wet signal past full scale, and this matches the
                // clamp in outputSample.
                juce::FloatVectorOperations::clip (data, data, -1.0f, 1.0f, (int) numSamples);
            }
        }

        return;
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        // All three ramps advance together once per sample, even when just one is moving, so they
        // stay in step with the block.
        const float gain = outputGainRamp.getNextValue() * autoGainRamp.getNextValue();
        const float mix = mixRamp.getNextValue();

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& sample = block.getChannelPointer (ch)[i];
            // A mix ramp in motion makes hasDry true in process, so the pointer is null just when
            // the mix stays at 1 throughout.
            sample = outputSample (sample, gain, mix, hasDry ? dryBuffer.getReadPointer ((int) ch) + i : nullptr);
        }
    }
}
