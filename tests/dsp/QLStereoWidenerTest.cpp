/*
 * Checks the stereo widener against an independent model: the expected output is computed straight
 * from the input history with delayed(), not from the widener's own buffers. Seeded noise is
 * rendered in place, in varying block sizes, then compared sample by sample. Equal channels are
 * expected to take the two delays, differing or opposite ones a side gain of 1.5. The delay
 * history must survive a change between the two, but not reset() or switching off and on. Each
 * widener is prepared before it is switched on or rendered.
 */
#include "dsp/QLStereoWidener.h"

#include "QLTestSupport.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr float amount = 0.32f;

    // The same seed gives the same samples again, while different seeds give channels that differ,
    // which is how the tests choose between mono and stereo input. Samples lie between -level and
    // level.
    std::vector<float> noise (int numSamples, unsigned seed, float level = 0.5f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        std::vector<float> out ((size_t) numSamples);
        for (auto& x : out)
            x = dist (rng);
        return out;
    }

    /** Linearly interpolated delay of an independent history, x taken as 0 before the start. */
    double delayed (const std::vector<float>& x, int n, double delaySamples)
    {
        // A delay of 308.7 samples splits into 308 whole and about 0.7: the result is 0.3 of the
        // sample 308 back plus 0.7 of the one 309 back.
        const auto whole = (int) std::floor (delaySamples);
        const auto frac = delaySamples - whole;
        auto at = [&] (int i) { return i >= 0 ? (double) x[(size_t) i] : 0.0; };
        return (1.0 - frac) * at (n - whole) + frac * at (n - whole - 1);
    }

    /** Runs the two channels through widen() in blocks of the given sizes (cycled). */
    void renderWiden (QLStereoWidener& widener, std::vector<float>& left, std::vector<float>& right,
                      const std::vector<int>& blockSizes)
    {
        // The channels are overwritten in place, and right must be at least as long as left.
        // blockSizes needs at least one entry, because its size is a divisor, and a list of zeros
        // would never reach the end.
        const auto total = (int) left.size();
        size_t next = 0;

        for (int start = 0; start < total;)
        {
            // The last block is cut to what is left: 6000 samples in blocks of 7, 512, 3 and 129
            // take nine rounds of 651, then 7, then 134 instead of 512.
            const auto n = juce::jmin (blockSizes[next++ % blockSizes.size()], total - start);
            float* channels[] = { left.data() + start, right.data() + start };
            widener.widen (juce::dsp::AudioBlock<float> (channels, 2, (size_t) n));
            start += n;
        }
    }

    struct RateCase
    {
        double sampleRate;
        int maximumDelay;
        double shortDelay, longDelay;
    };

    class StereoWidenerRates : public ::testing::TestWithParam<RateCase>
    {
    };
} // namespace

// Mono input: left = m + 0.32 x m delayed by 7 ms, right = m - 0.32 x m delayed by 11 ms, read with
// linear interpolation, whatever the block partition.
TEST_P (StereoWidenerRates, MonoMaterialIsSpreadByTheTwoDelays)
{
    const auto param = GetParam();
    QLStereoWidener widener;
    widener.prepare (512, 2, param.sampleRate);
    widener.setEnabled (true);

    EXPECT_EQ (widener.getMaximumDelaySamples(), param.maximumDelay);
    EXPECT_NEAR (widener.getShortDelaySamples(), param.shortDelay, 1.0e-3);
    EXPECT_NEAR (widener.getLongDelaySamples(), param.longDelay, 1.0e-3);

    const auto m = noise (6000, 11);

    for (const auto& blocks :
         { std::vector<int> { 6000 }, std::vector<int> { 1 }, std::vector<int> { 7, 512, 3, 129 } })
    {
        // The model takes everything before the first sample as 0, so history left by the previous
        // partition has to go.
        widener.reset();
        auto left = m, right = m;
        renderWiden (widener, left, right, blocks);

        double worst = 0.0;
        for (int n = 0; n < (int) m.size(); ++n)
        {
            const auto expectedLeft = m[(size_t) n] + amount * delayed (m, n, widener.getShortDelaySamples());
            const auto expectedRight = m[(size_t) n] - amount * delayed (m, n, widener.getLongDelaySamples());
            worst = std::max (
                { worst, std::abs (left[(size_t) n] - expectedLeft), std::abs (right[(size_t) n] - expectedRight) });
        }
        EXPECT_LT (worst, 1.0e-6) << "first block " << blocks.front();
    }
}

