#pragma once

#include "ui/draw/QLDrawShapePreset.h"

#include <array>
#include <cstddef>

namespace QLDraw
{
    /** Number of built-in shapes: 20 families of 5. */
    static constexpr int numFactoryShapes = 100;

    /** Index of "pluck_4", the curve both draw channels start with. */
    static constexpr int pluck4ShapeIndex = 55;

    /** The built-in shape table, addressed by index 0..99. Built on first use by a thread-safe one-time
        initialisation (no allocation); it never changes afterwards. [any thread] */
    const std::array<ShapePreset, numFactoryShapes>& factoryShapes() noexcept;
} // namespace QLDraw
