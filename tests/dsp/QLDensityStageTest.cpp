/*
 * Checks the density stage against known curve values, against a plain sample-by-sample model and
 * against itself under other block sizes, threads and resets. render() drives the real stage in
 * blocks, while renderReference() gives the model the same controls at the same sample positions.
 * The model has no dither, so expectWithinDither() compares the two with a tolerance that follows
 * the signal level. Tests that demand bit-identical output build a new stage for each run, so that
 * both runs start from the same guard and dither state. Each stage must be prepared before it is
 * rendered, and the drive glide that follows prepare() decides where steady-state checks may
 * begin.
 */
#include "dsp/QLDensityStage.h"

#include "QLTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
    // Block size given to prepare(). The runs with 1200 and 4 * maxBlock samples rely on being
    // longer than this, so raising it to 1200 or more would stop the split test from covering long
    // blocks.
    constexpr int maxBlock = 512;

    /** A linear glide of fixed length, as the stage's ramps are specified. */
    template <typename T>
    struct LinearRamp
    {
        T current {}, target {}, step {};
        int length = 0, countdown = 0;

        // Clears the countdown too, so a glide in progress is dropped and next() returns v from
        // the next call on.
        void jump (T v) { current = target = v, countdown = 0; }
        void setTarget (T v)
        {
            // An unchanged target must not restart the glide: the owner sets the target before
            // every block, and restarting each time would keep the ramp from ever arriving with
            // short blocks.
            if (v == target)
                return;
            if (length <= 0)
                return jump (v);
            target = v;
            countdown = length;
            // A new target in mid-glide starts from the value reached so far and takes the full
            // length again.
            step = (target - current) / (T) length;
        }
        T next()
        {
            if (countdown <= 0)
                return target;
            // The last step assigns the target instead of adding, so rounding errors of the sum do
            // not remain. With length 881, the 881st call (sample index 880) is the first to
            // return the target.
            current = --countdown > 0 ? current + step : target;
            return current;
        }
    };

    /** Plain transcription of the density kernel for one or two channels, without the dither. */
    struct DensityReference
    {
        // Starts like a stage just prepared: the high-pass ramps already rest on their values,
        // while the drive glides from 0.7 to amount.
        DensityReference (double sampleRate, float highPass, float amount)
            : rate (sampleRate / 44100.0)
        {
            // The double constant gives 882 samples at 44100 Hz. The drive ramp below uses 0.02f,
            // which lies slightly under 0.02: 881.99998 is floored to 881. Using one constant for
            // both would shift a glide by one sample and break the comparison.
            hpRamp.length = onRamp.length = (int) std::floor (0.02 * sampleRate);
            driveRamp.length = (int) std::floor ((double) 0.02f * sampleRate);
            hpRamp.jump (highPass);
            onRamp.jump (highPass > 0.0f ? 1.0 : 0.0);
            driveRamp.jump (0.7f);
            driveRamp.setTarget (amount);
        }

        // Needed only where a control changes, since setTarget() ignores repeated values.
        void startBlock (float amount, float highPass)
        {
            driveRamp.setTarget (amount);
            hpRamp.setTarget (highPass);
            onRamp.setTarget (highPass > 0.0f ? 1.0 : 0.0);
        }

        /** One frame of numChannels samples, in place. */
        void processFrame (long double* frame, int numChannels)
        {
            // The ramps advance once per frame, outside the channel loop, so both channels get the
            // same drive and high-pass values.
            const float drive = driveRamp.next();
            // The sign of o selects the curve and its square the number of passes. Drive 0 gives
            // -1, drive 0.5 gives 1.5 squared = 2.25, and drive 1 gives 4 squared = 16.
            const double o = 5.0 * drive - 1.0, passes = o * std::abs (o);
            // Blend weight of the last pass: the fractional part of |o|, except that whole numbers
            // give 1 and not 0. Drive 0.5 gives 0.5; drive 1 goes 4, 3, 2, 1 and stops at 1, so
            // its last pass counts in full.
            double r = std::abs (o);
            while (r > 1.0)
                r -= 1.0;
            const float makeUp = 1.0f - 0.65f * drive;
            const double h = hpRamp.next(), g = onRamp.next();
            // Low-pass coefficient, divided by the rate relative to 44100 Hz so that the corner
            // stays put in Hz: control 0.3 gives 0.027 at 44100 Hz and about 0.0124 at 96000 Hz.
            // The upper limit matters at control 1, where the cube alone would give 1.
            const double a = std::clamp (h * h * h / rate, 0.0, 0.999);
            const long double c = 1.57079633L;

            for (int ch = 0; ch < numChannels; ++ch)
            {
                long double x = frame[ch];
                if (std::abs (x) < 1.2e-38L)
                {
                    uint32_t& s = seeds[(size_t) ch];
                    // The seed advances only on near-zero samples of its own channel. From seed 0
                    // the first such sample has s = 1 and yields 1e-16; the second has s = 2, and
                    // v runs 4, 16, 256, 142, 2, giving 2e-16.
                    s = s % 1700021u + 1u;
                    // The products here and in the loop can exceed 32 bits. Unsigned wrap-around
                    // is part of the sequence, so a wider type would change the noise.
                    uint32_t v = s * s % 170003u;
                    for (uint32_t m : { 17011u, 1709u, 173u, 17u })
                        v = v * v % m;
                    // v is 0 to 16 after the last modulus, so the substitute is never negative and
                    // at most 1.6e-15. It is set before the filter and therefore enters the
                    // low-pass states as well.
                    x = v * 1e-8L * 1e-8L;
                }
                // Each state is updated on every second frame only, which halves the rate at which
                // the low-pass runs.
                double& lp = phaseA ? lpA[(size_t) ch] : lpB[(size_t) ch];
                // The state is rounded to double after an extended-precision sum; keeping it in
                // long double would let the model drift from a kernel that stores doubles.
                lp = (double) (a * x + (1.0L - a) * lp);
                // g fades the subtracted low-pass in and out, so switching the high-pass does not
                // jump. At g = 0 the input passes unchanged.
                long double y = x - g * lp;
                if (passes > 1.0)
                {
                    double v = passes;
                    // Runs the full-strength passes and leaves the last one to the blend below. At
                    // drive 0.5 v goes 2.25, 1.25, 0.25: two passes here, then one weighted 0.5.
                    // At drive 1 fifteen run here and the blend is the sixteenth.
                    do
                    {
                        // Limiting the angle to a quarter turn makes inputs beyond full scale
                        // saturate at 1 instead of folding back down the sine.
                        const long double s = std::sin (std::min (std::abs (y) * c, c));
                        y = y > 0 ? s : -s;
                        v -= 1.0;
                    } while (v > 1.0);
                }
                const long double m = std::min (std::abs (y) * c, c);
                // Positive pass counts, above drive 0.2, use the sine, which lifts small levels;
                // at or below it 1 - cos presses them down. Near drive 0.2 the weight r approaches
                // 0, so the change of curve is not heard as a step.
                const long double s = passes > 0.0 ? std::sin (m) : 1.0L - std::cos (m);
                y = (1.0L - r) * y + r * (y > 0 ? s : -s);
                if (makeUp < 1.0f)
                    y *= makeUp;
                frame[ch] = y;
            }
            // Flipped after the channel loop, so that both channels use the same state pair within
            // a frame.
            phaseA = ! phaseA;
        }

        double rate;
        LinearRamp<double> hpRamp, onRamp;
        LinearRamp<float> driveRamp;
        std::array<uint32_t, 2> seeds {};
        std::array<double, 2> lpA {}, lpB {};
        bool phaseA = true;
    };

    /** A control change at a sample position. */
    struct Control
    {
        int at;
        float amount, highPass;
    };

    using Signal = std::vector<std::vector<float>>;

    /** Feeds the stage like its owner: controls set before every block, blocks cut by the sizes given
        (cycled), and at every control change. */
    Signal render (QLDensityStage& stage, Signal in, const std::vector<Control>& controls,
                   const std::vector<int>& blockSizes)
    {
        // The signal was taken by value: the stage works in place on this copy and the caller's
        // input stays intact for further runs. Controls must start at position 0 and strictly
        // ascend, and block sizes must be positive.
        const int length = (int) in[0].size();
        float amount = controls.front().amount, highPass = controls.front().highPass;
        size_t nextControl = 1, nextSize = 0;

        for (int pos = 0; pos < length;)
        {
            int n = std::min (blockSizes[nextSize++ % blockSizes.size()], length - pos);
            if (nextControl < controls.size())
                n = std::min (n, controls[nextControl].at - pos);

            std::vector<float*> channels;
            for (auto& c : in)
                channels.push_back (c.data() + pos);
            juce::AudioBuffer<float> view (channels.data(), (int) channels.size(), n);

            stage.drive = amount;
            // Repeating the same target leaves a running glide alone, so the block size does not
            // influence the ramp.
            stage.driveRamp.setTargetValue (amount);
            stage.highPass = highPass;
            stage.process (view);

            pos += n;
            if (nextControl < controls.size() && pos == controls[nextControl].at)
            {
                amount = controls[nextControl].amount;
                highPass = controls[nextControl].highPass;
                ++nextControl;
            }
        }
        return in;
    }

    Signal renderReference (double rate, const Signal& in, const std::vector<Control>& controls)
    {
        DensityReference ref (rate, controls.front().highPass, controls.front().amount);
        Signal out = in;
        size_t nextControl = 0;
        for (size_t i = 0; i < in[0].size(); ++i)
        {
            // Applies the change before the frame at that index, matching render(), which sets it
            // before the block that begins there.
            if (nextControl < controls.size() && (int) i == controls[nextControl].at)
            {
                ref.startBlock (controls[nextControl].amount, controls[nextControl].highPass);
                ++nextControl;
            }
            std::array<long double, 2> frame {};
            for (size_t ch = 0; ch < in.size(); ++ch)
                frame[ch] = in[ch][i];
            ref.processFrame (frame.data(), (int) in.size());
            for (size_t ch = 0; ch < in.size(); ++ch)
                out[ch][i] = (float) frame[ch];
        }
        return out;
    }

    /** The dither adds at most one single-precision step of the current and of the previous sample (a
        full 2^-24 where either is 0). */
    void expectWithinDither (const Signal& actual, const Signal& expected)
    {
        for (size_t ch = 0; ch < actual.size(); ++ch)
            for (size_t i = 0; i < actual[ch].size(); ++i)
            {
                const double y = expected[ch][i], previous = i > 0 ? expected[ch][i - 1] : 0.0;
                // Relative bound of at least four float steps: about 4.8e-7 at level 1. The
                // previous sample counts because the high-passed dither also carries its value,
                // which may be larger after a loud sample.
                double tolerance = std::ldexp (std::max (std::abs (y), std::abs (previous)), -21) + 1e-30;
                if (y == 0.0 || previous == 0.0)
                    tolerance += std::ldexp (1.0, -23);
                // A failure leaves only this helper, so the calling test goes on with its next
                // setting.
                ASSERT_NEAR (actual[ch][i], y, tolerance) << "channel " << ch << " sample " << i;
            }
    }

    // The fixed seed makes every call with equal arguments return the same signal, which the
    // repeated runs depend on. Channels are filled one after the other and so differ.
    Signal noise (int numChannels, int length, float level, unsigned seed)
    {
        std::mt19937 gen (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        Signal s ((size_t) numChannels, std::vector<float> ((size_t) length));
        for (auto& c : s)
            for (auto& v : c)
                v = dist (gen);
        return s;
    }

    Signal constant (int length, float value)
    {
        return Signal (1, std::vector<float> ((size_t) length, value));
    }

    struct StagePrep
    {
        double rate;
        float highPass, amount;
    };

    std::unique_ptr<QLDensityStage> makeStage (StagePrep p)
    {
        auto stage = std::make_unique<QLDensityStage>();
        stage->prepare (p.rate, maxBlock, p.highPass, p.amount);
        return stage;
    }
} // namespace

