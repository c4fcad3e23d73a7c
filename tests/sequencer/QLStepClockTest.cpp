/*
 * Pins down how a running position in steps becomes a sequencer step, a signed fraction within it,
 * a drawing position and the sample at which the step next changes. The QLStepClock functions take
 * position, shuffle, range and motion as plain arguments, so the tests call them with chosen
 * numbers. The cycle tests instead feed consecutive blocks to countCycles, which keeps its memory
 * between calls in a CycleTracker; there a block must start where the one before ended, or the
 * count restarts.
 */
#include "sequencer/QLStepClock.h"
#include "sequencer/QLSequencer.h"

#include "QLTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    // Samples each counter at its middle, k + 0.5, so that no result hangs on rounding at a step
    // boundary.
    std::vector<int> stepsOverCounters (int count, int start, int end, int motion)
    {
        std::vector<int> steps;
        for (int k = 0; k < count; ++k)
            steps.push_back (QLStepClock::stepAt (k + 0.5, 0.0, start, end, motion));
        return steps;
    }
} // namespace

TEST (StepClock, OrdersOverARange)
{
    using V = std::vector<int>;
    EXPECT_EQ (stepsOverCounters (10, 4, 7, QLStepClock::forward), (V { 4, 5, 6, 7, 4, 5, 6, 7, 4, 5 }));
    EXPECT_EQ (stepsOverCounters (10, 4, 7, QLStepClock::backward), (V { 7, 6, 5, 4, 7, 6, 5, 4, 7, 6 }));
    // Over 4..7 a ping-pong cycle is 8 counters long, 4 5 6 7 out and 7 6 5 4 back, so both end
    // steps come twice in a row.
    EXPECT_EQ (stepsOverCounters (10, 4, 7, QLStepClock::pingPong), (V { 4, 5, 6, 7, 7, 6, 5, 4, 4, 5 }));
    EXPECT_EQ (stepsOverCounters (4, 9, 9, QLStepClock::pingPong), (V { 9, 9, 9, 9 }));
    EXPECT_EQ (stepsOverCounters (4, 3, 1, QLStepClock::forward), (V { 3, 3, 3, 3 }))
        << "an inverted range is one step";
    EXPECT_EQ (stepsOverCounters (3, 0, 15, 7), (V { 0, 1, 2 })) << "unknown motion plays forward";

    // Negative positions wrap like positive ones.
    EXPECT_EQ (QLStepClock::stepAt (-0.5, 0.0, 0, 15, QLStepClock::forward), 15);
    // Counter -1 is the last of a pass: offset 3 in this four-step range, which backward turns
    // into 7 - 3 = 4.
    EXPECT_EQ (QLStepClock::stepAt (-0.5, 0.0, 4, 7, QLStepClock::backward), 4);
}

TEST (StepClock, ShuffleDelaysOddSteps)
{
    // Full shuffle: odd steps start 0.3 step late; even steps stay put.
    EXPECT_EQ (QLStepClock::stepAt (1.29, 1.0, 0, 15, 0), 0);
    EXPECT_EQ (QLStepClock::stepAt (1.31, 1.0, 0, 15, 0), 1);
    EXPECT_EQ (QLStepClock::stepAt (1.99, 1.0, 0, 15, 0), 1);
    EXPECT_EQ (QLStepClock::stepAt (2.0, 1.0, 0, 15, 0), 2);
    // Half shuffle delays step 3 by half of 0.3, to 3.15, so 3.14 is still step 2 and 3.16 is step
    // 3.
    EXPECT_EQ (QLStepClock::stepAt (3.14, 0.5, 0, 15, 0), 2);
    EXPECT_EQ (QLStepClock::stepAt (3.16, 0.5, 0, 15, 0), 3);

    // Shuffle beyond 0..1 is clamped; non-finite shuffle plays straight and never leaves the range.
    EXPECT_EQ (QLStepClock::stepAt (1.31, 5.0, 0, 15, 0), 1);
    for (const auto sh : { notANumber, infinity, -infinity })
        for (double x = -3.0; x < 40.0; x += 0.37)
            EXPECT_EQ (QLStepClock::stepAt (x, sh, 2, 9, QLStepClock::pingPong),
                       QLStepClock::stepAt (x, 0.0, 2, 9, QLStepClock::pingPong));
}

TEST (StepClock, HostilePositionsStayInRange)
{
    // 9.1e15 lies just above 2 to the power 53, where a double can no longer hold every whole
    // number, let alone a fraction of a step.
    for (const auto x : { notANumber, infinity, -infinity, 1.0e300, -1.0e300, 9.1e15, -9.1e15 })
        for (const auto motion : { 0, 1, 2 })
        {
            const auto step = QLStepClock::stepAt (x, 0.7, 60, 63, motion);
            EXPECT_GE (step, 60);
            EXPECT_LE (step, 63);
            EXPECT_TRUE (std::isfinite (QLStepClock::fractionAt (x, 0.7, 60, 63, motion)));
            const auto p = QLStepClock::drawPosition (x, 60, 63, motion, 64);
            // Comparisons with NaN are false, so this also fails when p is not a number.
            EXPECT_TRUE (p >= 0.0 && p <= 1.0);
        }

    // Ranges reaching past the last step are clamped, never indexed beyond 63.
    for (double x = 0.0; x < 200.0; x += 1.0)
        EXPECT_LE (QLStepClock::stepAt (x, 0.0, 40, 200, 0), 63);
}

