/*
 * Checks the crush stage against independent calculations: a plain per-sample model of the whole
 * chain, the analytic responses of its filters and the step sizes of its quantiser. The tests
 * build a stage with makeStage and push signals through it with render or by direct calls. Since
 * makeStage sets the record before prepare, a test that wants ramps hands render a different
 * record. The rest covers block splits, refused blocks, reset, invalid values, the built-in
 * oversampler, and allocation or locking while processing.
 */
#include "dsp/QLCrushStage.h"

#include "QLTestSupport.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace
{
    using Parameters = QLCrushStage::Parameters;
    using Signal = std::vector<float>;

    constexpr double pi = juce::MathConstants<double>::pi;

    /** The record the drive/effect engine sends for its amount and crush depth control. */
    Parameters ownerParameters (float amount, float crushDepth)
    {
        // Values are given by position, so they must keep the order of the fields in Parameters.
        // Crush depth 0 to 1 becomes 0.02 to 0.8, and amount 0 to 1 gives -3 to 36 dB of drive and
        // a shape of 0.22 to 0.8.
        return { crushDepth * 0.78f + 0.02f,
                 amount * 39.0f - 3.0f,
                 0.055f,
                 -3.0f,
                 1.0f,
                 false,
                 1,
                 0,
                 2,
                 0.58f * amount + 0.22f,
                 true,
                 10.0f,
                 true,
                 73.0f,
                 13400.0f,
                 0.2f,
                 0.52f };
    }

    /** Gain 0 dB, no shaper, 24-bit quantiser, no filters: what comes out is the input, clamped. */
    Parameters transparentParameters()
    {
        // Fields not set here keep their defaults, so every test that starts from this record
        // depends on those being neutral.
        Parameters p;
        p.shaper = 0;
        p.dcBlock = false;
        p.filters = false;
        return p;
    }

    /** Plain transcription of the shaping chain and output stage for steady, in-range parameters. */
    struct CrushReference
    {
        CrushReference (const Parameters& parameters, double sampleRate)
            : p (parameters)
            , rate (sampleRate)
        {
            const auto onePole = [this] (float f)
            {
                // Cutoffs below 20 Hz are raised to 20, and the rest end 100 Hz short of half the
                // sample rate. At 88200 Hz the limit is 44000, so 13400 passes through and gives a
                // coefficient of about 0.615.
                const float fc = f < 20.0f ? 20.0f : std::min (std::max (20.0f, 0.5f * (float) rate - 100.0f), f);
                return 1.0f - std::exp (-6.2831855f * fc / (float) rate);
            };
            lowCoefficient = onePole (p.lowSplitFrequency);
            highCoefficient = onePole (p.highCutFrequency);
            dcR = (float) std::exp (-2.0 * pi * p.dcFrequency / rate);
            // Depth maps to a bit count: 0 gives 25 - 1 = 24 bits, 1 gives 1 - 1 = 0 bits, and 0.8
            // gives about 0.24. levels is 2 to that power and need not be whole; for 0.8 it is
            // about 1.18, a step of 0.848.
            const double bits = 1.0416666666666667 / (p.depth + 0.041666666666666664) - 1.0;
            levels = bits < 0.0 ? 1.0 : std::pow (2.0, std::min (24.0, bits));
            driveGain = (float) std::pow (10.0, p.driveDb / 20.0);
            outputGain = (float) std::pow (10.0, p.outputDb / 20.0);
            // Only drive above 0 dB is compensated, by half the drive scaled by the setting: 20 dB
            // with autoGain 0.52 takes off 5.2 dB.
            autoGain = (float) std::pow (10.0, (p.driveDb > 0.0f ? -0.5 * p.driveDb * p.autoGain : 0.0) / 20.0);
        }

        static float unit (float x) { return std::isfinite (x) ? std::clamp (x, -1.0f, 1.0f) : 0.0f; }

        float shape (float v) const
        {
            const float q = p.shape;
            // The negated comparison is also true for NaN, so such a shape falls back to the
            // clamp, as do shaper numbers outside 1 to 4.
            if (! (q > 1e-6f) || p.shaper < 1 || p.shaper > 4)
                return std::clamp (v, -1.0f, 1.0f);
            // Dividing by tanh (k) maps an input of 1 to 1. Beyond that the quotient can exceed 1,
            // up to about 1.31 with k = 1, so shape clamps the result at the end.
            const auto tanhShaper = [v] (float k)
            { return std::tanh (k * v) / (std::tanh (k) > 0 ? std::tanh (k) : 1.0f); };
            float u = 0.0f;
            if (p.shaper == 1)
                u = tanhShaper (24.0f * q + 1.0f);
            else if (p.shaper == 2)
            {
                const float r = std::clamp (p.bias, -1.0f, 1.0f);
                // Each polarity gets its own steepness. With q 0.8 and bias 0.6 the positive side
                // uses 0.8 x 24 + 1 = 20.2 and the negative side 0.8 x 18 + 1 = 15.4.
                u = tanhShaper (v >= 0 ? q * (std::max (0.0f, r) * 10.0f + 18.0f) + 1.0f
                                       : q * (std::max (0.0f, -r) * 10.0f + 18.0f) + 1.0f);
            }
            else if (p.shaper == 3)
            {
                const float w = (12.0f * q + 1.0f) * v;
                // The cubic meets the flat part smoothly: at w = 1.5 it gives 1.5 - 3.375 / 6.75 =
                // 1 with zero slope. The next line blends from the plain input to this curve as q
                // rises.
                const float c = w > 1.5f ? 1.0f : w < -1.5f ? -1.0f : w - w * w * w / 6.75f;
                u = (c - v) * q + v;
            }
            else
            {
                // The clipping point falls from 1 to 0.15 as q goes from 0 to 1, and the division
                // brings the clipped peak back to 1.
                const float s = 1.0f - 0.85f * q;
                u = std::clamp (v, -s, s) / s;
            }
            return unit (u);
        }

        float process (float x)
        {
            // Taken before the filters and before bad samples are replaced, so the mix at the end
            // works with the raw input.
            const float dry = x;
            if (p.filters)
            {
                if (! std::isfinite (x))
                    x = 0.0f;
                low += (x - low) * lowCoefficient;
                x -= low;
            }
            const float v = (x + p.bias) * driveGain;
            const float u = std::isfinite (v) ? shape (v) : 0.0f;
            // Rounds to the nearest multiple of 1 / levels. The clamp matters when levels is not
            // whole: at depth 0.5 it is about 1.896, full scale rounds to 2 steps, and 2 / 1.896 =
            // 1.055 has to come back to 1.
            float q = (float) std::clamp (std::floor (u * levels + 0.5) * (1.0 / levels), -1.0, 1.0);
            if (p.dcBlock)
            {
                // Passes changes and lets a constant decay. It has to run after the quantiser,
                // because the bias still holds the signal off centre there, even for silent input.
                const float y = dcR * y1 + (q - x1);
                x1 = q;
                y1 = q = y;
            }
            if (p.filters)
            {
                high += (q - high) * highCoefficient;
                // high is the low-passed signal. A tilt of -1 leaves exactly that, while +1 adds
                // 15 % of what lies above the cutoff.
                q = p.tilt < 0 ? q - (high - q) * p.tilt : q + (q - high) * 0.15f * p.tilt;
            }
            const float wet = unit (q);
            const float m = unit (wet * outputGain * autoGain);
            const float mix = p.bypass ? 0.0f : p.mix;
            // Bypass is a mix of 0, which returns the dry input clamped to the range -1 to 1. unit
            // also turns a non-finite dry sample into 0.
            return mix < 1.0f ? unit ((m - dry) * mix + dry) : m;
        }

        Parameters p;
        double rate, levels;
        float lowCoefficient, highCoefficient, dcR, driveGain, outputGain, autoGain;
        float low = 0.0f, high = 0.0f, x1 = 0.0f, y1 = 0.0f;
    };

    /** A prepared one-channel stage with the record set before prepare (so no ramp runs). */
    std::unique_ptr<QLCrushStage> makeStage (const Parameters& p, double rate, int maxBlock = 1024, int channels = 1)
    {
        auto stage = std::make_unique<QLCrushStage>();
        stage->setParameters (p);
        stage->prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) channels });
        return stage;
    }

    /** Runs the signal through in blocks of the sizes given (cycled), setting the record before each block
        like the owner does. */
    Signal render (QLCrushStage& stage, Signal in, const Parameters& p, const std::vector<int>& blockSizes)
    {
        size_t next = 0;
        for (size_t pos = 0; pos < in.size();)
        {
            // The stage leaves a block untouched if it is longer than the size given to prepare,
            // so keep the sizes within maxBlock unless that is the point of the test.
            const size_t n = std::min ((size_t) blockSizes[next++ % blockSizes.size()], in.size() - pos);
            float* channel = in.data() + pos;
            stage.setParameters (p);
            stage.process (juce::dsp::AudioBlock<float> (&channel, 1, n));
            pos += n;
        }
        return in;
    }

    Signal noise (size_t length, float level, unsigned seed)
    {
        std::mt19937 gen (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        Signal s (length);
        for (auto& v : s)
            v = dist (gen);
        return s;
    }

    Signal sine (size_t length, double frequency, double rate, float level)
    {
        Signal s (length);
        for (size_t i = 0; i < length; ++i)
            s[i] = level * (float) std::sin (2.0 * pi * frequency * (double) i / rate);
        return s;
    }

    double rms (const Signal& s, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < s.size(); ++i)
            sum += (double) s[i] * s[i];
        return std::sqrt (sum / (double) (s.size() - from));
    }
} // namespace

