#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

/** The logarithmic scale on which the filter range is edited: a frequency of 20..20001 Hz maps to a
    position 0..1, n(f) = ln (f / 20) / ln (20001 / 20), and back as 20 x 1000.05^x. [any thread] */
struct QLFilterScale
{
    static constexpr float minHz = 20.0f;
    static constexpr float maxHz = 20001.0f;
    /** ln (20001 / 20). */
    static constexpr double span = 6.907805277732178;

    /** The frequency clamped to 20..20001 Hz, in single precision. */
    static float clampHz (float hz) noexcept { return std::clamp (hz, minHz, maxHz); }

    /** Position of a frequency (clamped to the range first). */
    static double positionOf (float hz) noexcept { return std::log ((double) clampHz (hz) / 20.0) / span; }

    /** Frequency of a position: 20 Hz below 0, 20001 Hz from 1 up. */
    static float frequencyAt (double position) noexcept
    {
        if (! (position >= 0.0))
            return minHz;

        return (float) (20.0 * std::pow (1000.05, std::min (1.0, position)));
    }

    /** A range from two positions: non-finite ends become 20 (lower) or 20001 Hz (upper), both are
        clamped, and the smaller is the first. */
    static std::pair<float, float> rangeAt (double lower, double upper) noexcept
    {
        auto lo = frequencyAt (lower);
        auto hi = frequencyAt (upper);
        lo = std::isfinite (lo) ? clampHz (lo) : minHz;
        hi = std::isfinite (hi) ? clampHz (hi) : maxHz;

        if (hi < lo)
            std::swap (lo, hi);

        return { lo, hi };
    }
};