//==============================================================================
TEST (DensityStage, CurvePointsAfterTheInitialGlide)
{
    struct Case
    {
        float amount, input, expected;
    };
    const Case cases[] = {
        { 0.2f, 0.5f, 0.435f },     { 0.2f, -0.3f, -0.261f }, // clean: x 0.87
        { 0.0f, 0.1f, 0.0123117f }, { 0.0f, 1.0f, 1.0f },     // 1 - cos presses small levels down
        { 0.0f, -2.5f, -1.0f },     { 1.0f, 1.0f, 0.35f },    // sixteen passes, make-up 0.35
        { 1.0f, -4.0f, -0.35f },    { 0.4f, 0.5f, 0.74f * std::sin (0.5f * 1.5707963f) },
    };

    for (const auto& c : cases)
    {
        auto stage = makeStage ({ 44100.0, 0.0f, c.amount });
        const auto out = render (*stage, constant (2000, c.input), { { 0, c.amount, 0.0f } }, { 256 });
        // The glide at 44100 Hz reaches its target at index 880, so from 881 on only the static
        // curve and the dither remain.
        for (int i = 881; i < 2000; ++i)
            ASSERT_NEAR (out[0][(size_t) i], c.expected, 3e-7) << "amount " << c.amount << " input " << c.input;
    }
}