//==============================================================================
TEST (CrushStage, MatchesPlainChainForEveryShaperAndFilterSetting)
{
    struct Case
    {
        int shaper;
        float shape, bias, driveDb, depth;
        bool filters, dcBlock;
        float tilt, outputDb, autoGain, mix;
    };
    const Case cases[] = {
        { 0, 0.5f, 0.0f, 6.0f, 0.0f, false, false, 0.0f, 0.0f, 0.0f, 1.0f },
        { 1, 0.3f, 0.1f, 12.0f, 0.0f, true, true, -0.7f, -3.0f, 0.5f, 1.0f },
        { 1, 0.0f, 0.0f, 6.0f, 0.0f, true, false, 0.5f, 0.0f, 0.0f, 1.0f }, // shape 0: clamp only
        { 2, 0.8f, 0.6f, 20.0f, 0.0f, true, true, 0.2f, -6.0f, 0.52f, 1.0f },
        { 2, 0.5f, -0.4f, 3.0f, 0.3f, false, true, 0.0f, 0.0f, 1.0f, 0.6f },
        { 3, 1.0f, 0.0f, 9.0f, 0.0f, true, true, -1.0f, 6.0f, 0.0f, 1.0f },
        { 3, 0.4f, 0.2f, -6.0f, 0.5f, false, false, 0.0f, 0.0f, 0.0f, 0.25f },
        { 4, 0.7f, 0.05f, 10.0f, 0.0f, true, true, 1.0f, -1.0f, 0.3f, 1.0f },
        { 7, 0.7f, 0.0f, 10.0f, 0.0f, true, false, 0.0f, 0.0f, 0.0f, 1.0f }, // unknown shaper: clamp
        { 2, 0.6f, 0.055f, 36.0f, 0.8f, true, true, 0.2f, -3.0f, 0.52f, 1.0f },
    };

    for (double rate : { 88200.0, 192000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, shaper " << c.shaper << ", depth " << c.depth);
            Parameters p;
            p.shaper = c.shaper;
            p.shape = c.shape;
            p.bias = c.bias;
            p.driveDb = c.driveDb;
            p.depth = c.depth;
            p.filters = c.filters;
            p.dcBlock = c.dcBlock;
            p.tilt = c.tilt;
            p.outputDb = c.outputDb;
            p.autoGain = c.autoGain;
            p.mix = c.mix;
            p.lowSplitFrequency = 150.0f;
            p.highCutFrequency = 9000.0f;
            p.dcFrequency = 30.0f;

            Signal in = noise (8000, 0.9f, 21);
            const Signal tone = sine (8000, 440.0, rate, 0.5f);
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = 0.5f * in[i] + tone[i];

            auto stage = makeStage (p, rate);
            const Signal out = render (*stage, in, p, { 1024, 333 });
            CrushReference reference (p, rate);
            // Each call moves the reference's filters on, so it has to run exactly once per
            // sample, in order.
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR (out[i], reference.process (in[i]), 2e-6f) << "sample " << i;
        }
}

TEST (CrushStage, QuantiserStepsFollowTheDepthCurve)
{
    const auto stepFor = [] (float depth)
    {
        const double bits = 1.0416666666666667 / ((double) depth + 0.041666666666666664) - 1.0;
        return bits < 0.0 ? 1.0 : std::pow (2.0, -std::min (24.0, bits));
    };
    EXPECT_NEAR (stepFor (0.8f), 0.848, 0.001);             // the owner's crush depth 1
    EXPECT_NEAR (-std::log2 (stepFor (0.02f)), 15.9, 0.01); // and crush depth 0

    for (float depth : { 1.0f, 0.8f, 0.5f, 0.3f, 0.02f })
    {
        Parameters p = transparentParameters();
        p.depth = depth;
        Signal ramp (20001);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = -1.0f + 2.0f * (float) i / 20000.0f;

        const double step = stepFor (depth);
        auto stage = makeStage (p, 88200.0, 20001);
        std::set<float> values;
        for (float v : render (*stage, ramp, p, { 20001 }))
        {
            const double k = v / step;
            // Values at full scale may be clamped rather than rounded, so they need not be whole
            // multiples of the step.
            if (std::abs (v) < 1.0f)
            {
                ASSERT_NEAR (k, std::round (k), 0.01) << depth << ": " << v;
            }
            values.insert (v);
        }

        // Every level from -1 to 1 is reached where the ramp is fine enough to see them all.
        if (1.0 / step < 100.0)
        {
            // Zero plus the same number of levels on each side. At depth 0.5, 1 / step is about
            // 1.896, floor (2.396) is 2, and 2 x 2 + 1 gives 5 values. Depth 0.02 is left out, as
            // it has tens of thousands of levels, more than the ramp has samples.
            EXPECT_EQ (values.size(), 2 * (size_t) std::floor (1.0 / step + 0.5) + 1) << depth;
        }
    }
}

TEST (CrushStage, FiltersMatchTheirAnalyticResponses)
{
    struct Case
    {
        bool filters, dcBlock;
        float lowSplit, highCut, dcFrequency, tilt;
    };
    const Case cases[] = {
        { true, false, 200.0f, 5000.0f, 10.0f, -1.0f }, // low split high-pass, full high cut
        { true, false, 20.0f, 3000.0f, 10.0f, 1.0f },   // tilt up: 1 + 0.15 (1 - low-pass)
        { true, false, 500.0f, 24000.0f, 10.0f, -0.4f },
        { false, true, 20.0f, 20000.0f, 80.0f, 0.0f }, // DC blocker alone
    };

    for (double rate : { 88200.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            Parameters p = transparentParameters();
            p.filters = c.filters;
            p.dcBlock = c.dcBlock;
            p.lowSplitFrequency = c.lowSplit;
            p.highCutFrequency = c.highCut;
            p.dcFrequency = c.dcFrequency;
            p.tilt = c.tilt;

            const auto onePole = [rate] (double f)
            {
                const double fc = std::min (std::max (20.0, 0.5 * rate - 100.0), f);
                return 1.0 - std::exp (-2.0 * pi * fc / rate);
            };
            const double a = onePole (c.lowSplit), b = onePole (c.highCut);
            const double R = std::exp (-2.0 * pi * c.dcFrequency / rate);

            for (double f : { 30.0, 100.0, 400.0, 2000.0, 8000.0, 20000.0 })
            {
                const auto z1 = std::polar (1.0, -2.0 * pi * f / rate); // z^-1
                std::complex<double> h = 1.0;
                if (c.filters)
                {
                    // One minus the one-pole low-pass, matching the subtraction in the reference.
                    // The tilt term below is the reference's formula written as a gain.
                    h *= 1.0 - a / (1.0 - (1.0 - a) * z1);
                    const auto lowPass = b / (1.0 - (1.0 - b) * z1);
                    const double tilt = c.tilt;
                    h *= tilt < 0 ? 1.0 + (1.0 - lowPass) * tilt : 1.0 + (1.0 - lowPass) * 0.15 * tilt;
                }
                if (c.dcBlock)
                    h *= (1.0 - z1) / (1.0 - R * z1);

                // One second, of which the first half is left for settling. The frequencies are
                // multiples of 10 Hz, so half a second of 30 Hz is 15 periods; a part period would
                // skew the rms.
                const size_t length = (size_t) rate; // the second half holds whole periods
                const Signal in = sine (length, f, rate, 0.25f);
                auto stage = makeStage (p, rate);
                const Signal out = render (*stage, in, p, { 1000 });
                const double measured = rms (out, length / 2) / rms (in, length / 2);
                EXPECT_NEAR (juce::Decibels::gainToDecibels (measured), juce::Decibels::gainToDecibels (std::abs (h)),
                             0.02)
                    << rate << " Hz rate, " << f << " Hz, low split " << c.lowSplit << ", tilt " << c.tilt;
            }
        }
}

TEST (CrushStage, NoLatencyAtAnyOwnerRate)
{
    for (double rate : { 88200.0, 96000.0, 192000.0 })
    {
        const Signal in = noise (4000, 0.9f, 2);
        auto stage = makeStage (transparentParameters(), rate);
        const Signal out = render (*stage, in, transparentParameters(), { 512 });
        // Comparing equal indices is what reveals a delay, as shifted noise would not match. The
        // tolerance leaves room for rounding to 24 bits, about 3e-8 at most.
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out[i], in[i], 1e-7f) << rate << " Hz, sample " << i;
    }
}

TEST (CrushStage, SilenceStaysSilentOnceTheDcBlockerSettles)
{
    for (double rate : { 88200.0, 96000.0, 192000.0 })
        for (float amount : { 0.0f, 0.5f, 1.0f })
            for (float crushDepth : { 0.0f, 1.0f })
            {
                const auto p = ownerParameters (amount, crushDepth);
                auto stage = makeStage (p, rate);
                // The check starts at 1.5 of the 2 seconds and demands exact zeros, not just a
                // small tail. With constant input the blocker's difference term is 0 once the
                // start has passed, so its output only shrinks.
                const Signal out = render (*stage, Signal ((size_t) (2.0 * rate), 0.0f), p, { 1024 });
                // The bias offset passes shaper and quantiser; the DC blocker takes it out again.
                for (size_t i = (size_t) (1.5 * rate); i < out.size(); ++i)
                    ASSERT_EQ (out[i], 0.0f) << rate << " Hz, amount " << amount << ", depth " << crushDepth;
            }
}

TEST (CrushStage, NonFiniteInputCountsAsSilenceAndNeverLeaks)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf };

    for (float mix : { 1.0f, 0.5f })
        for (bool filters : { true, false })
        {
            Signal in = noise (6000, 1.5f, 4);
            Signal zeroed = in;
            for (size_t k = 0; k < 30; ++k)
            {
                in[100 + 190 * k] = bad[k % 3];
                zeroed[100 + 190 * k] = 0.0f;
            }
            // The largest finite float is not a bad sample, so it stays in both signals.
            // Multiplied by 36 dB of drive it overflows, and the output must still be finite and
            // within 1.
            in[3000] = std::numeric_limits<float>::max();
            zeroed[3000] = std::numeric_limits<float>::max();

            auto p = ownerParameters (1.0f, 0.3f);
            p.mix = mix;
            p.filters = filters;
            auto a = makeStage (p, 96000.0);
            const Signal out = render (*a, in, p, { 700 });
            for (float v : out)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f) << v;

            // Fully wet with the low split on, a bad sample is shaped exactly like silence.
            if (mix == 1.0f && filters)
            {
                // Only this setting can match: in the reference, the filter branch replaces bad
                // samples before the bias is added. Without it the shaper's input is non-finite
                // and becomes 0, unlike biased silence, and with a lower mix the bad dry sample
                // itself enters the sum.
                auto b = makeStage (p, 96000.0);
                EXPECT_EQ (out, render (*b, zeroed, p, { 700 }));
            }
        }
}

