// The drive/effect processor: common latency and the alignment of every algorithm to it, crossfades between
// algorithms, wet mix and step gain, the held step gain, resets, robustness and real-time safety.

#include "dsp/QLDriveProcessor.h"
#include "core/QLProcessor.h"
#include "dsp/QLCrushStage.h"
#include "dsp/QLDensityStage.h"
#include "dsp/QLParallelDriveStage.h"
#include "sequencer/QLSequencer.h"

#include "QLTestSupport.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using Algorithm = QLDriveAlgorithm;
    using Signal = std::vector<float>;

    constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
    // The drive stage's output is already this many samples late on its own. The drive test
    // therefore delays its stand-alone render only by expectedLatency() minus this value.
    constexpr int driveEngineLatency = 6;
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // The table is indexed by the enum's integer value, so its order has to follow the enum and
    // only 0 to 5 may be passed. The test that casts 9 to an algorithm doesn't call this.
    const char* nameOf (Algorithm a)
    {
        static const char* names[] = { "density", "drive", "crush", "comb", "lo-fi", "none" };
        return names[(int) a];
    }

    // The seed fixes the sequence, so a test can build the same input again and different seeds
    // give unrelated channels. Samples lie between -level and +level.
    Signal noise (size_t length, int seed, float level = 0.5f)
    {
        juce::Random random (seed);
        Signal x (length);

        for (auto& s : x)
            s = level * (2.0f * random.nextFloat() - 1.0f);

        return x;
    }

    Signal sine (size_t length, double frequency, double rate, float level)
    {
        Signal x (length);

        for (size_t i = 0; i < length; ++i)
            x[i] = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);

        return x;
    }

    // Shifts x later without changing its length: the first samples are 0 and the tail drops off
    // the end. With samples = 2, {a, b, c, d} becomes {0, 0, a, b}. The shift has to be zero or
    // more, which holds for the callers because expectedLatency() is the maximum of the two
    // latencies they subtract from it.
    Signal delayed (const Signal& x, int samples)
    {
        Signal y (x.size(), 0.0f);

        for (size_t i = (size_t) samples; i < x.size(); ++i)
            y[i] = x[i - (size_t) samples];

        return y;
    }

    // Compares the samples from `from` up to but excluding `to`, cut to the shorter signal; an
    // empty range gives 0. A NaN difference leaves the maximum as it was, because std::max keeps
    // its first argument when the comparison is false, so finiteness is checked separately with
    // allFinite.
    double maxDifference (const Signal& a, const Signal& b, size_t from = 0, size_t to = SIZE_MAX)
    {
        double worst = 0.0;

        for (size_t i = from; i < std::min ({ a.size(), b.size(), to }); ++i)
            worst = std::max (worst, std::abs ((double) a[i] - (double) b[i]));

        return worst;
    }

    // Measures the distance to an all-zero signal, so the range rules of maxDifference apply here
    // too.
    double peak (const Signal& x, size_t from = 0, size_t to = SIZE_MAX)
    {
        return maxDifference (x, Signal (x.size(), 0.0f), from, to);
    }

    bool allFinite (const Signal& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float s) { return std::isfinite (s); });
    }

    /** The slot settings a test starts from. */
    struct Slot
    {
        Algorithm algorithm = Algorithm::density;
        float amount = 0.5f, mix = 1.0f;
        bool active = true;
        // These double as the expected fallback values: the sanitising test replaces two comb
        // controls with NaN and infinity and demands the same output as with this table. A changed
        // default in the processor has to be changed here as well.
        std::array<float, QLDriveProcessor::numControls> controls { 0.5f, 0.65f, 0.65f, 0.65f, 0.0f, 0.5f, 0.7f };
        int channel = 0;

        // Returns a changed copy, so calls can be chained and a shared base slot stays as it was.
        Slot with (Algorithm a) const
        {
            auto s = *this;
            s.algorithm = a;
            return s;
        }

        Slot control (int index, float value) const
        {
            auto s = *this;
            s.controls[(size_t) index] = value;
            return s;
        }
    };

    // The algorithm goes in as a plain int, so a value outside the enum reaches the processor
    // unchanged and its handling can be tested.
    void apply (QLDriveProcessor& p, const Slot& s)
    {
        p.setAlgorithm ((int) s.algorithm);
        p.setAmount (s.amount);
        p.setMix (s.mix);
        p.setActive (s.active);

        for (int c = 0; c < QLDriveProcessor::numControls; ++c)
            p.setControl (c, s.controls[(size_t) c]);
    }

    // The settings go in before prepare, so the comb and lo-fi controls start at their values
    // instead of gliding there. The reference models start settled for the same reason. maxBlock
    // is only what prepare is told; several tests then send larger blocks, such as 700 or 4096
    // samples.
    std::unique_ptr<QLDriveProcessor> makeProcessor (const Slot& s, double rate, int maxBlock = 512)
    {
        auto p = std::make_unique<QLDriveProcessor> (s.channel);
        apply (*p, s);
        p->prepare (maxBlock, 1, rate);
        return p;
    }

    /** Processes x in blocks whose sizes repeat from `blocks`; beforeBlock sees the index of each block's first
        sample and returns the hold flag for that block. */
    Signal render (QLDriveProcessor& p, Signal x, const std::vector<int>& blocks,
                   juce::SmoothedValue<float>* stepGain = nullptr, const std::function<bool (size_t)>& beforeBlock = {})
    {
        // Without a beforeBlock callback the flag stays false, so the step gain is not held.
        bool hold = false;

        for (size_t start = 0, b = 0; start < x.size(); ++b)
        {
            // The block sizes are reused in a cycle and the last block is cut to what is left:
            // 9000 samples in blocks of 128 end with one of 40.
            const auto n = std::min ((size_t) blocks[b % blocks.size()], x.size() - start);

            // Runs before the block is processed, so a setting changed here counts from the
            // block's first sample. The callback sees only block starts, so a test comparing
            // `start` with a position has to choose a multiple of its block size.
            if (beforeBlock)
                hold = beforeBlock (start);

            // The block only points into x, which was passed by value. Processing happens in place
            // on that copy and the caller's signal survives for the comparison.
            float* channels[] = { x.data() + start };
            p.process (juce::dsp::AudioBlock<float> (channels, 1, n), stepGain, hold);
            start += n;
        }

        return x;
    }

    // Builds a new processor for each call, so the result depends on nothing rendered before. No
    // step gain is passed.
    Signal render (const Slot& s, double rate, const Signal& x, const std::vector<int>& blocks = { 512 })
    {
        return render (*makeProcessor (s, rate), x, blocks);
    }

    /** Rounded latency of the crush path's 2x oversampler, from a framework oversampler of the same design. */
    int crushOversamplingLatency()
    {
        using Oversampling = juce::dsp::Oversampling<float>;
        // One channel and a factor of 1, meaning one doubling (2x). The last two flags ask for the
        // high-quality filters and a whole-number latency, so the rounding below only removes
        // floating-point error. The crush test builds its oversampler with the same arguments.
        Oversampling o (1, 1, Oversampling::filterHalfBandPolyphaseIIR, true, true);
        o.initProcessing (64);
        return (int) std::lround (o.getLatencyInSamples());
    }

    // Every algorithm has to come out this late, or a crossfade between two of them would mix
    // signals that are shifted against each other.
    int expectedLatency()
    {
        return std::max (driveEngineLatency, crushOversamplingLatency());
    }

    //==============================================================================
    /** Samples a linear ramp the way the framework's smoothed value steps it. */
    struct Ramp
    {
        double current, target, step = 0.0;
        int remaining = 0, length;

        Ramp (double start, int lengthInSamples)
            : current (start)
            , target (start)
            , length (lengthInSamples)
        {
        }

        // An unchanged target must not restart the ramp. A new one starts from the current value,
        // wherever a running ramp has got to, and always takes the full length.
        void setTarget (double t)
        {
            if (t == target)
                return;

            target = t;
            remaining = length;
            step = (target - current) / length;
        }

        // The last step assigns the target instead of adding, so no rounding error remains. From
        // 1.0 to 0.3 in 960 samples, 959 calls each add -0.7 / 960 and the 960th returns exactly
        // 0.3.
        double next()
        {
            if (remaining > 0 && --remaining > 0)
                current += step;
            else
                current = target;

            return current;
        }
    };

    /** The comb, written out plainly in double precision with a fill count for the unwritten neighbours. */
    struct ReferenceComb
    {
        double rate, detune;
        // Tap frequencies are limited to 18 Hz and above, so the longest delay is rate / 18
        // samples; the 8 extra leave room for the interpolation. At 44.1 kHz this is 2450 + 8 =
        // 2458.
        int length;
        std::array<std::vector<double>, 3> lines;
        // Counts the samples processed so far. It gives both the write position, modulo the
        // length, and the number of entries already written.
        long long time = 0;
        juce::SmoothedValue<float> center, feedback;
        // The controls run from 0 to 1, so -1 matches none of them and the first sample computes
        // the delays and gains.
        double lastCenter = -1.0, lastFeedback = -1.0, state = 0.0;
        std::array<double, 3> delays {};
        double fb = 0.0, sat = 1.0, norm = 1.0, od = 1.0, oNorm = 1.0;

        ReferenceComb (double r, int channel, float c, float f)
            : rate (r)
            , detune (channel == 0 ? 0.985 : 1.015)
            , length ((int) std::ceil (r / 18.0) + 8)
        {
            for (auto& line : lines)
                line.assign ((size_t) length, 0.0);

            // The controls glide over 1.5 ms, which is 66 samples at 44.1 kHz. The length is set
            // first, then the start value without a glide; a later setTargetValue uses that
            // length.
            center.reset ((int) std::floor (r * 0.0015));
            center.setCurrentAndTargetValue (c);
            feedback.reset ((int) std::floor (r * 0.0015));
            feedback.setCurrentAndTargetValue (f);
        }

        // Non-finite values become 0 instead of a limit, since a clamp would let NaN through and
        // turn infinity into 8. Applied to the input, the taps and the line writes, it keeps a bad
        // sample from circulating in the feedback.
        static double limit (double x) { return std::isfinite (x) ? std::clamp (x, -8.0, 8.0) : 0.0; }

        double process (double input)
        {
            const double c = center.getNextValue();

            // An exact comparison is enough, because the smoothed value lands exactly on its
            // target and then stops changing. The delays are recomputed only during a glide.
            if (c != lastCenter)
            {
                lastCenter = c;
                // Exponential mapping of the control: 0 gives 45 Hz, 0.5 about 379 Hz and 1 about
                // 3200 Hz. With the left detune of 0.985 the top is 3152 Hz, or 13.99 samples at
                // 44.1 kHz.
                const double f = std::exp (c * 4.264243 + 3.8066626);
                const double ratios[] = { 1.0, 1.4465, 1.7055 };

                // For controls from 0 to 1 the taps lie between about 44 Hz and 5.5 kHz, inside
                // these limits. The outer clamp keeps the delay at 2 or more, so the younger
                // neighbour is at least one sample old, and at length - 2 or less, so no read
                // reaches the slot about to be written.
                for (int t = 0; t < 3; ++t)
                    delays[(size_t) t] = std::clamp (rate / std::clamp (f * ratios[t] * detune, 18.0, 0.38 * rate), 2.0,
                                                     (double) (length - 2));
            }

            const double f = feedback.getNextValue();

            if (f != lastFeedback)
            {
                lastFeedback = f;
                // The control crosses from negative to positive feedback: 0 gives -0.72, 0.4675
                // almost 0 and 1 gives +0.82.
                fb = f * 1.54 - 0.72;
                // Stronger feedback of either sign drives the saturation harder. Dividing by tanh
                // (sat) keeps a value of 1 at 1: at feedback 1, sat is 0.82 * 1.8 + 1 = 2.476.
                sat = std::abs (fb) * 1.8 + 1.0;
                norm = std::tanh (sat);
                od = 2.0 * f + 1.2;
                oNorm = std::tanh (od);
            }

            const double x = limit (input);
            // The number of entries that hold real samples. Until a line has been written as far
            // back as a read reaches, time - a would be negative and no valid index, so `at`
            // returns 0 instead.
            const auto written = std::min<long long> (time, length);
            std::array<double, 3> y {};

            for (size_t t = 0; t < 3; ++t)
            {
                // Linear interpolation between the two entries around the delay. For 687.8
                // samples, age is 688 and fraction 0.2, so the tap is 0.8 times the entry 688 back
                // plus 0.2 times the one 687 back.
                const auto age = (long long) std::ceil (delays[t]);
                const double fraction = (double) age - delays[t]; // weight of the younger neighbour
                const auto at = [&] (long long a)
                { return written >= a ? lines[t][(size_t) ((time - a) % length)] : 0.0; };
                y[t] = limit (at (age) * (1.0 - fraction) + at (age - 1) * fraction);
                // Written only after the tap has been read, since the new entry contains that tap
                // as feedback. Each line feeds back only its own output; the three meet in the mix
                // below.
                lines[t][(size_t) (time % length)] =
                    limit (std::tanh (sat * std::clamp (fb * y[t] + x, -8.0, 8.0)) / norm);
            }

            // The first tap dominates the sum and 18 % of the input passes beside the lines. That
            // direct share is why an impulse is heard at once and not only after the shortest tap.
            const double m = std::clamp ((0.62 * y[0] + 0.38 * y[1] + 0.38 * y[2]) * 0.78 + 0.18 * x, -8.0, 8.0);
            // At the tested rates the fixed cutoff is the smaller one (0.45 * 44100 is 19845 Hz),
            // so the one-pole low-pass below sits at 14 kHz.
            const double cutoff = std::min (0.45 * rate, 14000.006);
            state = std::clamp (
                state + (m - state) * (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / rate)), -8.0,
                8.0);
            // Two tanh curves in a row, each divided by its own value at input 1, so an input of 1
            // stays 1 through both. The final factor 0.25118864 lowers the level by 12 dB.
            const double v = std::clamp (std::tanh (state * od) / oNorm, -8.0, 8.0);
            const double u = std::tanh (v * 1.05) / std::tanh (1.05);
            // Advanced last, since the reads and writes above all count from the same sample
            // position.
            ++time;
            return u * 0.25118864;
        }
    };

    /** The lo-fi algorithm, written out plainly in double precision. */
    struct ReferenceLoFi
    {
        // The phase starts at 1 so that the first increment passes the threshold and the first
        // input sample is taken at once. Started at 0, the output would stay at the empty `held`
        // value for a whole period.
        double rate, phase = 1.0, held = 0.0, lowPass = 0.0;
        juce::SmoothedValue<float> rateControl, toneControl;

        ReferenceLoFi (double r, float rateValue, float toneValue)
            : rate (r)
        {
            // Both controls glide over 20 ms, 882 samples at 44.1 kHz, and start settled at the
            // values given.
            rateControl.reset ((int) std::floor (0.02 * r));
            rateControl.setCurrentAndTargetValue (rateValue);
            toneControl.reset ((int) std::floor (0.02 * r));
            toneControl.setCurrentAndTargetValue (toneValue);
        }

        double process (double input)
        {
            const double r = rateControl.getNextValue(), t = toneControl.getNextValue();
            // The fraction of a hold period that passes per sample. At 48 kHz a control of 0 gives
            // 300 / 48000, a new value every 160 samples, and 1 gives 160 * 300 / 48000 = 1, a new
            // value every sample. The limit of 1 matters at 44.1 kHz, where the quotient would
            // exceed it.
            const double increment = std::min (std::pow (160.0, r) * 300.0 / rate, 1.0);
            // The tone control moves the cutoff exponentially from 300 Hz at 0 to 18 kHz at 1,
            // below the limit of 0.45 times each tested rate.
            const double cutoff = std::min (300.0 * std::pow (60.0, t), 0.45 * rate);
            const double a = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / rate);
            double x = std::isfinite (input) ? std::clamp (input, -8.0, 8.0) : 0.0;
            phase += increment;

            if (phase >= 1.0)
            {
                // Keeps the fractional part, so periods that are no whole number of samples stay
                // right on average.
                phase -= std::floor (phase);
                held = x;
            }
            else
            {
                x = held;
            }

            lowPass += (x - lowPass) * a;
            // Adds back part of what the low-pass removed, weighted by the square of the tone.
            // Tone 0 leaves the pure low-pass, 0.5 returns a quarter and 1 gives back the held
            // sample itself, so the filter then has no effect.
            return lowPass + (x - lowPass) * t * t;
        }
    };
} // namespace