TEST (DensityStage, MatchesPlainKernelAtEveryRateAndSetting)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float amount : { 0.0f, 0.1f, 0.3f, 0.55f, 0.83f, 1.0f })
            for (float highPass : { 0.0f, 0.4f, 1.0f })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, amount " << amount << ", high-pass " << highPass);
                // The high-pass switches on and off and the amount jumps while the signal runs.
                const std::vector<Control> controls { { 0, amount, highPass },
                                                      { 3000, 1.0f - amount, highPass > 0.0f ? 0.0f : 0.7f },
                                                      { 6000, amount, highPass } };
                // A level of 1.3 exceeds full scale, so the limit on the shaping angle is
                // exercised as well.
                auto in = noise (1, 9000, 1.3f, 7);
                std::fill (in[0].begin() + 4000, in[0].begin() + 4100, 0.0f); // guard noise in the filters
                auto stage = makeStage ({ rate, highPass, amount });
                expectWithinDither (render (*stage, in, controls, { 100, 37, 512 }),
                                    renderReference (rate, in, controls));
            }
}

TEST (DensityStage, TwoChannelsKeepTheirOwnStates)
{
    const std::vector<Control> controls { { 0, 0.7f, 0.5f } };
    auto in = noise (2, 3000, 0.9f, 3);
    // Only the second channel needs guard noise here, so a seed or filter state shared between the
    // channels would show up as a mismatch.
    std::fill (in[1].begin(), in[1].begin() + 500, 0.0f);

    QLDensityStage stage;
    stage.prepare (48000.0, maxBlock, 0.5f, 0.7f);
    expectWithinDither (render (stage, in, controls, { 64 }), renderReference (48000.0, in, controls));
}