TEST (CrushStage, MixAndBypassBlendWithTheClampedDry)
{
    const Signal in = noise (5000, 1.4f, 8);
    auto p = ownerParameters (0.6f, 0.4f);
    auto wetStage = makeStage (p, 88200.0);
    const Signal wet = render (*wetStage, in, p, { 512 });

    p.mix = 0.5f;
    auto halfStage = makeStage (p, 88200.0);
    const Signal half = render (*halfStage, in, p, { 512 });

    p.bypass = true;
    auto bypassStage = makeStage (p, 88200.0);
    const Signal bypassed = render (*bypassStage, in, p, { 512 });

    for (size_t i = 0; i < in.size(); ++i)
    {
        // An input of 1.4 with a wet value of 0.2 gives (0.2 - 1.4) x 0.5 + 1.4 = 0.8 in the
        // half-mix check; clamping the dry first would give 0.6. This clamped value is therefore
        // for the bypass check alone.
        const float dry = std::clamp (in[i], -1.0f, 1.0f);
        // (wet - dry) x 0.5 + dry, with the dry beyond 1 clamped only at the end.
        ASSERT_NEAR (half[i], std::clamp ((wet[i] - in[i]) * 0.5f + in[i], -1.0f, 1.0f), 2e-7f) << i;
        ASSERT_EQ (bypassed[i], dry) << i;
    }
}