//==============================================================================
// Latency and dry paths.

TEST (DriveProcessor, LatencyIsTheLargerOfTheDriveEngineAndTheCrushOversampler)
{
    const int expected = expectedLatency();
    EXPECT_GE (expected, driveEngineLatency);

    // Before prepare there is no engine, and the latency has to read 0 instead of a value from a
    // default state.
    QLDriveProcessor unprepared (0);
    EXPECT_FALSE (unprepared.hasEngine());
    EXPECT_EQ (unprepared.getLatencySamples(), 0);

    // The latency has to be the same for each of these algorithms, including none, so that
    // selecting another one doesn't change what the host was told.
    for (const auto rate : sampleRates)
        for (const auto a : { Algorithm::density, Algorithm::crush, Algorithm::none })
        {
            const auto p = makeProcessor (Slot {}.with (a), rate, 256);
            EXPECT_TRUE (p->hasEngine());
            EXPECT_EQ (p->getLatencySamples(), expected) << rate << " Hz, " << nameOf (a);
        }
}

// The comparison is exact, so at weight 0 the wet signal may not leave even a rounding error in
// the output.
TEST (DriveProcessor, WetZeroDriveOffAndNoneAreTheInputDelayedByTheLatencyBitForBit)
{
    const auto input = noise (6000, 11);
    std::vector<std::pair<std::string, Slot>> slots { { "none", Slot {}.with (Algorithm::none) } };

    // Relies on none being the last enumerator: the loop covers each real algorithm twice, once
    // with mix 0 and once switched off.
    for (int a = 0; a < (int) Algorithm::none; ++a)
    {
        Slot wetZero = Slot {}.with ((Algorithm) a);
        wetZero.mix = 0.0f;
        Slot driveOff = Slot {}.with ((Algorithm) a);
        driveOff.active = false;
        slots.push_back ({ std::string (nameOf ((Algorithm) a)) + ", mix 0", wetZero });
        slots.push_back ({ std::string (nameOf ((Algorithm) a)) + ", drive off", driveOff });
    }

    // The patterns include single samples and a block of 700, which is longer than the 512 given
    // to prepare, so the dry delay has to carry on across any split of the input.
    for (const auto rate : sampleRates)
        for (const auto& [name, slot] : slots)
            for (const auto& blocks : std::vector<std::vector<int>> { { 1 }, { 37 }, { 512 }, { 700, 3, 129 } })
            {
                const auto p = makeProcessor (slot, rate);
                ASSERT_EQ (render (*p, input, blocks), delayed (input, p->getLatencySamples()))
                    << rate << " Hz, " << name << ", first block " << blocks[0];
            }
}