TEST (StepClock, FractionIsSignedByDirection)
{
    EXPECT_NEAR (QLStepClock::fractionAt (2.25, 0.0, 0, 15, QLStepClock::forward), 0.25, 1e-8);
    EXPECT_NEAR (QLStepClock::fractionAt (2.25, 0.0, 0, 15, QLStepClock::backward), -0.25, 1e-8);
    // Ping-pong over 4 steps: counters 0..3 outward, 4..7 on the way back.
    EXPECT_NEAR (QLStepClock::fractionAt (2.25, 0.0, 4, 7, QLStepClock::pingPong), 0.25, 1e-8);
    // Counter 5 is the second on the way back, so the step is 6 and the fraction counts
    // negatively.
    EXPECT_NEAR (QLStepClock::fractionAt (5.25, 0.0, 4, 7, QLStepClock::pingPong), -0.25, 1e-8);
    // With shuffle the odd step's fraction counts from its late start.
    EXPECT_NEAR (QLStepClock::fractionAt (1.5, 1.0, 0, 15, QLStepClock::forward), 0.2, 1e-8);
    // Position 1.2 comes before the shuffled start at 1.3 and so still belongs to step 0; the
    // expected fraction is 1.2 - 0.3 = 0.9.
    EXPECT_NEAR (QLStepClock::fractionAt (1.2, 1.0, 0, 15, QLStepClock::forward), 0.9, 1e-8);
}

TEST (StepClock, DrawPosition)
{
    // Forward over 0..15 of 16 steps: the position runs 0..1 once per pass.
    EXPECT_NEAR (QLStepClock::drawPosition (4.0, 0, 15, 0, 16), 0.25, 1e-8);
    EXPECT_NEAR (QLStepClock::drawPosition (20.0, 0, 15, 0, 16), 0.25, 1e-8);
    EXPECT_NEAR (QLStepClock::drawPosition (4.0, 0, 15, 1, 16), 0.75, 1e-8);
    // Range 4..7 of 16 steps: positions 4/16 .. 8/16.
    EXPECT_NEAR (QLStepClock::drawPosition (1.0, 4, 7, 0, 16), 5.0 / 16.0, 1e-8);
    // Of the 8 counters 6 have gone, which leaves 8 - 6 = 2 steps from the range start: (4 + 2) /
    // 16, the same place as counter 2 on the way out.
    EXPECT_NEAR (QLStepClock::drawPosition (6.0, 4, 7, 2, 16), 6.0 / 16.0, 1e-12) << "ping-pong on its way back";
    EXPECT_NEAR (QLStepClock::drawPosition (2.0, 4, 7, 2, 16), 6.0 / 16.0, 1e-8);
    EXPECT_NEAR (QLStepClock::drawPosition (0.5, 0, 0, 0, 1), 0.5, 1e-12) << "fewer than 2 steps count as 1";
}

TEST (StepClock, FindStepChangeMatchesTheSampleRule)
{
    // Brute force: the first sample whose step differs from the first one.
    const auto bruteForce = [] (double pos, double sps, int from, int end, double sh, int rs, int re, int mo)
    {
        // Each position is computed afresh as (s + pos) * sps; summing sps sample by sample would
        // round differently and could move a boundary by one sample.
        const auto first = QLStepClock::stepAt ((from + pos) * sps, sh, rs, re, mo);
        for (int s = from + 1; s < end; ++s)
            if (QLStepClock::stepAt ((s + pos) * sps, sh, rs, re, mo) != first)
                return s;
        return end;
    };

    juce::Random rng (42);

    for (int trial = 0; trial < 3000; ++trial)
    {
        // These run from 0.5 samples per step, where each sample skips a step, to a million, where
        // the searched span of at most 3000 samples seldom holds a boundary.
        const double stepLengths[] = { 6000.0, 5512.5, 1.0 / 0.37, 1.0, 0.5, 31.25, 1.0e6 };
        const auto stepLength = stepLengths[trial % 7];
        const auto sps = 64.0 / (64.0 * stepLength);
        // A whole sample number below two million; every third trial shifts it down by a million,
        // which brings in negative positions.
        const auto pos = std::floor (rng.nextDouble() * 2.0e6) - (trial % 3 == 0 ? 1.0e6 : 0.0);
        const auto from = rng.nextInt (100);
        const auto end = from + 1 + rng.nextInt (3000);
        const auto sh = trial % 4 == 0 ? 0.0 : rng.nextDouble();
        const auto rs = rng.nextInt (64);
        // The end lies between rs - 1 and rs + 3, so the range can be inverted or reach past step
        // 63.
        const auto re = rs + rng.nextInt (5) - 1;
        const auto mo = rng.nextInt (3);

        ASSERT_EQ (QLStepClock::findStepChange (pos, sps, from, end, sh, rs, re, mo),
                   bruteForce (pos, sps, from, end, sh, rs, re, mo))
            << "trial " << trial;
    }

    EXPECT_EQ (QLStepClock::findStepChange (0.0, 0.0, 0, 512, 0.0, 0, 15, 0), 512) << "a standing clock";
    EXPECT_EQ (QLStepClock::findStepChange (0.0, notANumber, 0, 512, 0.0, 0, 15, 0), 512);
}