TEST (CrushStage, RampsGlideOverTheirLengthsAndRepeatedRecordsStartNone)
{
    struct Case
    {
        const char* name;
        void (*change) (Parameters&);
        double seconds;
    };
    const Case cases[] = {
        { "drive", [] (Parameters& p) { p.driveDb = 6.0f; }, 0.02 },
        { "output", [] (Parameters& p) { p.outputDb = -12.0f; }, 0.02 },
        { "mix", [] (Parameters& p) { p.mix = 0.0f; }, 0.01 },
    };

    for (double rate : { 44100.0, 88200.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            auto before = transparentParameters();
            before.outputDb = -6.0f; // a wet level apart from the dry one, so that the mix shows
            auto after = before;
            c.change (after);
            // Ramp length in whole samples, for example 882 for 0.02 s at 44100 Hz. Sample length
            // - 1 is the first on the target.
            const auto length = (size_t) std::floor (rate * c.seconds);

            auto stage = makeStage (before, rate, 256);
            const Signal in (length + 600, 0.1f);
            // The stage was prepared with the old record, so the first block starts the ramp; if
            // the repeats restarted it, the target would be reached late.
            const Signal out = render (*stage, in, after, { 256, 77 }); // the record is repeated every block

            CrushReference reference (after, rate);
            const float target = reference.process (0.1f);
            for (size_t i = length - 1; i < out.size(); ++i)
                ASSERT_NEAR (out[i], target, 1e-7f) << c.name << " at " << rate << ": " << i;
            // One sample earlier the output must still be off the target, which together with the
            // loop above pins the length exactly.
            EXPECT_GT (std::abs (out[length - 2] - target), 1e-6f) << c.name << " at " << rate;
            for (size_t i = 2; i + 2 < length; ++i) // a straight line (the last step lands on the target exactly)
                ASSERT_NEAR (out[i] - out[i - 1], out[i + 1] - out[i], 1e-6f) << c.name << " at " << rate << ": " << i;
        }
}

TEST (CrushStage, BlockSplitsGiveIdenticalOutput)
{
    // A record that differs from the prepared one: every ramp glides across block boundaries, the mix up to
    // 1, where the dry copy stops.
    auto prepared = ownerParameters (0.2f, 0.1f);
    prepared.mix = 0.6f;
    const auto p = ownerParameters (0.9f, 0.7f);
    const Signal in = noise (9000, 1.0f, 13);

    auto whole = makeStage (prepared, 96000.0, 4096);
    const Signal reference = render (*whole, in, p, { 4096 });

    // The comparison is exact, so filters and ramps have to advance by sample and not by block.
    // Blocks of 1 and odd sizes put boundaries in the middle of the glides.
    for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 5, 1, 999, 64, 3 }, { 4096, 17 } })
    {
        auto stage = makeStage (prepared, 96000.0, 4096);
        EXPECT_EQ (render (*stage, in, p, sizes), reference);
    }
}