using DriveProcessorInHost = qltest::MessageThreadTest;

TEST_F (DriveProcessorInHost, HostSeesTheLatencyAndBypassOrWetZeroNullsAgainstTheDelayedInput)
{
    for (const auto rate : sampleRates)
        for (const bool bypassed : { true, false })
        {
            QLProcessor processor;
            auto& s = processor.getManager().getSequencer();
            s.setDriveAlgorithm (0, Algorithm::crush);
            s.setDriveValue (0.8f);
            s.setDriveActive (true);

            // The bypassed case keeps the drive active at full mix, so only the bypass can produce
            // the clean output. The other case leaves the plug-in running and sets both the
            // filter's and the drive's wet share to 0, as either one would colour the signal.
            if (bypassed)
            {
                s.setBypass (true);
                s.setDriveMix (1.0f);
            }
            else
            {
                s.setFilterDryWet (0.0);
                s.setDriveMix (0.0f);
            }

            processor.prepareToPlay (rate, 300);
            const int latency = processor.getLatencySamples();
            ASSERT_EQ (latency, expectedLatency());

            juce::AudioBuffer<float> audio (2, 9000);
            // Left and right get different noise, so swapped or mixed channels would fail the
            // comparison.
            const auto left = noise (9000, 1), right = noise (9000, 2);
            audio.copyFrom (0, 0, left.data(), 9000);
            audio.copyFrom (1, 0, right.data(), 9000);
            juce::MidiBuffer midi;

            for (int start = 0; start < 9000; start += 300)
            {
                // The view refers to the samples in `audio` without copying them, so the 30 blocks
                // of 300 leave the finished output in `audio`.
                juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, 300);
                processor.processBlock (view, midi);
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                const Signal out (audio.getReadPointer (ch), audio.getReadPointer (ch) + 9000);
                ASSERT_EQ (out, delayed (ch == 0 ? left : right, latency))
                    << rate << " Hz, " << (bypassed ? "bypassed" : "wet 0") << ", channel " << ch;
            }
        }
}

