#include "ui/draw/QLDrawPluckShape.h"

#include "ui/draw/QLDrawFactoryShapes.h"

#include <cstddef>

namespace QLDraw
{
    Shape makePluck4Shape() noexcept
    {
        // The points live once, in the built-in table.
        return factoryShapes()[(std::size_t) pluck4ShapeIndex].shape;
    }
} // namespace QLDraw