TEST (CrushStage, BlocksItCannotProcessAreLeftUntouched)
{
    const Signal in = noise (300, 0.8f, 6);
    const auto p = ownerParameters (1.0f, 1.0f);

    QLCrushStage unprepared;
    EXPECT_EQ (render (unprepared, in, p, { 64 }), in);

    auto stage = makeStage (p, 88200.0, 256);
    EXPECT_EQ (render (*stage, in, p, { 300 }), in); // longer than the prepared block

    Signal left = in, right = in;
    // Two channels for a stage prepared with one, then a block of no samples. Both channels are
    // compared, so a stage that handled just the first would fail.
    float* channels[] = { left.data(), right.data() };
    stage->process (juce::dsp::AudioBlock<float> (channels, 2, 256)); // more channels than prepared
    stage->process (juce::dsp::AudioBlock<float> (channels, 1, 0));
    EXPECT_EQ (left, in);
    EXPECT_EQ (right, in);
}

TEST (CrushStage, ResetClearsFiltersAndJumpsRamps)
{
    const auto p = ownerParameters (0.7f, 0.5f);
    const Signal in = noise (3000, 0.9f, 10);

    auto stage = makeStage (ownerParameters (0.0f, 0.0f), 96000.0);
    render (*stage, noise (5000, 1.0f, 3), p, { 512 }); // filters charged, ramps mid-glide
    // The record is set before reset so that the ramps have their target to jump to. Afterwards
    // the used stage must give the same bits as a fresh one, so whatever carries over between
    // blocks has to be cleared.
    stage->setParameters (p);
    stage->reset();

    auto fresh = makeStage (p, 96000.0);
    EXPECT_EQ (render (*stage, in, p, { 512 }), render (*fresh, in, p, { 512 }));
}