//==============================================================================
// Each algorithm reaches the output after exactly the common latency.

TEST (DriveProcessor, DensityIsAlignedAndMatchesTheStageAlone)
{
    for (const auto rate : sampleRates)
    {
        const auto input = noise (8000, 3);
        const int latency = expectedLatency();

        // Amount 0.2 with the high-pass off is the clean path: the input times 0.87 plus a dither of one
        // single-precision step, once the drive has glided down from 0.7 (20 ms).
        Slot clean;
        clean.amount = 0.2f;
        const auto out = render (clean, rate, input, { 100 });
        // Starts comparing at 30 ms, 1323 samples at 44.1 kHz, which leaves time for the 20 ms
        // glide and for the latency.
        const auto start = (size_t) (0.03 * rate);
        Signal scaled = delayed (input, latency);

        for (auto& s : scaled)
            s *= 0.87f;

        EXPECT_LT (maxDifference (out, scaled, start), 1.0e-6) << rate;

        // The stage on its own, prepared and driven as the slot does, then delayed by the latency.
        Slot driven = Slot {}.control (QLDriveProcessor::DensityHighPass, 0.4f);
        driven.amount = 0.85f;
        QLDensityStage stage;
        // This comparison covers the whole signal, including the first milliseconds, so the stage
        // has to be prepared with the same high-pass and drive values as the slot and not merely
        // end up there.
        stage.prepare (rate, 512, 0.4f, 0.85f);
        Signal alone = input;

        // The blocks of 100 match those of the render, and 8000 divides evenly, so no shorter last
        // block is needed. The values are set again before each block.
        for (size_t i = 0; i < alone.size(); i += 100)
        {
            float* channels[] = { alone.data() + i };
            juce::AudioBuffer<float> block (channels, 1, 100);
            stage.drive = 0.85f;
            stage.driveRamp.setTargetValue (0.85f);
            stage.highPass = 0.4f;
            stage.process (block);
        }

        EXPECT_LT (maxDifference (render (driven, rate, input, { 100 }), delayed (alone, latency)), 1.0e-6) << rate;
    }
}

TEST (DriveProcessor, DriveIsAlignedAndMatchesTheStageAlone)
{
    for (const auto rate : sampleRates)
    {
        Slot slot = Slot {}.with (Algorithm::drive).control (QLDriveProcessor::DriveTone, 0.3f);
        slot.amount = 0.6f;
        const auto input = noise (9000, 4);

        // The stage is set up by hand the way the slot is: the tone before prepare, then enabled
        // at full mix with the slot's amount. The loop uses the render's block size of 128 because
        // this stage advances some of its ramps once per block.
        QLParallelDriveStage stage;
        stage.setTone (0.3f);
        stage.prepare (512, 1, rate);
        stage.setEnabled (true);
        stage.setMix (1.0f);
        stage.setDrive (0.6f);
        Signal alone = input;

        for (size_t i = 0; i < alone.size(); i += 128)
        {
            float* channels[] = { alone.data() + i };
            juce::AudioBuffer<float> block (channels, 1, (int) std::min<size_t> (128, alone.size() - i));
            stage.setDrive (0.6f);
            stage.setTone (0.3f);
            stage.process (block);
        }

        const auto out = render (slot, rate, input, { 128 });
        // Two silent signals would also agree, so the output has to be audible before the
        // comparison means anything.
        EXPECT_GT (peak (out), 0.05);
        // The stand-alone stage is already late by its own latency, so only the remainder up to
        // the common latency is added here.
        EXPECT_LT (maxDifference (out, delayed (alone, expectedLatency() - driveEngineLatency)), 1.0e-6) << rate;
    }
}

TEST (DriveProcessor, CrushIsAlignedAndMatchesTheOversampledStageAlone)
{
    using Oversampling = juce::dsp::Oversampling<float>;

    for (const auto rate : sampleRates)
    {
        // The oversampler's reported latency is its true delay: a low tone comes out that many samples late.
        {
            Oversampling o (1, 1, Oversampling::filterHalfBandPolyphaseIIR, true, true);
            o.initProcessing (256);
            // An IIR half-band filter doesn't delay all frequencies equally, so the whole-sample
            // latency is checked with a tone far below the cutoff. The first 2000 samples are left
            // out of the comparison to let the filters settle.
            auto tone = sine (8192, 500.0, rate, 0.5f);
            const auto reference = delayed (tone, crushOversamplingLatency());

            for (size_t i = 0; i < tone.size(); i += 256)
            {
                float* channels[] = { tone.data() + i };
                juce::dsp::AudioBlock<float> block (channels, 1, 256);
                o.processSamplesUp (block);
                o.processSamplesDown (block);
            }

            EXPECT_LT (maxDifference (tone, reference, 2000), 2.0e-3) << rate;
        }

        for (const float amount : { 0.0f, 0.5f, 1.0f })
        {
            Slot slot = Slot {}.with (Algorithm::crush).control (QLDriveProcessor::CrushDepth, 0.3f);
            slot.amount = amount;
            const auto input = noise (9000, 5, 0.8f);

            Oversampling o (1, 1, Oversampling::filterHalfBandPolyphaseIIR, true, true);
            o.initProcessing (128);
            QLCrushStage stage;
            // The stage runs between upsampling and downsampling, so it is prepared for twice the
            // rate and twice the block: 128 samples become 256.
            stage.prepare ({ 2.0 * rate, 256, 1 });
            QLCrushStage::Parameters p;
            // These lines map the slot's controls to stage parameters. A depth of 0.3 becomes
            // 0.254; amounts of 0, 0.5 and 1 give a drive of -3, 16.5 and 36 dB and a shape of
            // 0.22, 0.51 and 0.80. The rest is constant. A change to the processor's mapping has
            // to be repeated here.
            p.depth = 0.3f * 0.78f + 0.02f;
            p.driveDb = amount * 39.0f - 3.0f;
            p.bias = 0.055f;
            p.outputDb = -3.0f;
            p.shaper = 2;
            p.shape = 0.58f * amount + 0.22f;
            p.dcFrequency = 10.0f;
            p.lowSplitFrequency = 73.0f;
            p.highCutFrequency = 13400.0f;
            p.tilt = 0.2f;
            p.autoGain = 0.52f;
            Signal alone = input;

            for (size_t i = 0; i < alone.size(); i += 128)
            {
                float* channels[] = { alone.data() + i };
                juce::dsp::AudioBlock<float> block (channels, 1, std::min<size_t> (128, alone.size() - i));
                auto up = o.processSamplesUp (block);
                stage.setParameters (p);
                stage.process (up);
                // Lowers the level by 9 dB while the signal is still at the doubled rate, before
                // the downsampling filter.
                up.multiplyBy (0.35481337f);
                o.processSamplesDown (block);
            }

            const auto out = render (slot, rate, input, { 128 });
            EXPECT_GT (peak (out), 0.05);
            // The oversampler has already delayed the stand-alone signal, so only the difference
            // to the common latency is added.
            EXPECT_LT (maxDifference (out, delayed (alone, expectedLatency() - crushOversamplingLatency())), 1.0e-6)
                << rate << " Hz, amount " << amount;
        }
    }
}

