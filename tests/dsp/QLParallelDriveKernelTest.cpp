// What the parallel drive engine does to sound: designs, clipper, tone stage, alignment, robustness.

#include "dsp/QLParallelDriveKernel.h"
#include "dsp/QLParallelDriveEngine.h"

#include "QLTestSupport.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    using Complex = std::complex<double>;

    struct EngineDeleter
    {
        void operator() (brenvoxa_PV1_parallel_engine* e) const noexcept { brenvoxa_PV1_parallel_destroy (e); }
    };

    using EnginePtr = std::unique_ptr<brenvoxa_PV1_parallel_engine, EngineDeleter>;

    // The parameters arrive in the first call after creation, so the ramps jump and the engine
    // runs at its final settings from frame 0. Measurements need no wait for a glide.
    EnginePtr makeEngine (int maxFrames, float rate, std::vector<float> params)
    {
        EnginePtr e (brenvoxa_PV1_parallel_create (maxFrames, rate));
        EXPECT_EQ (brenvoxa_PV1_parallel_set_parameters (params.data(), (long) params.size(), e.get()), 0);
        return e;
    }

    using Stereo = std::vector<std::vector<float>>;

    // Renders a signal of one or two channels in blocks whose sizes repeat from `blocks`.
    Stereo render (brenvoxa_PV1_parallel_engine* e, const Stereo& in, const std::vector<int>& blocks)
    {
        const int channels = (int) in.size();
        const size_t length = in[0].size();
        Stereo out (in.size(), std::vector<float> (length));
        size_t start = 0;

        for (size_t b = 0; start < length; ++b)
        {
            // The list is reused from its start when it runs out, and the last block is cut to
            // what remains. The list must not be empty, and its sizes must be positive and within
            // the engine's maxFrames, or the loop would not end or the call would be refused.
            const auto n = std::min ((size_t) blocks[b % blocks.size()], length - start);
            const float* ins[2] = { in[0].data() + start, channels > 1 ? in[1].data() + start : nullptr };
            float* outs[2] = { out[0].data() + start, channels > 1 ? out[1].data() + start : nullptr };
            EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (ins, outs, (long) n, channels, e), 0);
            start += n;
        }

        return out;
    }

    // The default block of 512 needs an engine created for at least that many frames.
    std::vector<float> renderMono (brenvoxa_PV1_parallel_engine* e, const std::vector<float>& in, int block = 512)
    {
        return render (e, { in }, { block })[0];
    }

    std::vector<float> sine (double freq, double rate, size_t length, double amplitude)
    {
        std::vector<float> x (length);

        for (size_t i = 0; i < length; ++i)
            x[i] = (float) (amplitude * std::sin (2.0 * pi * freq * (double) i / rate));

        return x;
    }

    std::vector<float> noise (size_t length, int seed, float level = 0.5f)
    {
        juce::Random random (seed);
        std::vector<float> x (length);

        for (auto& s : x)
            s = level * (2.0f * random.nextFloat() - 1.0f);

        return x;
    }

    // Phasor of one frequency over [start, start + length), in absolute time so that phasors compare.
    Complex phasor (const std::vector<float>& x, size_t start, size_t length, double freq, double rate)
    {
        Complex sum;

        // For a sine of amplitude A over whole periods the sum is -jAN/2, with N the window
        // length, and the factor 2/N turns that into -jA. The magnitude then reads as the
        // amplitude.
        for (size_t i = start; i < start + length; ++i)
            sum += (double) x[i] * std::polar (1.0, -2.0 * pi * freq * (double) i / rate);

        return sum * (2.0 / (double) length);
    }

    // Measured response of the engine at one frequency: 0.1 s to settle, then 0.1 s analysed.
    Complex measure (brenvoxa_PV1_parallel_engine* e, double freq, double rate, double amplitude)
    {
        // A window of 0.1 s holds a whole number of periods for any multiple of 10 Hz, such as 2
        // at 20 Hz, so there is no leakage. The settling window also lets the tail of an earlier
        // measurement on the same engine die away, and the ratio cancels the amplitude and the
        // starting phase.
        const auto window = (size_t) std::lround (rate * 0.1);
        const auto in = sine (freq, rate, 2 * window, amplitude);
        const auto out = renderMono (e, in);
        return phasor (out, window, window, freq, rate) / phasor (in, window, window, freq, rate);
    }

    double decibels (Complex h)
    {
        return 20.0 * std::log10 (std::abs (h));
    }

    // s of the bilinear transform without pre-warping, s = 2 rate (1 - z^-1) / (1 + z^-1), at z = e^jw.
    Complex bilinearS (double freq, double rate)
    {
        // At z = e^jw the fraction becomes j tan(w / 2). The tangent bends the frequency axis: 8
        // kHz at 44.1 kHz gives about 56,500 rad/s, which is where the analog filter has 9.0 kHz.
        return Complex (0.0, 2.0 * rate * std::tan (pi * freq / rate));
    }

    double toneCurve (double tone)
    {
        // Repeats the engine's mapping in double precision, so that a test can start from the knob
        // value. It leaves 0, 0.5 and 1 where they are and moves 0.25 to 0.34375.
        return (1.0 - std::pow (1.0 - tone, 4.0)) * 0.5 + std::pow (tone, 4.0) * 0.5;
    }

    // The tone stage's analog prototype (m1 s + P) / (s^2 + Q s + K), in double precision.
    Complex toneResponse (double t, double freq, double rate)
    {
        // Here t is the value after the curve, not the knob value. At s = 0 the response is P / K,
        // which reduces to 1 / (1000 * ct * 5000) = 0.909 for any t, so the tone control leaves
        // the lowest frequencies at -0.83 dB.
        const double u = 1.0 - t, ct = 2.2e-7;
        const double r1 = t * u / (t + u) + 220.0, s = (t + u) * r1, v1 = 1000.0 * t + s;
        const double w = (u / (t + u)) / r1 * s, m0 = 1.0 / (r1 * ct), m1 = v1 / (1000.0 * s * ct);
        const double p = (s / v1) * m1 * m0, q = m0 + 5000.0 + w, k = 5000.0 * m0;
        const auto sv = bilinearS (freq, rate);
        return (m1 * sv + p) / (sv * sv + q * sv + k);
    }

    Complex delayResponse (double frames, double freq, double rate)
    {
        // A pure delay has magnitude 1 and a phase that falls by 2 pi freq / rate for each frame.
        return std::polar (1.0, -2.0 * pi * freq * frames / rate);
    }

    // Analytic response of a half-band list: 0.5 (A(z^2) + z^-1 B(z^2)), f as a fraction of the higher rate.
    Complex halfBandResponse (const std::vector<float>& list, double f)
    {
        // The list holds the sections of A first and then those of B, with A taking the extra one
        // when the count is odd: 7 coefficients split into 4 and 3. Each section has magnitude 1,
        // so the filtering comes from the two branches adding up in the pass band and cancelling
        // in the stop band.
        const auto z1 = std::polar (1.0, -2.0 * pi * f), z2 = z1 * z1;
        const auto na = (list.size() + 1) / 2;
        Complex a (1.0), b (1.0);

        for (size_t i = 0; i < list.size(); ++i)
            (i < na ? a : b) *= ((double) list[i] + z2) / (1.0 + (double) list[i] * z2);

        return 0.5 * (a + z1 * b);
    }

    bool allFinite (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float s) { return std::isfinite (s); });
    }

    bool allZero (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float s) { return s == 0.0f; });
    }

    const std::vector<double> testRates { 44100.0, 48000.0, 96000.0 };
} // namespace