TEST (DensityStage, BlockSplitsLongBlocksAndTheGlideGiveIdenticalOutput)
{
    const std::vector<Control> controls { { 0, 0.9f, 0.6f }, { 1200, 0.35f, 0.0f } };
    const auto in = noise (1, 4800, 1.0f, 11);

    auto whole = makeStage ({ 44100.0, 0.6f, 0.9f });
    const auto reference = render (*whole, in, controls, { 1200 }); // longer than the prepared block

    for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 7, 1, 300, 64, 2 }, { 512 } })
    {
        auto stage = makeStage ({ 44100.0, 0.6f, 0.9f });
        // Exact equality holds only if every sample draws the same dither and ramp values however
        // the blocks fall, hence the new stage for each list of sizes.
        EXPECT_EQ (render (*stage, in, controls, sizes), reference);
    }
}

TEST (DensityStage, DriveGlidesFromPointSevenAfterEveryPrepare)
{
    // The lengths are 0.02f times the rate, rounded down, as in the model's drive ramp.
    for (auto [rate, length] : { std::pair { 44100.0, 881 }, { 48000.0, 959 }, { 96000.0, 1919 } })
    {
        QLDensityStage stage;
        // The second round starts from a stage resting at 0.2, which shows that prepare() returns
        // the drive to 0.7.
        for (int round = 0; round < 2; ++round)
        {
            stage.prepare (rate, maxBlock, 0.0f, 0.2f);
            const auto out = render (stage, constant (length + 100, 0.5f), { { 0, 0.2f, 0.0f } }, { 128 });

            // Sample 0 is one step away from drive 0.7 (two passes and a partial one); from the end of the
            // glide on it is clean.
            EXPECT_GT (std::abs (out[0][0] - 0.435f), 0.1f);
            // One step before the end the drive is still about 0.00057 too high at 44100 Hz, which
            // moves the output by roughly 3e-4. This catches a glide that ends a sample early.
            EXPECT_GT (std::abs (out[0][(size_t) length - 2] - 0.435f), 1e-5f) << rate;
            for (int i = length - 1; i < length + 100; ++i)
                ASSERT_NEAR (out[0][(size_t) i], 0.435f, 2e-7f) << rate << " Hz, sample " << i;
        }
    }
}

