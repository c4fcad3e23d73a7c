/*
 * Supplies the flat default curve, the repair that makes a shape usable, and equality. The repair
 * fixes the counts first, because the gap and the loop depend on them, then walks the points from
 * left to right, so each x is judged against a predecessor that is already corrected.
 */
#include "ui/draw/QLDrawShape.h"

#include <algorithm>
#include <cmath>

namespace QLDraw
{
    namespace
    {
        float sanitisedY (float y) noexcept
        {
            // The finite test comes first because clamp would let a NaN through.
            return std::isfinite (y) ? std::clamp (y, 0.0f, 1.0f) : 0.5f;
        }

        float sanitisedCurve (float c) noexcept
        {
            return std::isfinite (c) ? std::clamp (c, -1.0f, 1.0f) : 0.0f;
        }
    } // namespace

    Shape::Shape() noexcept
    {
        points.fill ({ 1.0f, 0.5f, 0.0f });
        points[0] = { 0.0f, 0.5f, 0.0f };
    }

    void Shape::sanitise() noexcept
    {
        numPoints = std::clamp (numPoints, minPoints, maxPoints);
        length = std::clamp (length, minLength, maxLength);

        const auto gap = 0.001f / float (length);

        points[0].x = 0.0f;
        points[0].y = sanitisedY (points[0].y);
        points[0].curve = sanitisedCurve (points[0].curve);

        for (int i = 1; i < numPoints; ++i)
        {
            auto& p = points[(size_t) i];
            // Reserves one gap for each later point: with 3 points and length 16, point 1 may
            // reach 1 - 0.0000625 = 0.9999375.
            const auto upper = 1.0f - float (numPoints - 1 - i) * gap;
            const auto lower = std::min (points[(size_t) i - 1].x + gap, upper);

            if (! std::isfinite (p.x) || p.x < lower)
                p.x = lower;
            else if (p.x > upper)
                p.x = upper;

            p.y = sanitisedY (p.y);
            p.curve = sanitisedCurve (p.curve);
        }
    }

    bool Shape::operator== (const Shape& other) const noexcept
    {
        return numPoints == other.numPoints && length == other.length && points == other.points;
    }
} // namespace QLDraw