TEST (ParallelDriveKernelTest, DesignFiguresAreTheSameAtEveryRate)
{
    // Section counts and phase delays for one oversampling stage, with the delays in samples of
    // that stage's higher rate.
    struct StageFigures
    {
        size_t upSections, downSections;
        double upPhase, downPhase;
    };

    const StageFigures expected[3] = { { 7, 6, 3.3005, 2.9741 }, { 5, 4, 2.8013, 2.3801 }, { 4, 3, 2.2944, 1.8553 } };

    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // No parameters are set, since the filters and delays checked here are designed during
        // creation.
        EnginePtr e (brenvoxa_PV1_parallel_create (64, (float) rate));
        ASSERT_NE (e, nullptr);

        for (int i = 0; i < 3; ++i)
        {
            const auto& stage = e->oversampler.stages[i];
            // Orders 15/13, 11/9 and 9/7: (order - 1) / 2 allpass sections.
            EXPECT_EQ (stage.upCoefficients.size(), expected[i].upSections) << "stage " << i;
            EXPECT_EQ (stage.downCoefficients.size(), expected[i].downSections) << "stage " << i;
            EXPECT_NEAR (pv1::phaseDelay (stage.upCoefficients), expected[i].upPhase, 5e-5) << "stage " << i;
            EXPECT_NEAR (pv1::phaseDelay (stage.downCoefficients), expected[i].downPhase, 5e-5) << "stage " << i;
            // Each stage doubles the rate, so blocks of 64 frames need 128, 256 and 512 samples.
            EXPECT_EQ (stage.bufferLength, 64 << (i + 1));
        }

        // The stage delays count in samples at 2, 4 and 8 times the rate. So 6.2746 / 2 + 5.1814 /
        // 4 + 4.1497 / 8 gives about 4.951 frames. The wet fraction of 1.0486 fills this up to the
        // whole latency of 6.
        EXPECT_NEAR (e->groupDelay, 4.9513903f, 1e-6f);
        EXPECT_NEAR (e->wetFraction, 1.0486097f, 1e-6f);
        EXPECT_EQ (e->latencyFrames, 6);
        EXPECT_EQ (e->wetDelay.capacity, 10);
        EXPECT_EQ (e->dryDelay.capacity, 10);
        EXPECT_EQ (e->dryDelay.delayInt, 6);
        EXPECT_EQ (e->dryDelay.delayFrac, 0.0f);
        // The remaining 1.0486 frames are split into one whole frame and an interpolated rest. The
        // dry line has no rest, so it can pass samples on unchanged.
        EXPECT_EQ (e->wetDelay.delayInt, 1);
        EXPECT_NEAR (e->wetDelay.delayFrac, 0.0486097f, 1e-6f);
    }
}