TEST (DensityStage, HighPassRemovesDcAndItsCornerFollowsTheRate)
{
    std::vector<double> gains;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int fadeLength = (int) std::floor (0.02 * rate);
        // Sample 2000 lies after the drive glide at all three rates (1919 samples at most), so the
        // DC level just before it is the steady 0.25 x 0.87 = 0.2175.
        const int on = 2000, off = on + (int) rate;
        auto stage = makeStage ({ rate, 0.0f, 0.2f });
        const auto dc = render (*stage, constant (off + 3000, 0.25f),
                                { { 0, 0.2f, 0.0f }, { on, 0.2f, 0.5f }, { off, 0.2f, 0.0f } }, { 256 });

        EXPECT_NEAR (dc[0][(size_t) on - 1], 0.2175f, 1e-7f) << rate;                  // off: DC passes
        EXPECT_LT (std::abs (dc[0][(size_t) off - 1]), 1e-4f) << rate;                 // on: removed
        EXPECT_NEAR (dc[0][(size_t) (off + fadeLength + 10)], 0.2175f, 1e-7f) << rate; // off again

        // Level of a 100 Hz sine through the high-pass at 0.3 (corner near 100 Hz at every rate).
        const int length = (int) rate;
        Signal sine (1, std::vector<float> ((size_t) length));
        for (int i = 0; i < length; ++i)
            sine[0][(size_t) i] = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / rate);
        auto filtered = makeStage ({ rate, 0.3f, 0.2f });
        const auto out = render (*filtered, sine, { { 0, 0.2f, 0.3f } }, { 256 });
        double in2 = 0.0, out2 = 0.0;
        // Measures the second half only, when the glide and the filter's start-up have died away.
        // Dividing by 0.87 below removes the make-up gain and leaves the filter's own gain.
        for (int i = length / 2; i < length; ++i)
        {
            in2 += (double) sine[0][(size_t) i] * sine[0][(size_t) i];
            out2 += (double) out[0][(size_t) i] * out[0][(size_t) i];
        }
        gains.push_back (std::sqrt (out2 / in2) / 0.87);
    }

    EXPECT_GT (gains.front(), 0.4);
    EXPECT_LT (gains.front(), 0.9);
    for (double g : gains)
        EXPECT_NEAR (g, gains.front(), 0.03);
}

TEST (DensityStage, SilenceGivesOnlyGuardNoiseAndDither)
{
    for (float amount : { 0.0f, 0.2f, 0.5f, 1.0f })
        for (float highPass : { 0.0f, 0.8f })
        {
            auto stage = makeStage ({ 48000.0, highPass, amount });
            const auto out = render (*stage, constant (20000, 0.0f), { { 0, amount, highPass } }, { 480 });
            for (float v : out[0])
                ASSERT_LE (std::abs (v), std::ldexp (1.0f, -23)) << amount;
        }

    // The clean path shows the guard noise itself: at most 1.6e-15, scaled by 0.87.
    auto stage = makeStage ({ 48000.0, 0.0f, 0.2f });
    const auto out = render (*stage, constant (20000, 0.0f), { { 0, 0.2f, 0.0f } }, { 480 });
    int guardSamples = 0;
    // Starts after the glide (959 samples at 48000 Hz), whose sine passes would amplify the noise
    // past the bound. Draws of 0 are not counted, so the threshold stays well below the 19000
    // samples examined.
    for (size_t i = 1000; i < out[0].size(); ++i)
        guardSamples += (out[0][i] != 0.0f && std::abs (out[0][i]) < 1.6e-15f) ? 1 : 0;
    EXPECT_GT (guardSamples, 12000);
}

