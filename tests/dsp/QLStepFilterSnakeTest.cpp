#include "dsp/QLStepFilter.h"

#include "QLTestSupport.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

// Snake mode of the step filter: the filter runs the game's ticks sample by sample and follows the head's
// cutoff and resonance.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    using Game = QLSnakeGame;

    struct Stereo
    {
        explicit Stereo (int numSamples)
            : left ((size_t) numSamples)
            , right ((size_t) numSamples)
        {
        }

        juce::dsp::AudioBlock<float> block (int start, int length)
        {
            pointers[0] = left.data() + start;
            pointers[1] = right.data() + start;
            return { pointers, 2, (size_t) length };
        }

        std::vector<float> left, right;
        float* pointers[2] {};
    };

    Stereo noise (int numSamples)
    {
        Stereo s (numSamples);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int i = 0; i < numSamples; ++i)
        {
            s.left[(size_t) i] = dist (rng);
            s.right[(size_t) i] = dist (rng);
        }
        return s;
    }

    Stereo sine (int numSamples, double frequency, double sampleRate, float level)
    {
        Stereo s (numSamples);
        for (int i = 0; i < numSamples; ++i)
            s.left[(size_t) i] = s.right[(size_t) i] = level * (float) std::sin (2.0 * pi * frequency * i / sampleRate);
        return s;
    }

    /** Amplitude of the component at frequency in samples [from, to) of x, by projection. */
    double amplitudeAt (const std::vector<float>& x, int from, int to, double frequency, double sampleRate)
    {
        double a = 0.0, b = 0.0;
        for (int i = from; i < to; ++i)
        {
            const auto w = 2.0 * pi * frequency * i / sampleRate;
            a += x[(size_t) i] * std::sin (w);
            b += x[(size_t) i] * std::cos (w);
        }
        return 2.0 * std::hypot (a, b) / (to - from);
    }

    /** The filter with a game, driven like the audio path: one game block per call, optionally cut into
        filter sub-blocks at the given offsets. */
    struct SnakeFilter
    {
        SnakeFilter (double rate, float smooth, int type, double stepLength)
        {
            filter.setSmooth (smooth);
            filter.setType (type);
            filter.prepare (4096, rate);
            game.prepare (rate);
            info.snakeMode = true;
            info.playing = true;
            info.resetGeneration = 1;
            info.stepLength = stepLength;
            info.bpm = 120.0;
        }

        /** Starts the game with an empty block, so that turns can be queued for it. */
        void start()
        {
            Stereo none (1);
            run (none, 0, 0);
        }

        void run (Stereo& audio, int start, int numSamples, std::initializer_list<int> cuts = {})
        {
            info.stepPosition = double (position) / info.stepLength;
            game.beginBlock (info);

            int from = 0;
            for (auto cut : cuts)
            {
                if (cut > from && cut < numSamples)
                {
                    filter.process (audio.block (start + from, cut - from), nullptr, &game, false, from);
                    from = cut;
                }
            }

            filter.process (audio.block (start + from, numSamples - from), nullptr, &game, false, from);
            game.endBlock (numSamples);
            position += numSamples;
        }

        QLStepFilter filter;
        QLSequencer::SnakeState game;
        Game::BlockInfo info;
        int64_t position = 0;
    };

    /** Zero-delay-feedback low pass in double precision. */
    struct ReferenceLowPass
    {
        double process (double x, double cutoff, double resonance, double sampleRate)
        {
            const auto g = std::tan (pi * cutoff / sampleRate);
            const auto k = 1.0 / resonance;
            const auto hp = (x - (k + g) * s1 - s2) / (1.0 + k * g + g * g);
            const auto bp = g * hp + s1;
            s1 = g * hp + bp;
            const auto lp = g * bp + s2;
            s2 = g * bp + lp;
            return lp;
        }

        double s1 = 0.0, s2 = 0.0;
    };
} // namespace

class StepFilterSnake : public ::testing::TestWithParam<double>
{
};

TEST_P (StepFilterSnake, FollowsTheHeadThroughTheOnePoleSmoother)
{
    const auto rate = GetParam();
    constexpr int numSamples = 30000;
    constexpr double stepLength = 1000.5;

    // The filter plays the game while a second copy of it, stepped by hand, gives the expected targets.
    SnakeFilter subject (rate, 0.5f, QLStepFilter::lowPass, stepLength);
    subject.start();
    ASSERT_TRUE (subject.game.pushCommand (Game::down, 1));

    auto audio = noise (numSamples);
    const auto input = audio.left;

    for (int start = 0; start < numSamples; start += 512)
        subject.run (audio, start, std::min (512, numSamples - start));

    Game expectedGame;
    expectedGame.prepare (rate);
    Game::BlockInfo info = subject.info;
    info.stepPosition = 0.0;
    expectedGame.beginBlock (info);
    ASSERT_TRUE (expectedGame.pushCommand (Game::down, 1));

    // Entering snake mode starts from the glides (both at the 50 Hz range minimum) and the resonance 7.
    const auto a = 1.0 - std::exp (-1.0 / (double (0.5f * 0.02f) * rate));
    double cutoff = 50.0, resonance = 7.0;
    ReferenceLowPass reference;
    double worst = 0.0;

    for (int t = 0; t < numSamples; ++t)
    {
        expectedGame.advanceSample (t);
        cutoff += (expectedGame.getCutoffTarget() - cutoff) * a;
        resonance += (expectedGame.getBoostedResonanceTarget() - resonance) * a;
        const auto y = reference.process (input[(size_t) t], cutoff, resonance, rate);
        worst = std::max (worst, std::abs (y - audio.left[(size_t) t]));
    }

    EXPECT_EQ (subject.game.getLength(), expectedGame.getLength()) << "the same game";
    EXPECT_EQ (subject.game.getHeadCell(), expectedGame.getHeadCell());
    EXPECT_GT (subject.game.getHeadCell() / Game::columns, 10) << "the turn was taken";
    EXPECT_LT (worst, 2.0e-3);
}

