/*
 * Converts between parameter values and their texts, with the writers sharing a classic-locale
 * stream and the three parsers sharing readNumber, then turning what they read into 0..1.
 */
#include "sequencer/QLParameterText.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
    // A new stream takes the global locale, so the classic one is set before anything is written.
    std::ostringstream classicStream()
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        return stream;
    }
} // namespace

double QLParameterText::readNumber (const juce::String& text) noexcept
{
    // The framework's reader parses in the C locale whatever the process locale is.
    return text.getDoubleValue();
}

bool QLParameterText::hasKiloSuffix (const juce::String& text) noexcept
{
    return text.containsChar ('k') || text.containsChar ('K');
}

double QLParameterText::roundHalfEven (double x) noexcept
{
    if (! std::isfinite (x))
        return x;

    const auto r = std::round (x);

    // Halving moves the tie away: 2.5 gives 1.25, rounded to 1 and doubled to 2, while 3.5 gives
    // 1.75, then 2, then 4.
    if (std::abs (x - std::trunc (x)) == 0.5)
        return 2.0 * std::round (x / 2.0);

    return r;
}

juce::String QLParameterText::defaultForm (double x)
{
    auto stream = classicStream();
    stream << x;
    return juce::String (stream.str());
}

juce::String QLParameterText::fixed (double x, int decimals)
{
    auto stream = classicStream();
    stream << std::fixed << std::setprecision (decimals) << x;
    return juce::String (stream.str());
}

juce::String QLParameterText::wholeNumber (double x)
{
    const auto r = roundHalfEven (x);

    if (! std::isfinite (r))
        return "0";

    // The clamp keeps the value inside the 64-bit range, beyond which the cast is undefined.
    return juce::String ((juce::int64) std::clamp (r, -1.0e15, 1.0e15));
}

bool QLParameterText::equalsTrimmed (const juce::String& text, const char* word)
{
    return text.trim().equalsIgnoreCase (word);
}

float QLParameterText::parseOnRule (const juce::String& text)
{
    if (equalsTrimmed (text, "ON"))
        return 1.0f;

    // Not-a-number fails the comparison and gives 0.
    return readNumber (text) >= 0.5 ? 1.0f : 0.0f;
}

float QLParameterText::parsePercent (const juce::String& text) noexcept
{
    const auto x = (float) readNumber (text);

    // Infinity gives 0 here, not full scale.
    if (! std::isfinite (x) || x < 0.0f)
        return 0.0f;

    return x > 100.0f ? 1.0f : x / 100.0f;
}

float QLParameterText::parseRange (const juce::String& text, float start, float end) noexcept
{
    auto x = (float) readNumber (text);

    if (! std::isfinite (x))
        x = start;

    // Needs start below end, or the division has no meaning. For 20..220 the text "70" gives 50 /
    // 200 = 0.25.
    return (std::clamp (x, start, end) - start) / (end - start);
}
