/*
 * Turns a continuous step position into the step that plays, in two stages: the position becomes a
 * whole-step counter with the shuffle delay applied, and the counter is then folded into the
 * active range by the play direction. The fraction and the block search follow the same rules, so
 * they agree with the step that plays. The drawing position is separate: it sweeps the range
 * continuously and ignores shuffle. Nothing is kept between calls.
 */
#include "sequencer/QLStepClock.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Counters stay exact integers in double precision up to here.
    constexpr double counterLimit = 9007199254740992.0;

    int64_t floorToCounter (double v) noexcept
    {
        if (! std::isfinite (v))
            return 0;

        return (int64_t) std::floor (std::clamp (v, -counterLimit, counterLimit));
    }

    int64_t positiveModulo (int64_t k, int64_t period) noexcept
    {
        // The remainder takes the sign of k, so counters before zero need the lift: -1 with period
        // 4 gives -1, then 3, the last place of the cycle.
        const auto r = k % period;
        return r < 0 ? r + period : r;
    }

    double fractionalPart (double v) noexcept
    {
        return v - std::floor (v);
    }

    /** A position that is exactly on a step boundary may be computed a rounding error below it; lifting it
        by far less than a sample in steps makes such boundaries land on their exact sample. */
    double nudged (double stepPosition) noexcept
    {
        // From 2^24 steps on, neighbouring doubles lie about 3.7e-9 apart and the fixed 1e-9 would
        // round away; the part that grows with the position adds about 1.7e-8 there.
        return stepPosition + 1.0e-9 + std::abs (stepPosition) * 1.0e-15;
    }
} // namespace

int QLStepClock::sanitiseMotion (int motion) noexcept
{
    return motion == backward || motion == pingPong ? motion : forward;
}

double QLStepClock::sanitiseShuffle (double shuffle) noexcept
{
    return std::isfinite (shuffle) ? std::clamp (shuffle, 0.0, 1.0) : 0.0;
}

int QLStepClock::rangeLength (int rangeStart, int rangeEnd) noexcept
{
    // Wide arithmetic: stored ranges are 0..63, but nothing here may overflow whatever arrives.
    return int (std::clamp<int64_t> (int64_t (rangeEnd) - int64_t (rangeStart), 0, maxSteps - 1)) + 1;
}

int64_t QLStepClock::stepCounterAt (double stepPosition, double shuffle) noexcept
{
    if (! std::isfinite (stepPosition))
        return 0;

    stepPosition = nudged (stepPosition);
    const auto whole = floorToCounter (stepPosition);
    const auto swing = (whole & 1) != 0 ? sanitiseShuffle (shuffle) * maxSwing : 0.0;
    // At shuffle 1, position 3.2 gives 2.9 and still counts as 2, while 3.3 gives 3. Positions
    // with an even floor are not shifted, so the counter never falls back.
    return floorToCounter (stepPosition - swing);
}

int QLStepClock::stepForCounter (int64_t k, int rangeStart, int rangeEnd, int motion) noexcept
{
    motion = sanitiseMotion (motion);

    const int64_t n = rangeLength (rangeStart, rangeEnd);
    const auto period = motion == pingPong ? 2 * n : n;
    auto idx = positiveModulo (k, period);

    // With range 2 to 5, n is 4 and the period 8: counter 3 gives index 3 and counter 4 folds to 8
    // - 1 - 4 = 3, so step 5 plays twice; counters 7 and 8 do the same for step 2.
    if (motion == pingPong && idx > n - 1)
        idx = period - 1 - idx;
    else if (motion == backward)
        idx = n - 1 - idx;

    return int (std::clamp<int64_t> (int64_t (rangeStart) + idx, 0, maxSteps - 1));
}

int QLStepClock::stepAt (double stepPosition, double shuffle, int rangeStart, int rangeEnd, int motion) noexcept
{
    return stepForCounter (stepCounterAt (stepPosition, shuffle), rangeStart, rangeEnd, motion);
}