TEST (ParallelDriveKernelTest, HalfBandListsMeetTheirStopBandAndPassBand)
{
    struct Design
    {
        double width, attenuation;
    };

    for (const auto& d : { Design { 0.05, -90.0 }, Design { 0.06, -75.0 }, Design { 0.1, -80.0 },
                           Design { 0.12, -65.0 }, Design { 0.1, -70.0 }, Design { 0.12, -55.0 } })
    {
        const auto list = pv1::designHalfBand ((float) d.width, d.attenuation);
        double worstStop = -1000.0, worstPass = 0.0;

        for (int i = 0; i <= 400; ++i)
        {
            // The grid runs from the upper band edge to half the higher rate, and the next line
            // mirrors it from 0 to the lower edge. A width of 0.05 gives 0.275 to 0.5 for the stop
            // band and 0 to 0.225 for the pass band.
            const double stop = 0.25 + d.width / 2.0 + (0.25 - d.width / 2.0) * i / 400.0;
            const double pass = (0.25 - d.width / 2.0) * i / 400.0;
            worstStop = std::max (worstStop, decibels (halfBandResponse (list, stop)));
            worstPass = std::max (worstPass, std::abs (decibels (halfBandResponse (list, pass))));
        }

        EXPECT_LT (worstStop, d.attenuation + 0.5) << d.width << " " << d.attenuation;
        EXPECT_LT (worstPass, 1e-3) << d.width << " " << d.attenuation;
        // A section's poles satisfy z^2 = -c, so a coefficient between 0 and 1 keeps them inside
        // the unit circle at radius sqrt(c).
        EXPECT_TRUE (std::all_of (list.begin(), list.end(), [] (float c) { return c > 0.0f && c < 1.0f; }));
    }
}

