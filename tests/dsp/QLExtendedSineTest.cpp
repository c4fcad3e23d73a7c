/*
 * Checks a sine and cosine kernel, and the density stage built around it, against slower
 * references. The first test feeds edge values and then random arguments to both functions and
 * compares them with sinl and cosl in units in the last place. The second sends identical noise
 * through the stage and a reference stage and allows one float step of difference per sample. Both
 * stages must get the same prepare arguments, block size and parameter jumps, so that a difference
 * can come from nothing but their processing.
 */
#include "dsp/QLExtendedSine.h"
#include "dsp/QLDensityStage.h"

#include "QLDensityStageReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    /** Distance of a from b in units in the last place of b (long double). */
    double ulpsFrom (long double a, long double b)
    {
        // The unit is the gap from |b| to the next larger long double. At b = 0 that gap is the
        // smallest subnormal, so tiny errors would count as huge ones; the sine check handles a
        // zero reference itself for this reason.
        const auto ulp = std::nextafter (std::abs (b), (long double) INFINITY) - std::abs (b);
        return (double) (std::abs (a - b) / ulp);
    }

    constexpr long double clampTop = 1.57079633L; // the stage's argument limit, just above pi / 2
} // namespace

TEST (ExtendedSine, WithinTwoUlpsOfTheLibraryOverTheWholeRange)
{
    // Uniform arguments, with the ends and both sides of the fold at pi / 4 among them.
    std::vector<long double> edges { 0.0L,
                                     std::nextafter (0.0L, 1.0L),
                                     1.0e-10L,
                                     QLExtendedSine::quarterPi,
                                     std::nextafter (QLExtendedSine::quarterPi, 0.0L),
                                     std::nextafter (QLExtendedSine::quarterPi, 2.0L),
                                     QLExtendedSine::halfPiHigh,
                                     std::nextafter (QLExtendedSine::halfPiHigh, 0.0L),
                                     std::nextafter (clampTop, 0.0L),
                                     clampTop };
    std::mt19937_64 generator (2024);
    double worstSine = 0.0, worstCosine = 0.0;

    for (long i = 0; i < 10'000'000; ++i)
    {
        // The first ten rounds take the edges. After that the top 53 random bits times 2^-53 give
        // a uniform value in [0, 1), so a raw 2^63 becomes 2^52, then 0.5, then m = 0.785398165,
        // right beside the fold.
        const auto m =
            i < (long) edges.size() ? edges[(size_t) i] : (long double) (generator() >> 11) * 0x1p-53L * clampTop;
        const auto s = QLExtendedSine::sine (m), c = QLExtendedSine::cosine (m);
        const auto refSine = sinl (m), refCosine = cosl (m);

        // sin (0) is exactly 0.
        const auto sineError = refSine == 0.0L ? (s == 0.0L ? 0.0 : 1.0e9) : ulpsFrom (s, refSine);
        worstSine = std::max (worstSine, sineError);
        worstCosine = std::max (worstCosine, ulpsFrom (c, refCosine));

        // FAIL returns from the test, so one bad argument ends the ten million rounds and the
        // worst values below are not recorded.
        if (sineError > 2.0 || ulpsFrom (c, refCosine) > 2.0)
            FAIL() << "at " << (double) m << ": sine off by " << sineError << ", cosine by " << ulpsFrom (c, refCosine)
                   << " ulp";
    }

    RecordProperty ("worstSineUlps", std::to_string (worstSine));
    RecordProperty ("worstCosineUlps", std::to_string (worstCosine));
}

namespace
{
    using Signal = std::vector<std::vector<float>>;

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

    /** Renders a signal through a stage in blocks, the amount and high-pass jumping at 3000 and 6000. */
    template <typename Stage>
    Signal render (Stage& stage, Signal in, float amount, float highPass, int blockSize)
    {
        const auto length = (int) in[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = std::min (blockSize, length - start);
            // The jump is decided per block by its start. With blocks of 333 the block at 2997
            // still has the old values, so the change really falls at 3330, and the return at
            // 6327.
            const auto jumped = start >= 3000 && start < 6000;
            stage.drive = jumped ? 1.0f - amount : amount;
            stage.driveRamp.setTargetValue (stage.drive);
            stage.highPass = jumped ? (highPass > 0.0f ? 0.0f : 0.7f) : highPass;

            std::vector<float*> pointers;
            for (auto& c : in)
                pointers.push_back (c.data() + start);
            // This buffer refers to the channel memory without copying, so process overwrites
            // `in`. That is the by-value copy, and the caller's signal stays intact for the second
            // render.
            juce::AudioBuffer<float> buffer (pointers.data(), (int) pointers.size(), n);
            stage.process (buffer);
        }

        return in;
    }
} // namespace

TEST (ExtendedSine, DensityOutputStaysWithinOneStepOfTheLibraryKernel)
{
    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto amount : { 0.0f, 0.2f, 0.55f, 1.0f })
            for (const auto highPass : { 0.0f, 0.4f })
                for (const auto numChannels : { 1, 2 })
                {
                    SCOPED_TRACE (testing::Message() << rate << " Hz, amount " << amount << ", high-pass " << highPass
                                                     << ", " << numChannels << " channel(s)");
                    auto in = noise (numChannels, 9000, 1.3f, 7);
                    std::fill (in[0].begin() + 4000, in[0].begin() + 4100, 0.0f); // guard noise

                    QLDensityStage stage;
                    QLDensityStageReference reference;
                    stage.prepare (rate, 512, highPass, amount);
                    reference.prepare (rate, 512, highPass, amount);
                    const auto out = render (stage, in, amount, highPass, 333);
                    const auto expected = render (reference, in, amount, highPass, 333);

                    for (size_t ch = 0; ch < out.size(); ++ch)
                        for (size_t i = 0; i < out[ch].size(); ++i)
                        {
                            const auto e = expected[ch][i];
                            // Three floats pass: e and its two neighbours. A NaN output fails as
                            // well, since comparisons with NaN are false.
                            ASSERT_GE (out[ch][i], std::nextafter (e, -INFINITY)) << "sample " << i;
                            ASSERT_LE (out[ch][i], std::nextafter (e, INFINITY)) << "sample " << i;
                        }
                }
}
