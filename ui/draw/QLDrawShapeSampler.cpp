/*
 * Turns a shape into values in two stages: setShape() repairs its copy and prepares the exponents,
 * then valueAt() finds the segment holding x and bends the straight line between its ends.
 */
#include "ui/draw/QLDrawShapeSampler.h"

#include <algorithm>
#include <cmath>

namespace QLDraw
{
    ShapeSampler::ShapeSampler() noexcept
    {
        setShape (Shape());
    }

    void ShapeSampler::setShape (const Shape& newShape) noexcept
    {
        shape = newShape;
        shape.sanitise();

        exponent.fill (1.0f);

        // sanitise() leaves every used curve finite and inside -1..1.
        for (int j = 0; j < shape.numPoints - 1; ++j)
        {
            const auto c = shape.points[(size_t) j].curve;
            // Curve 0.5 gives exponent 2 and curve -0.5 gives 0.5; the exact 1 lets valueAt() skip
            // the power.
            exponent[(size_t) j] = std::abs (c) < 0.001f ? 1.0f : std::exp2 (2.0f * c);
        }

        inverseLength = 1.0 / double (shape.length);
    }

    float ShapeSampler::valueAt (double x) const noexcept
    {
        x = std::isfinite (x) ? std::clamp (x, 0.0, 1.0) : 0.0;

        for (int j = 0; j < shape.numPoints - 1; ++j)
        {
            const auto& a = shape.points[(size_t) j];
            const auto& b = shape.points[(size_t) j + 1];

            if (double (b.x) < x)
                continue;

            // The divisor is above 0 because sanitise() keeps a gap between points. From y 0 to 1
            // with exponent 2, halfway along gives 0.25.
            auto t = std::clamp ((x - double (a.x)) / (double (b.x) - double (a.x)), 0.0, 1.0);

            if (exponent[(size_t) j] != 1.0f)
                t = std::pow (t, double (exponent[(size_t) j]));

            return float (double (a.y) + (double (b.y) - double (a.y)) * t);
        }

        return shape.points[(size_t) shape.numPoints - 1].y;
    }
} // namespace QLDraw
