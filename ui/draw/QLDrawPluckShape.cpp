#include "ui/draw/QLDrawPluckShape.h"

#include <iterator>

namespace QLDraw
{
    Shape makePluck4Shape() noexcept
    {
        static constexpr Point pluckPoints[] = {
            { 0.0f, 1.0f, -0.55f },  { 0.18f, 0.0f, 0.0f },   { 0.2488f, 0.0f, 0.0f }, { 0.25f, 1.0f, -0.55f },
            { 0.43f, 0.0f, 0.0f },   { 0.4988f, 0.0f, 0.0f }, { 0.5f, 1.0f, -0.55f },  { 0.68f, 0.0f, 0.0f },
            { 0.7488f, 0.0f, 0.0f }, { 0.75f, 1.0f, -0.55f }, { 0.93f, 0.0f, 0.0f },   { 1.0f, 0.0f, 0.0f },
        };

        Shape shape;
        shape.numPoints = int (std::size (pluckPoints));
        shape.length = 16;

        for (int i = 0; i < shape.numPoints; ++i)
            shape.points[(size_t) i] = pluckPoints[i];

        return shape;
    }
} // namespace QLDraw