TEST_P (StepFilterSnake, SameOutputWholeSampleBySampleAndInUnevenBlocks)
{
    const auto rate = GetParam();
    constexpr int numSamples = 12000;
    const auto input = noise (numSamples);

    const auto render = [&] (std::initializer_list<int> sizes, std::initializer_list<int> cuts)
    {
        // Straight on to the food at the fourth tick, then along the row and round the board.
        SnakeFilter f (rate, 0.3f, QLStepFilter::bandPass, 150.5);
        auto audio = input;
        const std::vector<int> s (sizes);
        size_t next = 0;

        for (int start = 0; start < numSamples;)
        {
            const auto n = std::min (s[next++ % s.size()], numSamples - start);
            f.run (audio, start, n, cuts);
            start += n;
        }

        EXPECT_GT (f.game.getLength(), 4) << "the snake ate on the way";
        return audio;
    };

    const auto whole = render ({ numSamples }, {});
    const auto cutWhole = render ({ numSamples }, { 1, 777, 5000 });
    const auto single = render ({ 1 }, {});
    const auto uneven = render ({ 7, 64, 1, 333, 150 }, { 3, 100 });

    EXPECT_EQ (whole.left, cutWhole.left);
    EXPECT_EQ (whole.left, single.left);
    EXPECT_EQ (whole.left, uneven.left);
    EXPECT_EQ (whole.right, uneven.right);
}

INSTANTIATE_TEST_SUITE_P (Rates, StepFilterSnake, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (StepFilterSnakePulse, EatingRaisesTheResonanceWhichHoldsWhileTheGameStands)
{
    constexpr double rate = 48000.0;
    constexpr float level = 0.1f;
    SnakeFilter f (rate, 0.0f, QLStepFilter::bandPass, 1000.0);

    // A band pass at its cutoff gains exactly its resonance: the head's row sets the cutoff, so a sine at
    // row 10's cutoff measures the resonance.
    const auto frequency = (double) f.game.getRowCutoff (10);
    auto audio = sine (150000, frequency, rate, level);

    // Four ticks right: the fourth eats the food at column 12 (sample 4000).
    f.run (audio, 0, 4001);
    ASSERT_EQ (f.game.getLength(), 5);
    const auto heldPulse = f.game.getPulse();
    EXPECT_GT (heldPulse, 0.99f);

    // Stopped: nothing moves, the boosted resonance rings on.
    f.info.playing = false;
    for (int start = 4001; start < 52001; start += 1000)
        f.run (audio, start, 1000);

    EXPECT_EQ (f.game.getPulse(), heldPulse);
    const auto boosted = std::clamp (heldPulse * 2.2f + Game::resonanceForColumn (12), 1.0f, 15.0f);
    EXPECT_NEAR (amplitudeAt (audio.left, 28001, 52001, frequency, rate) / level, boosted, 0.01 * boosted);

    // Playing again with long steps: the pulse falls off within 0.375 beats (9000 samples) and the column's
    // own resonance remains.
    f.info.playing = true;
    f.info.stepLength = 1.0e7;
    for (int start = 52001; start < 150000; start += 1000)
        f.run (audio, start, std::min (1000, 150000 - start));

    EXPECT_EQ (f.game.getHeadCell(), 10 * Game::columns + 12) << "no tick since the start";
    EXPECT_EQ (f.game.getPulse(), 0.0f);
    const auto plain = Game::resonanceForColumn (12);
    EXPECT_NEAR (amplitudeAt (audio.left, 100000, 150000, frequency, rate) / level, plain, 0.01 * plain);
    EXPECT_NEAR (amplitudeAt (audio.right, 100000, 150000, frequency, rate) / level, plain, 0.01 * plain);
}

TEST (StepFilterSnakePulse, PlaysTheGameWithoutAllocatingOrLocking)
{
    SnakeFilter f (44100.0, 0.5f, QLStepFilter::lowPass, 300.0);
    auto audio = noise (20000);

    const qltest::RealtimeCounter counter;
    for (int start = 0; start < 20000; start += 500)
        f.run (audio, start, 500, { 17, 250 });

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);

    for (const auto v : audio.left)
        ASSERT_TRUE (std::isfinite (v));
}