// The delays are the rate times 0.007 and 0.011: at 44100 that is 308.7 and 485.1. The maximum is
// one more than the whole part of the long delay, 486 here and 529 at 48000, because interpolation
// also reads the next older sample.
INSTANTIATE_TEST_SUITE_P (Rates, StereoWidenerRates,
                          ::testing::Values (RateCase { 44100.0, 486, 308.7, 485.1 },
                                             RateCase { 48000.0, 529, 336.0, 528.0 },
                                             RateCase { 96000.0, 1057, 672.0, 1056.0 }));

TEST (StereoWidener, StereoMaterialScalesTheSideAndLeavesTheMid)
{
    QLStereoWidener widener;
    widener.prepare (256, 2, 48000.0);
    widener.setEnabled (true);

    const auto inLeft = noise (256, 1), inRight = noise (256, 2);
    auto left = inLeft, right = inRight;
    renderWiden (widener, left, right, { 256 });

    for (size_t i = 0; i < left.size(); ++i)
    {
        // With left 0.4 and right 0.2 the sum stays 0.6 while the difference grows from 0.2 to
        // 0.3, so the outputs are 0.45 and 0.15.
        EXPECT_NEAR (left[i] + right[i], inLeft[i] + inRight[i], 1.0e-6);
        EXPECT_NEAR (left[i] - right[i], 1.5 * (inLeft[i] - inRight[i]), 1.0e-6);
    }
}

// A pure side signal has no mid: it takes the side gain instead of becoming silence.
TEST (StereoWidener, AntiPhaseMaterialIsWidenedNotSilenced)
{
    QLStereoWidener widener;
    widener.prepare (512, 2, 44100.0);
    widener.setEnabled (true);

    const auto s = noise (2048, 3);
    auto left = s, right = s;
    for (auto& x : right)
        x = -x;

    renderWiden (widener, left, right, { 512, 1, 77 });

    for (size_t i = 0; i < s.size(); ++i)
    {
        ASSERT_FLOAT_EQ (left[i], 1.5f * s[i]) << i;
        ASSERT_FLOAT_EQ (right[i], -1.5f * s[i]) << i;
    }
}

// Delay lines only run while delay widening does: stereo blocks in between neither advance nor feed
// them, so an earlier mono impulse still arrives after the same number of mono samples.
TEST (StereoWidener, DelayLinesPauseDuringSideGainBlocks)
{
    QLStereoWidener widener;
    widener.prepare (1024, 2, 48000.0);
    widener.setEnabled (true);

    std::vector<float> left (100, 0.0f), right (100, 0.0f);
    left[99] = right[99] = 1.0f; // mono impulse 99 samples into the delay history
    renderWiden (widener, left, right, { 100 });

    auto stereoLeft = noise (1024, 4), stereoRight = noise (1024, 5);
    // 1024 samples are more than the long delay of 528, so if this block moved the lines on, the
    // impulse would be gone before the tail.
    renderWiden (widener, stereoLeft, stereoRight, { 1024 });

    std::vector<float> tailLeft (600, 0.0f), tailRight (600, 0.0f);
    renderWiden (widener, tailLeft, tailRight, { 600 });

    // The mono samples the lines have seen: the impulse block, then the tail block.
    std::vector<float> history (700, 0.0f);
    history[99] = 1.0f;

    for (int i = 0; i < 600; ++i)
    {
        // The tail input is zero, so the output is the delayed part alone, and tail sample i is
        // mono sample 100 + i. The left echo falls at 99 + 336 = 435, tail index 335; the right
        // one at 99 + 528 = 627, tail index 527.
        const auto n = 100 + i;
        EXPECT_NEAR (tailLeft[(size_t) i], amount * delayed (history, n, widener.getShortDelaySamples()), 1.0e-6) << i;
        EXPECT_NEAR (tailRight[(size_t) i], -amount * delayed (history, n, widener.getLongDelaySamples()), 1.0e-6) << i;
    }
    EXPECT_GT (tailLeft[335], 0.3f);   // 7 ms after the impulse
    EXPECT_LT (tailRight[527], -0.3f); // 11 ms after it
}