TEST (CrushStage, InvalidRecordValuesTakeTheirReplacements)
{
    // Has to be constexpr: the lambdas below use it without a capture, and only lambdas without
    // captures convert to function pointers.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        void (*invalid) (Parameters&);
        void (*replacement) (Parameters&);
    };
    // NaN takes a fixed fallback and a finite value the nearest limit, and the two can differ: a
    // high cut of NaN becomes 20000, but 10 becomes 1000.
    const Case cases[] = {
        { [] (Parameters& p) { p.depth = nan; }, [] (Parameters& p) { p.depth = 0.0f; } },
        { [] (Parameters& p) { p.depth = 7.0f; }, [] (Parameters& p) { p.depth = 1.0f; } },
        { [] (Parameters& p) { p.driveDb = nan; }, [] (Parameters& p) { p.driveDb = 0.0f; } },
        { [] (Parameters& p) { p.driveDb = 100.0f; }, [] (Parameters& p) { p.driveDb = 48.0f; } },
        { [] (Parameters& p) { p.bias = -3.0f; }, [] (Parameters& p) { p.bias = -1.0f; } },
        { [] (Parameters& p) { p.outputDb = 40.0f; }, [] (Parameters& p) { p.outputDb = 24.0f; } },
        { [] (Parameters& p) { p.mix = nan; }, [] (Parameters& p) { p.mix = 1.0f; } },
        { [] (Parameters& p) { p.shape = nan; }, [] (Parameters& p) { p.shape = 0.0f; } },
        { [] (Parameters& p) { p.dcFrequency = nan; }, [] (Parameters& p) { p.dcFrequency = 10.0f; } },
        { [] (Parameters& p) { p.dcFrequency = 0.0f; }, [] (Parameters& p) { p.dcFrequency = 1.0f; } },
        { [] (Parameters& p) { p.lowSplitFrequency = 5000.0f; },
          [] (Parameters& p) { p.lowSplitFrequency = 1000.0f; } },
        { [] (Parameters& p) { p.highCutFrequency = nan; }, [] (Parameters& p) { p.highCutFrequency = 20000.0f; } },
        { [] (Parameters& p) { p.highCutFrequency = 10.0f; }, [] (Parameters& p) { p.highCutFrequency = 1000.0f; } },
        { [] (Parameters& p) { p.tilt = nan; }, [] (Parameters& p) { p.tilt = 0.0f; } },
        { [] (Parameters& p) { p.autoGain = 2.0f; }, [] (Parameters& p) { p.autoGain = 1.0f; } },
    };

    const Signal in = noise (2000, 0.9f, 12);
    for (size_t k = 0; k < std::size (cases); ++k)
    {
        auto invalid = ownerParameters (0.5f, 0.5f), replacement = invalid;
        // Set before the case is applied, so that the tilt case can overwrite it. At -0.5 half of
        // what lies above the high cut is removed; the owner's 0.2 would add just 3 % of it, and a
        // wrong cutoff would change the output far less.
        invalid.tilt = replacement.tilt = -0.5f;
        cases[k].invalid (invalid);
        cases[k].replacement (replacement);
        auto a = makeStage (invalid, 88200.0);
        auto b = makeStage (replacement, 88200.0);
        EXPECT_EQ (render (*a, in, invalid, { 500 }), render (*b, in, replacement, { 500 })) << "case " << k;
    }
}