TEST (ParallelDriveKernelTest, ClipperAndTrimCurves)
{
    EXPECT_EQ (pv1::clipSample (0.0f), 0.0f);
    // The two signs give different magnitudes, so the curve is not odd and each side needs its own
    // figure.
    EXPECT_NEAR (pv1::clipSample (1.0f), 0.7217880f, 1e-6f);
    EXPECT_NEAR (pv1::clipSample (-1.0f), -0.9732427f, 1e-6f);

    // Monotonic and tending to +-1 for inputs of any size.
    std::vector<float> inputs;

    // Growing by a quarter each time covers 41 decades with some 420 magnitudes and stays below
    // the largest float, about 3.4e38.
    for (double x = 1.0e-3; x < 1.0e38; x *= 1.25)
    {
        inputs.push_back ((float) x);
        inputs.push_back ((float) -x);
    }

    // Sorting puts the most negative input first, so one pass that compares neighbours proves that
    // the curve never falls by more than the rounding allowance.
    std::sort (inputs.begin(), inputs.end());
    float previous = -1.0f;

    for (const float x : inputs)
    {
        const float y = pv1::clipSample (x);
        ASSERT_GE (y, previous - 1e-7f) << x;
        ASSERT_LE (std::abs (y), 1.0f + 1e-7f) << x;
        previous = y;
    }

    EXPECT_NEAR (pv1::clipSample (1.0e4f), 1.0f, 1e-6f);
    EXPECT_NEAR (pv1::clipSample (-1.0e4f), -1.0f, 1e-6f);
    // A curve that squares or cubes its input would reach infinity here and could return NaN from
    // a quotient. The result must still be exactly the limit.
    EXPECT_EQ (pv1::clipSample (std::numeric_limits<float>::max()), 1.0f);
    EXPECT_EQ (pv1::clipSample (-std::numeric_limits<float>::max()), -1.0f);

    EXPECT_NEAR (pv1::trimSample (-1.0f), -0.2811f, 1e-4f);
    // Negative samples get the additional factor 0.446: 0.446 * 0.630305 = 0.2811. Positive
    // samples get 0.630305 alone.
    EXPECT_FLOAT_EQ (pv1::trimSample (-1.0f), -0.446f * 0.630305f);
    EXPECT_FLOAT_EQ (pv1::trimSample (1.0f), 0.630305f);
}

TEST (ParallelDriveKernelTest, ToneStageMatchesTheBilinearTransformOfItsPrototype)
{
    // Dry path alone through the tone stage (wet 0, dry 1, level 1, tone on the mix).
    for (const double rate : testRates)
    {
        for (const float tone : { 0.0f, 0.25f, 0.5f, 1.0f })
        {
            auto e = makeEngine (512, (float) rate, { 0.5f, tone, 1.0f, 0.0f, 1.0f, 1.0f });

            for (const double freq : { 20.0, 100.0, 1000.0, 3000.0, 8000.0, 15000.0 })
            {
                // The reference is the prototype after the bilinear transform, times the six
                // frames by which the dry path is delayed. The tone value goes through the curve
                // first because the engine applies it too.
                const auto expected = toneResponse (toneCurve (tone), freq, rate) * delayResponse (6.0, freq, rate);
                const auto measured = measure (e.get(), freq, rate, 0.5);
                EXPECT_NEAR (decibels (measured), decibels (expected), 0.01)
                    << rate << " Hz, tone " << tone << ", " << freq;
                // The angle of the quotient is taken rather than the difference of two angles,
                // which could be off by a full turn when one of them wraps at pi.
                EXPECT_NEAR (std::arg (measured / expected), 0.0, 1e-3) << rate << " Hz, tone " << tone << ", " << freq;
            }
        }
    }

    // The figures of the analog prototype move at high frequencies once transformed: at 44.1 kHz and tone 0,
    // 8 kHz reads about -21.9 dB (the prototype's -20.9 dB belongs to the analog filter).
    auto e = makeEngine (512, 44100.0f, { 0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f });
    EXPECT_NEAR (decibels (measure (e.get(), 8000.0, 44100.0, 0.5)), -21.93, 0.02);
    EXPECT_NEAR (decibels (measure (e.get(), 1000.0, 44100.0, 0.5)), -4.95, 0.02);
    // 20 Hz is close to the filter's gain at zero frequency, 1 / 1.1 = 0.909, which is -0.83 dB.
    EXPECT_NEAR (decibels (measure (e.get(), 20.0, 44100.0, 0.5)), -0.83, 0.02);
}