//==============================================================================
namespace
{
    QLSequencer::ClockContext runningContext (double startStep, double sps, int rs = 0, int re = 15, int motion = 0)
    {
        QLSequencer::ClockContext c;
        c.startStep = startStep;
        c.stepsPerSample = sps;
        c.rangeStart = rs;
        c.rangeEnd = re;
        c.motion = motion;
        c.running = true;
        return c;
    }
} // namespace

TEST (CycleTracker, CountsPassesAcrossBlocks)
{
    // 8-step range, one step per 100 samples: a pass every 800 samples.
    QLSequencer::CycleTracker t;
    const double sps = 0.01;
    int passes = 0;
    bool restarted = false;

    for (int block = 0; block < 40; ++block)
    {
        const auto r = QLSequencer::countCycles (t, runningContext (block * 100 * sps, sps, 0, 7), 100, 1);
        passes += r.passes;
        if (block == 0)
            restarted = r.restarted;
        else
            EXPECT_FALSE (r.restarted) << block;
    }

    EXPECT_TRUE (restarted) << "the first use restarts";
    // Forty blocks of one step each cover steps 0 to 39. Step 40 would complete a fifth pass, but
    // it falls on the first sample after the last block.
    EXPECT_EQ (passes, 4) << "boundaries at 800, 1600, 2400, 3200 samples";

    // Ping-pong: a pass is the way out and back.
    QLSequencer::CycleTracker p;
    passes = 0;
    for (int block = 0; block < 40; ++block)
        passes += QLSequencer::countCycles (p, runningContext (block * 100 * sps, sps, 0, 7, 2), 100, 1).passes;
    EXPECT_EQ (passes, 2);
}

TEST (CycleTracker, RestartsOnJumpsAndChanges)
{
    const double sps = 0.01;
    QLSequencer::CycleTracker t;
    QLSequencer::countCycles (t, runningContext (0.0, sps), 100, 1);

    // Next start expected at 1.0 steps; a jump of more than a quarter sample restarts, counting nothing.
    auto r = QLSequencer::countCycles (t, runningContext (1.0 + 0.3 * sps, sps), 100, 1);
    EXPECT_TRUE (r.restarted);
    EXPECT_EQ (r.passes, 0);

    // The restarted block became the new reference: it began at 1.003 and ran for one step, so
    // 2.003 is the expected start.
    r = QLSequencer::countCycles (t, runningContext (2.0 + 0.3 * sps, sps), 100, 1);
    EXPECT_FALSE (r.restarted);

    r = QLSequencer::countCycles (t, runningContext (3.0 + 0.3 * sps, sps), 100, 2);
    EXPECT_TRUE (r.restarted) << "new generation";

    r = QLSequencer::countCycles (t, runningContext (4.0 + 0.3 * sps, sps, 0, 7), 100, 2);
    EXPECT_TRUE (r.restarted) << "range changed";

    // Not running: reports a restart once (it was valid), then nothing.
    auto stopped = runningContext (0.0, sps);
    stopped.running = false;
    EXPECT_TRUE (QLSequencer::countCycles (t, stopped, 100, 2).restarted);
    EXPECT_FALSE (QLSequencer::countCycles (t, stopped, 100, 2).restarted);

    // Empty blocks change nothing; non-finite positions invalidate.
    QLSequencer::CycleTracker u;
    QLSequencer::countCycles (u, runningContext (0.0, sps), 100, 1);
    // The tracker expects 1.0 after the first block. An empty block leaves that as it is, so the
    // next call can start at 1.0 too without a restart.
    EXPECT_FALSE (QLSequencer::countCycles (u, runningContext (1.0, sps), 0, 1).restarted);
    EXPECT_FALSE (QLSequencer::countCycles (u, runningContext (1.0, sps), 100, 1).restarted);
    EXPECT_FALSE (QLSequencer::countCycles (u, runningContext (notANumber, sps), 100, 1).passes);
    EXPECT_FALSE (u.valid);
}
