#pragma once

#include "ui/draw/QLDrawShape.h"

namespace QLDraw
{
    /** One built-in shape of the factory table: a stable key, its display texts and the curve. The texts
        are static strings owned by the table. [any thread: read-only] */
    struct ShapePreset
    {
        /** Stable key, lower case with underscores ("sidechain_pump"); what the pins file stores. */
        const char* id = "";
        /** Display name ("Sidechain Pump"). */
        const char* name = "";
        /** One-line description shown in the tile's tooltip after the family name. */
        const char* description = "";
        /** The curve: length 16, first x 0, last x 1; already sanitised. */
        Shape shape;
        /** Family name ("Original 5"); every family is a contiguous run of entries. */
        const char* family = "";
    };
} // namespace QLDraw