TEST (ParallelDriveKernelTest, DryPathIsTheInputDelayedBySixFramesBitForBit)
{
    for (const double rate : testRates)
    {
        // Sizes 1, 6, 7 and 512 put the block shorter than, equal to, just above and far above the
        // delay of six frames, so the delay line is read across block borders in different ways.
        for (const int block : { 1, 6, 7, 512 })
        {
            // Wet gain 0, dry gain 1, tone on the wet path only: the level and tone do not matter.
            auto e = makeEngine (512, (float) rate, { 0.9f, 0.3f, 0.7f, 0.0f, 1.0f, 0.0f });
            const auto in = noise (3000, block);
            const auto out = renderMono (e.get(), in, block);

            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ (out[i], i < 6 ? 0.0f : in[i - 6]) << rate << " Hz, block " << block << ", frame " << i;
        }
    }
}

TEST (ParallelDriveKernelTest, ProcessedPathIsAlignedToTheLatency)
{
    // At a low level the clipper is linear apart from its asymmetry, which leaves the fundamental's phase
    // alone. Removing the analytic phases of the input high-pass, the shelving stage and the tone stage
    // must leave a delay of exactly the reported latency.
    for (const double rate : testRates)
    {
        const float sampleRate = (float) rate;
        // Only the wet path is heard (wet 1, dry 0), with the drive at 0 and the tone at 0.5,
        // which the curve leaves at 0.5.
        auto e = makeEngine (512, sampleRate, { 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f });
        const int latency = brenvoxa_PV1_parallel_get_latency_frames (e.get());
        ASSERT_EQ (latency, 6);

        // This is the pole of a one-pole low-pass, about 0.9885 at 48 kHz. Subtracting that
        // low-pass from 1 gives the high-pass below, whose gain at zero frequency is 0.
        const double d = std::exp (-555.55554f / sampleRate);
        // The shelf has gain 1 at low frequencies and rises towards tau1 / tau2, which is
        // 0.0017719 / 0.0002209 or about 8.
        const double tau1 = 33000.0 * 4.7e-8 + 0.0002209, tau2 = 0.0002209;

        for (const double freq : { 100.0, 250.0, 500.0 })
        {
            const auto z1 = std::polar (1.0, -2.0 * pi * freq / rate);
            const auto highPass = 1.0 - (1.0 - d) / (1.0 - d * z1);
            const auto sv = bilinearS (freq, rate);
            const auto shelf = (tau1 * sv + 1.0) / (tau2 * sv + 1.0);
            const auto linear = highPass * shelf * toneResponse (0.5, freq, rate);

            const auto rest = measure (e.get(), freq, rate, 1.0e-3) / linear;
            // Converts the remaining phase into frames. Six frames at 500 Hz and 44.1 kHz are
            // about 0.43 rad, well below pi, so the angle cannot have wrapped.
            const double delay = -std::arg (rest) / (2.0 * pi * freq / rate);
            EXPECT_NEAR (delay, latency, 0.005) << rate << " Hz, " << freq << " Hz";

            // Small-signal gain of clipper and trim: the mean of the two slopes.
            const double slope = (0.78125 * 0.630305 + 1.71875 * 0.446 * 0.630305) / 2.0;
            // The positive half-wave sees a slope of 0.4924 and the negative one 0.4832. The
            // fundamental gets their mean, about 0.488.
            EXPECT_NEAR (std::abs (rest), slope, 0.002 * slope) << rate << " Hz, " << freq << " Hz";
        }
    }
}

