#pragma once

#include "ui/draw/QLDrawShape.h"

namespace QLDraw
{
    /** The built-in shape "pluck_4" ("Pluck x4"): four equally spaced curved decays with gaps between them,
        12 points, length 16: entry 55 of factoryShapes(). The curve both draw channels start with. [any thread] */
    Shape makePluck4Shape() noexcept;
} // namespace QLDraw
