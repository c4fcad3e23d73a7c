#pragma once

#include <cstdint>

/** The timing rules of the step sequencer: which step of the active range plays at a step position, how
    far into its step the play position is, where a continuous position lies in the sequence, and where the
    step next changes within a block.

    A step position x is (sample position) x (steps per sample), counted from the transport's zero. With
    shuffle, odd steps start up to 0.3 of a step late. A position within 1e-9 steps below a boundary counts
    as reaching it, so boundaries that fall on a sample land there despite rounding. Every function is
    pure, never locks or allocates, and accepts any input: non-finite positions count as 0 and results are
    clamped to valid step indices.
    [any thread] */
class QLStepClock
{
public:
    /** Play directions as stored in the motion control. */
    enum Motion
    {
        forward = 0,
        backward = 1,
        pingPong = 2
    };

    static constexpr int maxSteps = 64;
    static constexpr double maxSwing = 0.3;

    /** 1 and 2 are kept; every other value plays forward. */
    static int sanitiseMotion (int motion) noexcept;

    /** Shuffle clamped to 0..1; non-finite gives 0. */
    static double sanitiseShuffle (double shuffle) noexcept;

    /** Steps of the inclusive range: max(rangeEnd - rangeStart, 0) + 1. */
    static int rangeLength (int rangeStart, int rangeEnd) noexcept;

    /** Whole-step counter floor(x - swing), where swing = 0.3 x shuffle when floor(x) is odd, else 0.
        Non-decreasing in x; limited to +-2^53. */
    static int64_t stepCounterAt (double stepPosition, double shuffle) noexcept;

    /** Step index 0..63 that counter k plays over the inclusive range: forward start..end, backward
        end..start, ping-pong start..end..start with the end steps played twice at the turns. */
    static int stepForCounter (int64_t k, int rangeStart, int rangeEnd, int motion) noexcept;

    /** Step index 0..63 playing at a step position. */
    static int stepAt (double stepPosition, double shuffle, int rangeStart, int rangeEnd, int motion) noexcept;

    /** Part of the current step reached at a step position, 0..1; negative while the step plays backward
        (backward motion, or the return half of ping-pong). */
    static double fractionAt (double stepPosition, double shuffle, int rangeStart, int rangeEnd, int motion) noexcept;

    /** Position 0..1 within the whole sequence of numSteps steps for a continuous step position: the range
        is swept forward, backward or back and forth; numSteps below 2 counts as 1. */
    static double drawPosition (double stepPosition, int rangeStart, int rangeEnd, int motion, int numSteps) noexcept;

    /** First sample offset in (from, end) whose step differs from the step at offset from, or end when there
        is none. The step at offset s is stepAt ((s + positionSamples) x stepsPerSample, ...); a
        stepsPerSample that is not positive and finite never changes step. */
    static int findStepChange (double positionSamples, double stepsPerSample, int from, int end, double shuffle,
                               int rangeStart, int rangeEnd, int motion) noexcept;
};