TEST (ParallelDriveKernelTest, WholeSampleBySampleAndUnevenBlocksGiveIdenticalOutput)
{
    const size_t length = 5000, change = 1000;
    const Stereo in { noise (length, 11), noise (length, 12) };
    const std::vector<float> first { 0.2f, 0.1f, 0.9f, 1.0f, 0.3f, 1.0f };
    const std::vector<float> second { 1.0f, 0.9f, 0.6f, 0.7f, 0.5f, 0.0f }; // drive and tone glide, mode switches

    // Renders the first 1000 frames, changes the parameters and renders the rest. The change falls
    // on the same frame in each run, whatever the block sizes, so the glides must match frame by
    // frame too.
    auto run = [&] (const std::vector<int>& blocksBefore, const std::vector<int>& blocksAfter)
    {
        // The engine is sized for the full length, because the reference run sends the last 4000
        // frames as one block.
        auto e = makeEngine ((int) length, 48000.0f, first);
        const Stereo head { { in[0].begin(), in[0].begin() + change }, { in[1].begin(), in[1].begin() + change } };
        const Stereo tail { { in[0].begin() + change, in[0].end() }, { in[1].begin() + change, in[1].end() } };
        auto out = render (e.get(), head, blocksBefore);
        EXPECT_EQ (brenvoxa_PV1_parallel_set_parameters (second.data(), 6, e.get()), 0);
        const auto rest = render (e.get(), tail, blocksAfter);

        for (int ch = 0; ch < 2; ++ch)
            out[(size_t) ch].insert (out[(size_t) ch].end(), rest[(size_t) ch].begin(), rest[(size_t) ch].end());

        return out;
    };

    const auto whole = run ({ (int) change }, { (int) (length - change) });
    EXPECT_TRUE (allFinite (whole[0]) && allFinite (whole[1]));
    // Equality is exact, so filter states, ramps and delay positions must not depend on where a
    // block ends. Blocks of one frame put a border after every frame.
    EXPECT_EQ (run ({ 1 }, { 1 }), whole);
    // The first list adds up to 600, so its second pass does not fit into 1000 frames and the 256
    // is cut to 59. This adds one more odd size just before the parameter change.
    EXPECT_EQ (run ({ 7, 1, 300, 33, 256, 3 }, { 513, 1, 17, 1024, 255, 2 }), whole);
}