double QLStepClock::fractionAt (double stepPosition, double shuffle, int rangeStart, int rangeEnd, int motion) noexcept
{
    if (! std::isfinite (stepPosition))
        return 0.0;

    motion = sanitiseMotion (motion);
    stepPosition = nudged (stepPosition);

    const auto whole = floorToCounter (stepPosition);
    const auto swung = stepPosition - ((whole & 1) != 0 ? sanitiseShuffle (shuffle) * maxSwing : 0.0);
    const auto frac = swung - std::floor (swung);

    if (motion == backward)
        return -frac;

    if (motion == pingPong)
    {
        const int64_t n = rangeLength (rangeStart, rangeEnd);

        if (positiveModulo (floorToCounter (swung), 2 * n) >= n)
            return -frac;
    }

    return frac;
}

double QLStepClock::drawPosition (double stepPosition, int rangeStart, int rangeEnd, int motion, int numSteps) noexcept
{
    motion = sanitiseMotion (motion);

    const auto n = double (rangeLength (rangeStart, rangeEnd));
    const auto f = std::isfinite (stepPosition) ? stepPosition : 0.0;
    double p = 0.0;

    if (motion == pingPong)
    {
        // u runs from 0 to 2 over one sweep there and back. With n = 4 and position 6, u is 1.5
        // and p is 4 x 0.5 = 2, halfway back.
        const auto u = 2.0 * fractionalPart (f / (2.0 * n));
        p = n * (u <= 1.0 ? u : 2.0 - u);
    }
    else
    {
        p = n * fractionalPart (f / n);

        if (motion == backward)
            p = n - p;
    }

    const auto position = (double (rangeStart) + p) / double (numSteps < 2 ? 1 : numSteps);
    return std::isfinite (position) ? std::clamp (position, 0.0, 1.0) : 0.0;
}

int QLStepClock::findStepChange (double positionSamples, double stepsPerSample, int from, int end, double shuffle,
                                 int rangeStart, int rangeEnd, int motion) noexcept
{
    if (end <= from + 1 || ! std::isfinite (positionSamples) || ! std::isfinite (stepsPerSample)
        || stepsPerSample <= 0.0)
        return std::max (end, from);

    const auto swing = sanitiseShuffle (shuffle) * maxSwing;
    const auto counterAt = [&] (int s)
    { return stepCounterAt ((double (s) + positionSamples) * stepsPerSample, shuffle); };

    auto counter = counterAt (from);
    const auto firstStep = stepForCounter (counter, rangeStart, rangeEnd, motion);
    int last = from; // the latest offset known to carry `counter`

    while (last < end - 1)
    {
        // Counter k + 1 starts where x reaches k + 1, or k + 1 + swing when k + 1 is odd.
        const auto next = counter + 1;
        const auto threshold = double (next) + ((next & 1) != 0 ? swing : 0.0);
        const auto estimate = std::ceil (threshold / stepsPerSample - positionSamples);

        // Starting at end instead of returning lets the backward loop below still test end - 1, so
        // a boundary whose estimate was rounded past the block is not missed.
        int s = end;

        if (std::isfinite (estimate) && estimate < double (end))
            s = std::max (last + 1, int (std::max (estimate, double (last + 1))));

        // The estimate is off by at most a sample or two through rounding; settle it on the exact rule.
        while (s > last + 1 && counterAt (s - 1) > counter)
            --s;
        while (s < end && counterAt (s) <= counter)
            ++s;

        if (s >= end)
            return end;

        // Read again rather than set to next: with steps shorter than a sample the counter can
        // rise by more than one between offsets.
        counter = counterAt (s);

        // A new counter may play the same step, as in a range of one step or at a ping-pong turn;
        // the search then goes on from s.
        if (stepForCounter (counter, rangeStart, rangeEnd, motion) != firstStep)
            return s;

        last = s;
    }

    return end;
}