TEST (DensityStage, NonFiniteAndHugeInputGiveFiniteOutputAndNoLastingHarm)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max() };

    for (float amount : { 0.0f, 0.2f, 1.0f })
    {
        auto in = noise (1, 4000, 0.8f, 5);
        auto sanitised = in;
        for (size_t k = 0; k < 5; ++k)
            for (size_t i = 1000 + 301 * k; i < 1000 + 301 * k + 3; ++i)
            {
                in[0][i] = bad[k];
                // Huge finite values stay in the comparison signal; only NaN and infinities become
                // 0. The exact match below therefore also needs non-finite samples to advance the
                // guard noise just as silence does.
                sanitised[0][i] = std::isfinite (bad[k]) ? bad[k] : 0.0f;
            }

        auto a = makeStage ({ 44100.0, 0.5f, amount });
        auto b = makeStage ({ 44100.0, 0.5f, amount });
        const auto out = render (*a, in, { { 0, amount, 0.5f } }, { 333 });
        for (float v : out[0])
            ASSERT_TRUE (std::isfinite (v)) << amount;

        // Non-finite samples count as silence; nothing lingers in the filters.
        EXPECT_EQ (out, render (*b, sanitised, { { 0, amount, 0.5f } }, { 333 }));
    }
}

TEST (DensityStage, ResetClearsTheKernelAtOnce)
{
    auto stage = makeStage ({ 44100.0, 1.0f, 0.2f });
    render (*stage, constant (3000, 0.5f), { { 0, 0.2f, 1.0f } }, { 500 });

    stage->reset();
    // High-pass off after the reset: no fade-out of the old high-pass, no charged filter state.
    const auto out = render (*stage, constant (100, 0.5f), { { 0, 0.2f, 0.0f } }, { 100 });
    for (float v : out[0])
        ASSERT_NEAR (v, 0.435f, 1e-7f);
}

TEST (DensityStage, InstancesDoNotShareGuardOrDitherState)
{
    // With silent input the output consists of guard noise and dither alone, so any shared state
    // would alter it.
    const auto silence = constant (48000, 0.0f);
    const std::vector<Control> controls { { 0, 0.0f, 0.3f } };
    auto alone = makeStage ({ 48000.0, 0.3f, 0.0f });
    const auto expected = render (*alone, silence, controls, { 480 });

    // Another stage running before it, or on another thread at the same time, changes nothing.
    auto first = makeStage ({ 48000.0, 0.3f, 0.0f });
    render (*first, silence, controls, { 480 });
    auto second = makeStage ({ 48000.0, 0.3f, 0.0f });
    EXPECT_EQ (render (*second, silence, controls, { 480 }), expected);

    std::array<Signal, 4> results;
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a fixed-size array, and the results are read
    // after all threads have joined.
    for (auto& result : results)
        threads.emplace_back (
            [&result, &silence, &controls]
            {
                auto stage = makeStage ({ 48000.0, 0.3f, 0.0f });
                result = render (*stage, silence, controls, { 64 });
            });
    for (auto& t : threads)
        t.join();
    for (const auto& result : results)
        EXPECT_EQ (result, expected);
}

TEST (DensityStage, ProcessNeitherAllocatesNorLocks)
{
    auto stage = makeStage ({ 44100.0, 0.5f, 1.0f });
    auto in = noise (2, 4 * maxBlock, 1.0f, 9);
    std::vector<float*> channels { in[0].data(), in[1].data() };
    // Signals, views and stage are set up before the counter exists, so that their allocations are
    // not counted.
    juce::AudioBuffer<float> whole (channels.data(), 2, 4 * maxBlock), single (channels.data(), 1, 1);

    qltest::RealtimeCounter counter;
    stage->process (whole); // glide, then steady, longer than the prepared block
    stage->highPass = 0.0f;
    stage->process (single);
    stage->reset();
    stage->process (whole);
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}

TEST (DensityStage, DoesNothingBeforePrepareOrWhileDisabled)
{
    auto in = noise (1, 64, 0.5f, 1);
    // The view points into in, so any write by the stage would make it differ from this copy.
    const auto original = in;
    std::vector<float*> channels { in[0].data() };
    juce::AudioBuffer<float> view (channels.data(), 1, 64);

    QLDensityStage unprepared;
    unprepared.process (view);
    EXPECT_EQ (in, original);

    auto stage = makeStage ({ 44100.0, 0.0f, 0.5f });
    stage->enabled = false;
    stage->process (view);
    EXPECT_EQ (in, original);
}