TEST (DriveProcessor, CombMatchesAPlainReferenceAlignedToTheLatency)
{
    struct Case
    {
        const char* name;
        double rate;
        int channel;
        float center, feedback;
        float centerLater, feedbackLater; // from sample 3000 on
    };

    const Case cases[] = {
        { "center 0, feedback 0 (fb -0.72), left", 44100.0, 0, 0.0f, 0.0f, 0.0f, 0.0f },
        { "center 1 (first tap 13.99 samples), left", 44100.0, 0, 1.0f, 0.5f, 1.0f, 0.5f },
        { "center 1, feedback 1 (fb +0.82), right", 48000.0, 1, 1.0f, 1.0f, 1.0f, 1.0f },
        { "defaults at 96 kHz", 96000.0, 0, 0.5f, 0.65f, 0.5f, 0.65f },
        { "center and feedback glide", 48000.0, 1, 0.2f, 0.3f, 0.8f, 0.9f },
    };

    for (const auto& c : cases)
    {
        // Names the case in each failure message, as the assertions below don't print it
        // themselves.
        SCOPED_TRACE (c.name);
        Slot slot = Slot {}.with (Algorithm::comb);
        // The channel decides the direction of the detune, so the reference has to be built with
        // the same one.
        slot.channel = c.channel;
        slot.controls[QLDriveProcessor::CombCenter] = c.center;
        slot.controls[QLDriveProcessor::CombFeedback] = c.feedback;
        const auto p = makeProcessor (slot, c.rate);

        // A burst, then silence so that the taps and the feedback are heard on their own.
        auto input = noise (12000, 6, 0.7f);
        std::fill (input.begin() + 4000, input.end(), 0.0f);

        const auto out = render (*p, input, { 100 }, nullptr,
                                 [&] (size_t start)
                                 {
                                     // 3000 is a multiple of the block size 100, so this is
                                     // reached. Cases whose later values equal the first ones set
                                     // the same targets again, which must not change the sound.
                                     if (start == 3000)
                                     {
                                         p->setControl (QLDriveProcessor::CombCenter, c.centerLater);
                                         p->setControl (QLDriveProcessor::CombFeedback, c.feedbackLater);
                                     }
                                     return false;
                                 });

        ReferenceComb reference (c.rate, c.channel, c.center, c.feedback);
        Signal expected (input.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            // The reference gets its new targets before it processes sample 3000, just as the
            // processor gets them before the block starting there, so both glides begin on the
            // same sample.
            if (i == 3000)
            {
                reference.center.setTargetValue (c.centerLater);
                reference.feedback.setTargetValue (c.feedbackLater);
            }

            expected[i] = (float) reference.process (input[i]);
        }

        EXPECT_GT (peak (out, 4000 + 6 + 2, 5100), 1.0e-3); // the taps are heard after the burst
        EXPECT_LT (maxDifference (out, delayed (expected, p->getLatencySamples())), 2.0e-5);
    }
}

TEST (DriveProcessor, CombTapsArriveAfterTheirDelays)
{
    // Center 0 at 44.1 kHz: taps at 44.3, 64.1 and 75.6 Hz on the left (994.9, 687.8 and 583.4 samples), 1.5 % higher
    // on the right. Feedback 0.4675 makes fb almost 0, so an impulse comes back once per tap; the direct path
    // has died away (flushed to 0) long before the shortest tap.
    for (const auto& [channel, shortestTap] : { std::pair { 0, 583 }, std::pair { 1, 566 } })
    {
        Slot slot = Slot {}.with (Algorithm::comb).control (QLDriveProcessor::CombCenter, 0.0f);
        slot.controls[QLDriveProcessor::CombFeedback] = 0.4675f;
        slot.channel = channel;
        const auto p = makeProcessor (slot, 44100.0);
        Signal impulse (3000, 0.0f);
        impulse[100] = 0.5f;
        const auto out = render (*p, impulse, { 64 });
        const auto first = (size_t) (100 + p->getLatencySamples());

        EXPECT_NE (out[first], 0.0f);
        // The search starts 200 samples after the direct sound, when its low-pass tail has become
        // exactly 0 but the shortest tap is still far off. If no tap came, the loop would end at
        // 3000 and the comparison would fail.
        size_t nextNonZero = first + 200;

        while (nextNonZero < out.size() && out[nextNonZero] == 0.0f)
            ++nextNonZero;

        EXPECT_EQ (nextNonZero, first + (size_t) shortestTap) << "channel " << channel;
    }
}

TEST (DriveProcessor, LoFiMatchesAPlainReferenceAndItsEdgeCases)
{
    // Reference comparison, with a rate and tone glide from sample 5000 on.
    for (const auto rate : sampleRates)
    {
        // The lo-fi algorithm reads its rate from the RingFrequency control and its tone from
        // RingShape.
        Slot slot = Slot {}.with (Algorithm::loFi).control (QLDriveProcessor::RingFrequency, 0.3f);
        slot.controls[QLDriveProcessor::RingShape] = 0.4f;
        const auto p = makeProcessor (slot, rate);
        const auto input = noise (10000, 7);
        const auto out = render (*p, input, { 77 }, nullptr,
                                 [&] (size_t start)
                                 {
                                     // Written as a product because the callback sees only block
                                     // starts: block 65 of 77 samples begins at 5005, the same
                                     // position the reference uses below.
                                     if (start == 77 * 65)
                                     {
                                         p->setControl (QLDriveProcessor::RingFrequency, 0.9f);
                                         p->setControl (QLDriveProcessor::RingShape, 0.1f);
                                     }
                                     return false;
                                 });

        ReferenceLoFi reference (rate, 0.3f, 0.4f);
        Signal expected (input.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            if (i == 77 * 65)
            {
                reference.rateControl.setTargetValue (0.9f);
                reference.toneControl.setTargetValue (0.1f);
            }

            expected[i] = (float) reference.process (input[i]);
        }

        EXPECT_LT (maxDifference (out, delayed (expected, p->getLatencySamples())), 1.0e-5) << rate;
    }

    // Rate 1 holds every sample at 44.1 and 48 kHz; with tone 1 the input passes unchanged, merely delayed.
    for (const auto rate : { 44100.0, 48000.0 })
    {
        Slot slot = Slot {}.with (Algorithm::loFi).control (QLDriveProcessor::RingFrequency, 1.0f);
        slot.controls[QLDriveProcessor::RingShape] = 1.0f;
        const auto p = makeProcessor (slot, rate);
        const auto input = noise (3000, 8);
        EXPECT_EQ (render (*p, input, { 64 }), delayed (input, p->getLatencySamples())) << rate;
    }

    // Rate 0 takes a new sample every rate / 300 samples; tone 1 leaves the held samples unfiltered.
    for (const auto rate : sampleRates)
    {
        Slot slot = Slot {}.with (Algorithm::loFi).control (QLDriveProcessor::RingFrequency, 0.0f);
        slot.controls[QLDriveProcessor::RingShape] = 1.0f;
        const auto p = makeProcessor (slot, rate);
        const auto input = noise (20000, 9);
        const auto out = render (*p, input, { 512 });
        const auto latency = (size_t) p->getLatencySamples();
        // The length of a held run in samples: 147 at 44.1 kHz, 160 at 48 kHz and 320 at 96 kHz.
        const auto period = rate / 300.0;

        // Every run of equal samples starts with the input sample taken there and lasts one period (the output
        // is dry + (wet - dry), so equal up to rounding).
        std::vector<size_t> runStarts;

        for (size_t i = latency; i < out.size(); ++i)
            if (i == latency || std::abs (out[i] - out[i - 1]) > 1.0e-6f)
            {
                // The first output sample of a run has to be the input sample at the same place
                // before the latency, which shows both that the hold takes real samples and that
                // it is aligned.
                ASSERT_NEAR (out[i], input[i - latency], 1.0e-6f) << rate << " Hz, sample " << i;
                runStarts.push_back (i);
            }

        ASSERT_GT (runStarts.size(), 10u);

        // One sample of tolerance allows for rounding in the accumulated phase, which can put a
        // single step just before or after the threshold.
        for (size_t r = 1; r < runStarts.size(); ++r)
            ASSERT_NEAR ((double) (runStarts[r] - runStarts[r - 1]), period, 1.0) << rate << " Hz, run " << r;
    }

    // Tone 0 with rate 1 (no decimation at 48 kHz): a one-pole low-pass at 300 Hz.
    for (const double frequency : { 30.0, 300.0, 3000.0 })
    {
        const double rate = 48000.0;
        Slot slot = Slot {}.with (Algorithm::loFi).control (QLDriveProcessor::RingFrequency, 1.0f);
        slot.controls[QLDriveProcessor::RingShape] = 0.0f;
        const auto out = render (slot, rate, sine (48000, frequency, rate, 0.5f), { 512 });

        const double a = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 300.0 / rate);
        const double w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
        // The magnitude response of a one-pole low-pass with coefficient a at angular frequency w.
        // It gives about 0.995 at 30 Hz, 0.707 at the 300 Hz cutoff and 0.100 at 3 kHz. The peak
        // is read from the second half, when the filter has settled, and divided by the sine's
        // level.
        const double gain = a / std::sqrt (1.0 - 2.0 * (1.0 - a) * std::cos (w) + (1.0 - a) * (1.0 - a));
        EXPECT_NEAR (peak (out, 24000) / 0.5, gain, 2.0e-3) << frequency << " Hz";
    }
}

