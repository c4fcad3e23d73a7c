#pragma once

/** The font files embedded in the program, under the names the editor takes them by (generated at
    build time from the stand-in typefaces that scripts/setup installs). No tables and no lookup:
    each font is reached by its name. Read-only: [any thread]. */
namespace QLBinaryDataFonts
{
    /** Light weight (OpenType). */
    extern const char* const NexaBook_otf;
    extern const int NexaBook_otfSize;

    /** Black weight (OpenType). */
    extern const char* const NexaHeavy_otf;
    extern const int NexaHeavy_otfSize;

    /** Extra-bold weight (OpenType): the extra-bold font of the editor. */
    extern const char* const NexaXBold_otf;
    extern const int NexaXBold_otfSize;

    /** Regular weight (OpenType): the regular font of the editor. */
    extern const char* const NexaRegular_otf;
    extern const int NexaRegular_otfSize;

    /** Bold geometric face: the Avant Garde font of the editor (OpenType data, kept under its "_ttf" name). */
    extern const char* const ITC_Avant_Garde_Gothic_LT_Bold_ttf;
    extern const int ITC_Avant_Garde_Gothic_LT_Bold_ttfSize;
} // namespace QLBinaryDataFonts
