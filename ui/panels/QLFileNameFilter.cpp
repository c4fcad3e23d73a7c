#include "ui/panels/QLFileNameFilter.h"

#include <locale.h>
#include <wctype.h>

namespace
{
    // One UTF-8 classification locale for the process, created once and never installed: setlocale
    // would change the whole process, and the framework's test follows whatever locale is current.
    locale_t getClassificationLocale() noexcept
    {
        static const locale_t locale = []
        {
            auto l = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);

            if (l == (locale_t) nullptr)
                l = newlocale (LC_CTYPE_MASK, "en_US.UTF-8", (locale_t) nullptr);

            return l;
        }();

        return locale;
    }
} // namespace

bool QLFileNameFilter::isLetterOrDigit (juce::juce_wchar c) noexcept
{
    if (const auto locale = getClassificationLocale(); locale != (locale_t) nullptr)
        return iswalnum_l ((wint_t) c, locale) != 0;

    // Without a UTF-8 locale: ASCII by rule, everything beyond it by the framework's test.
    return c < 128 ? (juce::CharacterFunctions::isLetterOrDigit ((char) c))
                   : juce::CharacterFunctions::isLetterOrDigit (c);
}

juce::String QLFileNameFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String result;
    result.preallocateBytes (newInput.getNumBytesAsUTF8());

    for (auto p = newInput.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (isLetterOrDigit (c) || allowedCharacters.containsChar (c))
            result << juce::String::charToString (c);
    }

    return result;
}
