#pragma once

#include <juce_core/juce_core.h>

/** Number texts and text comparisons of the host parameters. Every conversion is independent of the process
    locale, which a host may change: numbers are read with the framework's C-locale reader and written with
    classic-locale streams. [any thread] */
struct QLParameterText
{
    /** The number at the start of the text after leading white space: optional sign, digits, fraction and
        exponent; "nan" and "inf" in any case read as not-a-number and infinity; 0 when no number starts it. */
    static double readNumber (const juce::String& text) noexcept;

    /** True when the text holds the letter k in either case anywhere (a kilo suffix). */
    static bool hasKiloSuffix (const juce::String& text) noexcept;

    /** The nearest whole number, exact halves to the even neighbour. */
    static double roundHalfEven (double x) noexcept;

    /** The stream's default form: at most six significant digits, no trailing zeros. */
    static juce::String defaultForm (double x);

    /** The stream's fixed-point form with the given number of decimals. */
    static juce::String fixed (double x, int decimals);

    /** roundHalfEven (x) as a decimal integer; a value that is not finite is written as 0. */
    static juce::String wholeNumber (double x);

    /** Case-insensitive comparison of the trimmed text with a word. */
    static bool equalsTrimmed (const juce::String& text, const char* word);

    /** "ON" (trimmed, any case) gives 1; otherwise a leading number of at least 0.5 gives 1, else 0. */
    static float parseOnRule (const juce::String& text);

    /** The leading number in 0..100 as 0..1; not finite gives 0. */
    static float parsePercent (const juce::String& text) noexcept;

    /** The leading number (start when not finite) clamped to start..end and mapped linearly to 0..1. */
    static float parseRange (const juce::String& text, float start, float end) noexcept;
};