//==============================================================================
// Crossfades, mix and step gain.

TEST (DriveProcessor, AlgorithmChangeCrossfadesOver20msBetweenTheAlignedAlgorithms)
{
    const std::pair<Algorithm, Algorithm> changes[] = {
        { Algorithm::density, Algorithm::comb }, { Algorithm::drive, Algorithm::crush },
        { Algorithm::comb, Algorithm::loFi },    { Algorithm::loFi, Algorithm::none },
        { Algorithm::none, Algorithm::density },
    };

    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto& [from, to] : changes)
        {
            SCOPED_TRACE (std::string (nameOf (from)) + " to " + nameOf (to) + " at " + std::to_string ((int) rate));
            // The change falls on block 40, sample 5120, so the callback meets it exactly. The
            // input runs on for 50 ms, well beyond the 20 ms fade, so the settled new algorithm is
            // checked as well.
            constexpr size_t block = 128, change = 128 * 40;
            const auto input = noise (change + (size_t) (0.05 * rate), 10);

            Slot slot = Slot {}.with (from);
            slot.amount = 0.7f;
            const auto p = makeProcessor (slot, rate);
            const auto out = render (*p, input, { (int) block }, nullptr,
                                     [&] (size_t start)
                                     {
                                         if (start == change)
                                             p->setAlgorithm ((int) to);
                                         return false;
                                     });

            // Each algorithm on its own: the old one from the start, the new one from the change on, as it
            // starts from a cleared state.
            // None adds nothing to the dry path, which runs on.
            const auto a = render (slot, rate, input, { (int) block });
            // Starts as the delayed input, which is already the full expectation when the new
            // algorithm is none. For the others, everything from the change on is replaced by a
            // new processor fed only the input from there.
            auto b = delayed (input, expectedLatency());

            if (to != Algorithm::none)
            {
                const auto fresh =
                    render (slot.with (to), rate, Signal (input.begin() + change, input.end()), { (int) block });
                std::copy (fresh.begin(), fresh.end(), b.begin() + change);
            }

            // Up to the change the output has to be identical to the old algorithm alone.
            EXPECT_EQ (maxDifference (out, a, 0, change), 0.0);

            const int fade = (int) std::floor (0.02 * rate);
            double worst = 0.0;

            for (size_t i = change; i < out.size(); ++i)
            {
                // The first sample after the change already carries 1 / fade of the new algorithm,
                // and the last fade sample reaches exactly 1. At 44.1 kHz the fade has 882
                // samples, so sample 441 is an equal mix.
                const double g = std::min (1.0, (double) (i - change + 1) / fade);
                const double expected = (1.0 - g) * a[i] + g * b[i];
                worst = std::max (worst, std::abs (out[i] - expected));
            }

            EXPECT_LT (worst, 2.0e-5);
        }
}

TEST (DriveProcessor, WetMixWeighsEveryAlgorithmAndDensityByItsSquare)
{
    const auto input = noise (6000, 12);

    for (int a = 0; a < (int) Algorithm::none; ++a)
    {
        const auto algorithm = (Algorithm) a;
        Slot slot = Slot {}.with (algorithm);
        const auto wet = render (slot, 48000.0, input);
        slot.mix = 0.5f;
        const auto out = render (slot, 48000.0, input);
        const auto dry = delayed (input, expectedLatency());
        // A mix of 0.5 gives density a weight of 0.25 and the others 0.5. The full-mix render
        // serves as the wet signal, so the test checks the weighting without knowing what each
        // algorithm does.
        const double w = algorithm == Algorithm::density ? 0.25 : 0.5;
        double worst = 0.0;

        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max (worst, std::abs (out[i] - (dry[i] + (wet[i] - dry[i]) * w)));

        EXPECT_LT (worst, 1.0e-6) << nameOf (algorithm);
    }
}