TEST (CrushStage, OwnOversamplerIsBuiltInPrepareOnly)
{
    const Signal in = sine (4096, 3000.0, 48000.0, 0.5f);
    auto p = transparentParameters();
    auto stage = makeStage (p, 48000.0, 512);

    p.oversamplingFactor = 4;
    p.oversamplingType = 1;
    Signal first (in.begin(), in.begin() + 512);
    float* channel = first.data();
    {
        qltest::RealtimeCounter counter;
        stage->setParameters (p); // on the audio thread: noted, not built
        stage->process (juce::dsp::AudioBlock<float> (&channel, 1, 512));
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }
    // The new factor has no effect yet, so the output still matches the input without delay.
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_NEAR (first[i], in[i], 1e-7f);

    // From the next prepare on the kernel runs inside the stage's own 4x oversampler: the same as a round
    // trip through that framework oversampler with the 24-bit quantiser between.
    stage->prepare ({ 48000.0, 512, 1 });
    // The framework takes the factor as a power of two, so the 2 here means 4x, while the record
    // holds the 4 itself.
    juce::dsp::Oversampling<float> roundTrip (1, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple);
    roundTrip.initProcessing (512);
    Signal expected = in;
    for (size_t pos = 0; pos < in.size(); pos += 512)
    {
        float* data = expected.data() + pos;
        juce::dsp::AudioBlock<float> block (&data, 1, 512);
        auto up = roundTrip.processSamplesUp (block);
        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            float& s = up.getChannelPointer (0)[i];
            // 16777216 is 2 to the power of 24, so this repeats the transparent record's clamp and
            // rounding at the higher rate.
            s = (float) (std::floor (std::clamp (s, -1.0f, 1.0f) * 16777216.0 + 0.5) / 16777216.0);
        }
        roundTrip.processSamplesDown (block);
    }
    // Guards the comparison: with this much delay in the round trip, a stage that skipped its
    // oversampler could not pass.
    ASSERT_GT (roundTrip.getLatencyInSamples(), 10.0f);

    const Signal actual = render (*stage, in, p, { 512 });
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1e-6f) << i;
}

TEST (CrushStage, ProcessNeitherAllocatesNorLocks)
{
    auto p = ownerParameters (0.8f, 0.6f);
    auto stage = makeStage (ownerParameters (0.1f, 0.1f), 88200.0, 1024);
    // This stage has an oversampler of its own, built in prepare and so before counting starts.
    auto own = makeStage (
        []
        {
            auto q = transparentParameters();
            q.oversamplingFactor = 2;
            return q;
        }(),
        44100.0, 512);
    Signal in = noise (1024, 1.0f, 1);
    float* channel = in.data();
    juce::dsp::AudioBlock<float> block (&channel, 1, 1024), half (&channel, 1, 512);

    qltest::RealtimeCounter counter;
    stage->setParameters (p); // ramps start
    stage->process (block);
    // Moving the mix below 1 brings in the path that needs the dry input, which must make do with
    // memory set aside earlier.
    p.mix = 0.3f;
    stage->setParameters (p); // dry copy
    stage->process (block);
    stage->process (block);
    stage->reset();
    stage->process (block);
    own->process (half);
    own->reset();
    own->process (half);
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}