TEST (ParallelDriveKernelTest, SilenceInGivesExactSilenceOut)
{
    // The settings are everything at 0, everything at 1, the wet path alone, and values outside
    // the range that the engine clamps.
    const std::vector<std::vector<float>> settings { { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
                                                     { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
                                                     { 0.5f, 0.3f, 1.0f, 1.0f, 0.0f, 0.0f },
                                                     { 3.0f, -2.0f, 5.0f, 9.0f, -1.0f, 0.7f } };

    for (const auto& params : settings)
    {
        auto e = makeEngine (512, 44100.0f, params);
        const Stereo silence (2, std::vector<float> (4000, 0.0f));
        const auto fresh = render (e.get(), silence, { 512 });
        EXPECT_TRUE (allZero (fresh[0]) && allZero (fresh[1]));

        // After loud audio and a reset, silence again gives exact zeros.
        render (e.get(), { noise (2000, 1, 4.0f), noise (2000, 2, 4.0f) }, { 333 });
        // Without the reset the filters and delay lines would still ring from the noise, and the
        // first blocks of silence would not be zero.
        brenvoxa_PV1_parallel_reset (e.get());
        const auto afterReset = render (e.get(), silence, { 100 });
        EXPECT_TRUE (allZero (afterReset[0]) && allZero (afterReset[1]));
    }
}

TEST (ParallelDriveKernelTest, TailsDecayToExactZero)
{
    // An impulse rings out to exact zeros within a second at every rate: no filter state is left on or
    // outside the unit circle (the shelving stage's bilinear form has a cancelled pole at z = -1).
    for (const double rate : testRates)
    {
        for (const float drive : { 0.0f, 0.6f, 1.0f })
        {
            auto e = makeEngine (512, (float) rate, { drive, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f });
            std::vector<float> in ((size_t) rate * 2, 0.0f);
            in[10] = 1.0f;
            const auto out = renderMono (e.get(), in);
            // The impulse at frame 10 leaves the dry path six frames later. This shows that the
            // signal got through, so the zeros checked next are a finished tail and not a mute
            // engine.
            EXPECT_NE (out[16], 0.0f);
            // The comparison with 0 is exact, so a tail that lingers in subnormal values, or as a
            // tiny constant offset, fails.
            EXPECT_TRUE (allZero ({ out.begin() + (long) rate, out.end() })) << rate << " Hz, drive " << drive;
        }
    }
}

TEST (ParallelDriveKernelTest, NonFiniteInputIsSilenceAndOutputStaysFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (const auto& params : { std::vector<float> { 1.0f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f },
                                std::vector<float> { 0.4f, 0.2f, 1.0f, 1.0f, 1.0f, 0.0f } })
    {
        Stereo dirty { noise (3000, 21), noise (3000, 22) };
        Stereo clean = dirty;

        // The bad samples sit on the first and last frame, on two neighbouring frames and alone in
        // the middle of the signal.
        for (const size_t i : { (size_t) 0, (size_t) 100, (size_t) 101, (size_t) 1500, (size_t) 2999 })
        {
            dirty[0][i] = nan;
            // The even positions 0, 100 and 1500 get +infinity, and 101 and 2999 get -infinity,
            // while channel 0 has NaN in the same places.
            dirty[1][i] = i % 2 == 0 ? inf : -inf;
            clean[0][i] = clean[1][i] = 0.0f;
        }

        auto a = makeEngine (512, 48000.0f, params);
        auto b = makeEngine (512, 48000.0f, params);
        const auto fromDirty = render (a.get(), dirty, { 512 });
        // Exact equality with the zeroed copy shows that a bad sample is replaced before it
        // reaches a filter. If one got in, the recursive states would carry the NaN into all later
        // frames.
        EXPECT_EQ (fromDirty, render (b.get(), clean, { 512 }));
        EXPECT_TRUE (allFinite (fromDirty[0]) && allFinite (fromDirty[1]));

        // Enormous finite input cannot overflow the processed path either.
        Stereo huge { std::vector<float> (2000, 1.0e30f), std::vector<float> (2000, -3.0e38f) };
        // The sign flips for one frame inside a constant 1e30, so the filters see an enormous step
        // as well as an enormous level.
        huge[0][1000] = -1.0e37f;
        const auto fromHuge = render (a.get(), huge, { 256 });
        EXPECT_TRUE (allFinite (fromHuge[0]) && allFinite (fromHuge[1]));
    }
}

TEST (ParallelDriveKernelTest, OneChannelCallsLeaveTheSecondChannelAlone)
{
    const std::vector<float> params { 0.7f, 0.4f, 1.0f, 1.0f, 0.5f, 1.0f };
    const Stereo x { noise (600, 31), noise (600, 32) };
    const Stereo z { noise (600, 33), noise (600, 34) };

    auto a = makeEngine (600, 44100.0f, params);
    auto b = makeEngine (600, 44100.0f, params);
    // Both engines take in the same stereo signal, so their histories are equal before their paths
    // part.
    render (a.get(), x, { 600 });
    render (b.get(), x, { 600 });

    // Engine a runs a mono block in between: channel 1 must continue as if it never happened.
    render (a.get(), { noise (600, 35) }, { 600 });
    const auto outA = render (a.get(), z, { 600 });
    const auto outB = render (b.get(), z, { 600 });
    // Channel 1 must match exactly. The ramps are shared by both channels but already stand at
    // their targets, so the extra mono block does not move them.
    EXPECT_EQ (outA[1], outB[1]);
    // The mono block did go through channel 0 and left its tail there. Without this check an
    // engine that ignored mono calls would pass.
    EXPECT_NE (outA[0], outB[0]);
}