TEST (DriveProcessor, MixAndStepGainRampPerSampleAndFreezeHoldsTheStepGain)
{
    // Lo-fi with rate 0 holds each sample for 160 samples at 48 kHz, so wet and dry differ clearly and the weight
    // of the wet signal in the output can be read back: w = (out - dry) / (wet - dry).
    const double rate = 48000.0;
    // At 48 kHz the mix and step gain ramps take 20 ms, and the return from a held step gain takes
    // 10 ms.
    const int fade = 960, release = 480;
    Slot slot = Slot {}.with (Algorithm::loFi).control (QLDriveProcessor::RingFrequency, 0.0f);
    slot.controls[QLDriveProcessor::RingShape] = 1.0f;
    const auto input = noise (12000, 13);
    const auto wet = render (slot, rate, input);
    const auto dry = delayed (input, expectedLatency());

    const auto p = makeProcessor (slot, rate);
    juce::SmoothedValue<float> stepGain;
    stepGain.reset (fade);
    stepGain.setCurrentAndTargetValue (1.0f);
    std::vector<QLDriveProcessor::HeldStepGain> states;

    // Mix to 0.3 at 1280; step gain to 0.2 at 3200; freeze at 3584 (mid-ramp); release at 6400.
    const auto out = render (*p, input, { 128 }, &stepGain,
                             [&] (size_t start)
                             {
                                 // Recorded before the block is processed, so states[k] is the
                                 // state that block k - 1 left behind and states[0] is that of an
                                 // unused processor.
                                 states.push_back (p->getHeldStepGain());
                                 if (start == 1280)
                                     p->setMix (0.3f);
                                 if (start == 3200)
                                     stepGain.setTargetValue (0.2f);
                                 return start >= 3584 && start < 6400;
                             });

    EXPECT_FALSE (states[0].initialised);
    EXPECT_TRUE (states[1].initialised);
    EXPECT_FALSE (states[1].holding);
    EXPECT_TRUE (states[3584 / 128 + 1].holding);
    // Block 50 is the first after the freeze, so states[51] has seen 128 of the 480 release
    // samples and is still releasing. states[55] has seen 640 and is done.
    EXPECT_TRUE (states[6400 / 128 + 1].releasing);
    EXPECT_FALSE (states[6400 / 128 + 5].releasing);

    Ramp mix (1.0, fade), live (1.0, fade);
    double current = 1.0, held = 1.0;
    int countdown = 0, checked = 0;

    for (size_t i = 0; i < out.size(); ++i)
    {
        if (i == 1280)
            mix.setTarget (0.3);
        if (i == 3200)
            live.setTarget (0.2);
        // Takes the gain of the last sample before the freeze. The ramp from 1 to 0.2 is then 384
        // of 960 samples along, so the held value is 1 - 0.8 * 0.4 = 0.68.
        if (i == 3584)
            held = current; // freeze keeps the step gain where it was
        if (i == 6400)
            countdown = release;

        const double m = mix.next();
        // The live gain advances during the freeze too, so at the release it has long reached 0.2
        // and the output has to travel from 0.68 to there.
        double step = live.next();

        if (i >= 3584 && i < 6400)
            step = held;
        else if (countdown > 0)
            step += (held - step) * (double) countdown-- / release;

        current = step;
        const double difference = (double) wet[i] - dry[i];

        // Where wet and dry nearly agree, the division would magnify rounding errors, so such
        // samples are skipped. The count after the loop makes sure that enough samples were really
        // checked.
        if (std::abs (difference) > 0.05)
        {
            ++checked;
            ASSERT_NEAR (((double) out[i] - dry[i]) / difference, m * step, 1.0e-4) << "sample " << i;
        }
    }

    EXPECT_GT (checked, 5000);
}

//==============================================================================
// Resets, silence and hostile input.

TEST (DriveProcessor, AResetRequestASilentStretchOrAReturnStartsTheRingingCombAfresh)
{
    // Feedback 1 makes the comb ring on by itself after a burst.
    const Slot slot = Slot {}.with (Algorithm::comb).control (QLDriveProcessor::CombFeedback, 1.0f);
    auto burst = noise (4000, 14);
    // The silent second half lets the comb ring by itself and empties the dry delay, so anything
    // heard after the interruption has to come from the comb.
    std::fill (burst.begin() + 2000, burst.end(), 0.0f);
    const Signal silence (4000, 0.0f);

    struct Case
    {
        const char* name;
        std::function<void (QLDriveProcessor&, juce::SmoothedValue<float>&)> interrupt;
        bool restarts;
    };

    // 4000 samples are about 83 ms at 48 kHz, long enough for a 20 ms fade to finish and the comb
    // to become fully inaudible before it is switched back.
    const auto renderSilence = [&] (QLDriveProcessor& p, juce::SmoothedValue<float>& g)
    { render (p, silence, { 256 }, &g); };

    const Case cases[] = {
        { "reset request", [] (QLDriveProcessor& p, juce::SmoothedValue<float>&) { p.requestReset(); }, true },
        { "drive off and on",
          [&] (QLDriveProcessor& p, juce::SmoothedValue<float>& g)
          {
              p.setActive (false);
              renderSilence (p, g);
              p.setActive (true);
          },
          true },
        { "step gain to 0 and back",
          [&] (QLDriveProcessor& p, juce::SmoothedValue<float>& g)
          {
              g.setTargetValue (0.0f);
              renderSilence (p, g);
              g.setTargetValue (1.0f);
          },
          true },
        { "another algorithm and back",
          [&] (QLDriveProcessor& p, juce::SmoothedValue<float>& g)
          {
              p.setAlgorithm ((int) Algorithm::loFi);
              renderSilence (p, g);
              p.setAlgorithm ((int) Algorithm::comb);
          },
          true },
        { "mix lowered, never silent",
          [&] (QLDriveProcessor& p, juce::SmoothedValue<float>& g)
          {
              // At a mix of 0.2 the comb is quieter but still heard, so its state has to survive.
              // This is the counterpart that shows a restart happens only after real silence.
              p.setMix (0.2f);
              renderSilence (p, g);
              p.setMix (1.0f);
          },
          false },
    };

    for (const auto& c : cases)
    {
        const auto p = makeProcessor (slot, 48000.0);
        juce::SmoothedValue<float> stepGain;
        stepGain.reset (960);
        stepGain.setCurrentAndTargetValue (1.0f);

        const auto ringing = render (*p, burst, { 256 }, &stepGain);
        // Makes sure the comb still rings just before the interruption; otherwise the silence
        // expected below would prove nothing.
        EXPECT_GT (peak (ringing, 3500), 1.0e-3) << c.name;

        c.interrupt (*p, stepGain);
        // Besides showing whether the comb was cleared, this stretch lets the step gain and the
        // fades return to full. The comparison below needs that, as the fresh render runs without
        // a step gain.
        const auto after = render (*p, silence, { 256 }, &stepGain);

        if (c.restarts)
        {
            EXPECT_EQ (peak (after), 0.0) << c.name;
            // From then on it plays as a fresh comb does.
            EXPECT_EQ (render (*p, burst, { 256 }, &stepGain), render (slot, 48000.0, burst, { 256 })) << c.name;
        }
        else
        {
            EXPECT_GT (peak (after), 1.0e-3) << c.name;
        }
    }
}

TEST (DriveProcessor, SilenceInGivesSilenceOut)
{
    for (const auto rate : sampleRates)
        for (int a = 0; a <= (int) Algorithm::none; ++a)
        {
            const auto algorithm = (Algorithm) a;
            Slot slot = Slot {}.with (algorithm);
            slot.amount = 0.8f;
            // One and a half seconds, so that the crush case below still has half a second to
            // inspect after its first second.
            const auto out = render (slot, rate, Signal ((size_t) (1.5 * rate), 0.0f), { 333 });
            ASSERT_TRUE (allFinite (out));

            switch (algorithm)
            {
                case Algorithm::density:
                    // Guard noise (at most 1.6e-15) and the dither of one single-precision step.
                    EXPECT_LE (peak (out), 0x1.0p-24 + 2.0e-15) << rate;
                    break;

                case Algorithm::crush:
                    // The bias passes shaper and quantiser; the DC blocker removes it within a second.
                    EXPECT_EQ (peak (out, (size_t) (1.0 * rate)), 0.0) << rate;
                    break;

                default: EXPECT_EQ (peak (out), 0.0) << rate << " Hz, " << nameOf (algorithm); break;
            }
        }
}