TEST (StereoWidener, SwitchingOnAgainOrResettingStartsFromSilence)
{
    enum class Action
    {
        keepOn,
        offAndOn,
        reset
    };

    // keepOn is the control: it shows that this input does leave a tail, without which the two
    // zero checks would prove nothing.
    for (auto action : { Action::keepOn, Action::offAndOn, Action::reset })
    {
        QLStereoWidener widener;
        widener.prepare (512, 2, 44100.0);
        widener.setEnabled (true);

        auto left = noise (512, 6), right = left;
        renderWiden (widener, left, right, { 512 });

        if (action == Action::offAndOn)
        {
            widener.setEnabled (false);
            EXPECT_FALSE (widener.isEnabled());
            widener.setEnabled (true);
        }
        else if (action == Action::reset)
        {
            widener.reset();
        }
        // For keepOn the widener is already on, so this also shows that a repeated switch-on keeps
        // the history.
        widener.setEnabled (true);

        std::vector<float> silentLeft (512, 0.0f), silentRight (512, 0.0f);
        renderWiden (widener, silentLeft, silentRight, { 512 });

        float tail = 0.0f;
        for (size_t i = 0; i < silentLeft.size(); ++i)
            tail = std::max ({ tail, std::abs (silentLeft[i]), std::abs (silentRight[i]) });

        if (action == Action::keepOn)
            EXPECT_GT (tail, 0.01f);
        else
            EXPECT_EQ (tail, 0.0f);
    }
}

TEST (StereoWidener, OneChannelAddsShortMinusLongAndFurtherChannelsStayUntouched)
{
    QLStereoWidener widener;
    widener.prepare (64, 1, 44100.0);
    widener.setEnabled (true);

    const auto x = noise (1500, 7);
    auto mono = x;
    for (int start = 0; start < 1500; start += 61)
    {
        float* channels[] = { mono.data() + start };
        widener.process (juce::dsp::AudioBlock<float> (channels, 1, (size_t) juce::jmin (61, 1500 - start)));
    }

    for (int n = 0; n < 1500; ++n)
    {
        const auto expected =
            x[(size_t) n]
            + amount * (delayed (x, n, widener.getShortDelaySamples()) - delayed (x, n, widener.getLongDelaySamples()));
        ASSERT_NEAR (mono[(size_t) n], expected, 1.0e-6) << n;
    }

    QLStereoWidener wide;
    wide.prepare (64, 3, 44100.0);
    auto a = noise (64, 8), b = noise (64, 9), c = noise (64, 10);
    const auto third = c;
    float* channels[] = { a.data(), b.data(), c.data() };
    wide.widen (juce::dsp::AudioBlock<float> (channels, 3, 64));
    EXPECT_EQ (c, third);
}

TEST (StereoWidener, LoudAndChangingMaterialStaysFiniteWithoutAllocating)
{
    QLStereoWidener widener;
    widener.prepare (512, 2, 96000.0);

    // Alternating mono, stereo, anti-phase and silent blocks at full and very high level.
    std::vector<float> left (4096), right (4096);
    const auto n = noise (4096, 12, 1.0e6f);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Each kind lasts 333 samples, but blocks of 333, 1 and 500 soon cut across those borders,
        // so single blocks also hold two kinds at once.
        const auto kind = (i / 333) % 4;
        left[i] = kind == 3 ? 0.0f : n[i];
        right[i] = kind == 0 ? n[i] : kind == 1 ? n[(i * 7) % n.size()] : kind == 2 ? -n[i] : 0.0f;
    }

    const std::vector<int> blockSizes { 333, 1, 500 };
    // Counting starts after the vectors are built and the widener is prepared, so only switching,
    // rendering and resetting are measured.
    qltest::RealtimeCounter counter;
    widener.setEnabled (true);
    renderWiden (widener, left, right, blockSizes);
    widener.reset();
    widener.setEnabled (false);
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);

    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;
}
