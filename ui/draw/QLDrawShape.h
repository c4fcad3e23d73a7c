#pragma once

#include "ui/draw/QLDrawPoint.h"

#include <array>

namespace QLDraw
{
    /** One drawn curve: a polyline of 2..32 points over the span 0..1, which covers `length` sequence steps.
        A plain value record, copied whole; any field values are accepted and made usable by sanitise().
        [any thread: no shared state] */
    struct Shape
    {
        static constexpr int maxPoints = 32;
        static constexpr int minPoints = 2;
        static constexpr int minLength = 2;
        static constexpr int maxLength = 64;

        /** A flat line at half height: 2 points (0, 0.5, 0) and (1, 0.5, 0), length 16; the unused points
            are (1, 0.5, 0). */
        Shape() noexcept;

        /** Brings the shape into its invariants in place: numPoints 2..32, length 2..64, the first x 0, every
            later x at least 0.001 / length above its predecessor and low enough to leave that gap for the
            points after it, y in 0..1 (non-finite: 0.5), curve in -1..1 (non-finite: 0). Points from
            numPoints on are left as they are. */
        void sanitise() noexcept;

        bool operator== (const Shape& other) const noexcept;
        bool operator!= (const Shape& other) const noexcept { return ! operator== (other); }

        /** Points in use, 2..32. */
        int numPoints = 2;
        /** Sequence steps the span 0..1 covers, 2..64. */
        int length = 16;
        /** The points in ascending x; slots from numPoints on carry no meaning. */
        std::array<Point, maxPoints> points;
    };
} // namespace QLDraw