TEST (DriveProcessor, NonFiniteInputCountsAsSilenceAndHugeInputStaysFinite)
{
    auto hostile = noise (20000, 15);

    // Every 997th sample from 1000 on is replaced, in the order +infinity, -infinity, NaN: 1000 /
    // 997 is 1, then 2, then 3.
    for (size_t i = 1000; i < hostile.size(); i += 997)
        hostile[i] = (i / 997) % 3 == 0 ? notANumber : ((i / 997) % 3 == 1 ? infinity : -infinity);

    auto cleaned = hostile;

    for (auto& s : cleaned)
        s = std::isfinite (s) ? s : 0.0f;

    // These values fit in a float, but squaring one of them would overflow to infinity.
    auto huge = noise (8000, 16, 1.0e30f);

    for (const auto rate : sampleRates)
        for (int a = 0; a <= (int) Algorithm::none; ++a)
        {
            Slot slot = Slot {}.with ((Algorithm) a);
            slot.amount = 0.9f;
            // The strongest feedback makes the comb keep what enters it the longest, so a bad
            // sample stored in a line would show in the output.
            slot.controls[QLDriveProcessor::CombFeedback] = 1.0f;
            const auto out = render (slot, rate, hostile, { 129 });
            ASSERT_TRUE (allFinite (out)) << rate << " Hz, " << nameOf ((Algorithm) a);
            // The same as the input with those samples silenced: nothing sticks in a filter or delay.
            ASSERT_EQ (out, render (slot, rate, cleaned, { 129 })) << rate << " Hz, " << nameOf ((Algorithm) a);
            EXPECT_TRUE (allFinite (render (slot, rate, huge, { 129 }))) << rate << " Hz, " << nameOf ((Algorithm) a);
        }
}

TEST (DriveProcessor, OutOfRangeAndNonFiniteSettingsAreSanitised)
{
    const auto input = noise (8000, 17);

    // An amount beyond 1 drives density as 1 (and not into a negative make-up gain).
    Slot full;
    full.amount = 1.0f;
    Slot beyond = full;
    beyond.amount = 3.0f;
    // Compares with an amount of exactly 1, so the value has to be limited and not just processed
    // into something finite.
    EXPECT_EQ (render (beyond, 48000.0, input), render (full, 48000.0, input));

    // Non-finite controls fall back to their defaults; an unknown algorithm plays density.
    Slot defaults = Slot {}.with (Algorithm::comb);
    Slot broken =
        defaults.control (QLDriveProcessor::CombCenter, notANumber).control (QLDriveProcessor::CombFeedback, infinity);
    EXPECT_EQ (render (broken, 48000.0, input), render (defaults, 48000.0, input));

    Slot unknown;
    // Taken as an integer by apply, the 9 reaches setAlgorithm as it is, and the result has to
    // equal the default slot, which plays density.
    unknown.algorithm = (Algorithm) 9;
    EXPECT_EQ (render (unknown, 48000.0, input), render (Slot {}, 48000.0, input));

    Slot nanMix;
    nanMix.mix = notANumber;
    // A NaN mix counts as 0, so only the delayed input remains.
    EXPECT_EQ (render (nanMix, 48000.0, input), delayed (input, expectedLatency()));
}

TEST (DriveProcessor, SameOutputWholeSampleBySampleAndInUnevenBlocks)
{
    const auto input = noise (12000, 18);
    // One block longer than the prepared 512, single samples, and an irregular mix. The first
    // pattern is the reference for the other two.
    const std::vector<std::vector<int>> patterns { { 4096 }, { 1 }, { 7, 1, 129, 512, 33, 1000 } };

    for (const auto rate : { 44100.0, 96000.0 })
        for (int a = 0; a <= (int) Algorithm::none; ++a)
        {
            const auto algorithm = (Algorithm) a;
            Slot slot = Slot {}.with (algorithm);
            slot.amount = 0.6f;
            std::vector<Signal> outputs;

            for (const auto& blocks : patterns)
            {
                const auto p = makeProcessor (slot, rate);
                juce::SmoothedValue<float> stepGain;
                stepGain.reset (500);
                stepGain.setCurrentAndTargetValue (1.0f);
                // Starts a 500-sample ramp that is under way when processing begins, so the
                // patterns cut it at different places. It has to advance per sample for the
                // outputs to agree.
                stepGain.setTargetValue (0.4f);
                outputs.push_back (render (*p, input, blocks, &stepGain));
            }

            for (size_t k = 1; k < outputs.size(); ++k)
            {
                if (algorithm == Algorithm::drive)
                {
                    // The drive stage steps its own mix and drive ramps once per block during the first 20 ms
                    // after prepare; afterwards the outputs agree.
                    EXPECT_LT (maxDifference (outputs[0], outputs[k], (size_t) (0.2 * rate)), 1.0e-5) << rate;
                }
                else
                {
                    EXPECT_EQ (outputs[0], outputs[k]) << rate << " Hz, " << nameOf (algorithm) << ", pattern " << k;
                }
            }
        }
}

TEST (DriveProcessor, ProcessNeitherAllocatesNorLocks)
{
    for (const int block : { 1, 37, 512 })
    {
        Slot slot;
        // The processor, the gain and the audio buffer are created before the counter, so their
        // allocations are not part of what is counted.
        const auto p = makeProcessor (slot, 48000.0);
        juce::SmoothedValue<float> stepGain;
        stepGain.reset (960);
        stepGain.setCurrentAndTargetValue (1.0f);
        auto audio = noise (512, 19);
        float* channels[] = { audio.data() };

        const qltest::RealtimeCounter counter;

        for (int i = 0; i < 3000; ++i)
        {
            // Measures progress in units of 512 samples, so settings change at the same musical
            // pace for each block size: with blocks of 512 the phase moves on at each call, with
            // single samples only at every 512th.
            const int phase = (i * block / 512) % 64;
            // Together these lines switch algorithms, activity, mix, step gain, resets and the
            // freeze at different intervals, so that fades and restarts overlap while the counter
            // runs.
            p->setAlgorithm ((phase / 8) % 6);
            p->setActive (phase % 16 != 15);
            p->setMix (phase % 4 == 0 ? 0.5f : 1.0f);
            stepGain.setTargetValue (phase % 5 == 0 ? 0.0f : 1.0f);

            if (phase % 21 == 0)
                p->requestReset();

            // The same buffer is processed in place again and again, so each output becomes the
            // next input.
            p->process (juce::dsp::AudioBlock<float> (channels, 1, (size_t) block), &stepGain, phase % 3 == 0);
        }

        EXPECT_EQ (counter.allocations(), 0) << "blocks of " << block;
        EXPECT_EQ (counter.locks(), 0) << "blocks of " << block;
    }
}
