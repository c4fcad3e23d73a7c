#pragma once

namespace QLDraw
{
    /** One point of a drawn curve; a plain value (12 bytes). */
    struct Point
    {
        /** Position in the shape's span, 0 (start of the first step) .. 1 (end of the last step). */
        float x = 0.0f;
        /** Curve value 0..1 (0 = the lowest cutoff of the lane). */
        float y = 0.5f;
        /** Bend of the segment that starts here, -1..1 (0 = straight); unused on the last point. */
        float curve = 0.0f;

        bool operator== (const Point& other) const noexcept
        {
            return x == other.x && y == other.y && curve == other.curve;
        }

        bool operator!= (const Point& other) const noexcept { return ! operator== (other); }
    };
} // namespace QLDraw
