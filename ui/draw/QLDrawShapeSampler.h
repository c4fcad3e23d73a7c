#pragma once

#include "ui/draw/QLDrawShape.h"

#include <array>

namespace QLDraw
{
    /** Evaluates a drawn curve. Holds a sanitised copy of the shape and one exponent per segment, so a
        value costs at most one power. Never locks or allocates; each user keeps its own sampler.
        [any thread: no shared state] */
    class ShapeSampler
    {
    public:
        /** Starts with the flat default shape (0.5 everywhere). */
        ShapeSampler() noexcept;

        /** Copies and sanitises the shape and precomputes the segment exponents: 2^(2 x curve), exactly 1
            when |curve| < 0.001. */
        void setShape (const Shape& newShape) noexcept;

        /** The curve's value 0..1 at span position x (0..1, clamped by the caller). Past the last point it
            is the last point's y. */
        float valueAt (double x) const noexcept;

        /** 1 / length: converts a position in steps to a span position. */
        double getInverseLength() const noexcept { return inverseLength; }

        /** The sanitised copy being evaluated. */
        const Shape& getShape() const noexcept { return shape; }

    private:
        Shape shape;
        std::array<float, Shape::maxPoints> exponent;
        double inverseLength = 1.0 / 16.0;
    };
} // namespace QLDraw
