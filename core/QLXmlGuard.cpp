#include "core/QLXmlGuard.h"

#include <algorithm>
#include <cstring>

namespace
{
    bool containsDoctype (const unsigned char* text, size_t size) noexcept
    {
        static constexpr char marker[] = "<!doctype";
        static constexpr size_t markerLength = sizeof (marker) - 1;

        if (size < markerLength)
            return false;

        for (size_t i = 0; i + markerLength <= size; ++i)
        {
            if (text[i] != '<')
                continue;

            size_t j = 1;

            while (j < markerLength
                   && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) text[i + j])
                          == (juce::juce_wchar) marker[j])
                ++j;

            if (j == markerLength)
                return true;
        }

        return false;
    }

    bool startsWith (const unsigned char* text, size_t size, size_t at, const char* what) noexcept
    {
        const auto length = std::strlen (what);
        return at + length <= size && std::memcmp (text + at, what, length) == 0;
    }

    size_t find (const unsigned char* text, size_t size, size_t from, const char* what) noexcept
    {
        const auto length = std::strlen (what);

        for (size_t i = from; i + length <= size; ++i)
            if (std::memcmp (text + i, what, length) == 0)
                return i;

        return size;
    }

    /** Deepest element nesting of the text, or more than the limit as soon as it is passed. The
        framework's parser recurses once per level, so a deeply nested document would exhaust the
        stack of the thread that parses it. */
    size_t nestingDepth (const unsigned char* text, size_t size, size_t limit) noexcept
    {
        size_t depth = 0, deepest = 0, i = 0;

        while (i < size)
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            if (startsWith (text, size, i, "<!--"))
            {
                i = find (text, size, i + 4, "-->") + 3;
                continue;
            }

            if (startsWith (text, size, i, "<![CDATA["))
            {
                i = find (text, size, i + 9, "]]>") + 3;
                continue;
            }

            if (i + 1 < size && (text[i + 1] == '?' || text[i + 1] == '!'))
            {
                i = find (text, size, i + 2, ">") + 1;
                continue;
            }

            const bool closing = i + 1 < size && text[i + 1] == '/';
            unsigned char quote = 0;
            size_t j = i + 1;

            for (; j < size; ++j)
            {
                if (quote != 0)
                {
                    if (text[j] == quote)
                        quote = 0;
                }
                else if (text[j] == '"' || text[j] == '\'')
                {
                    quote = text[j];
                }
                else if (text[j] == '>')
                {
                    break;
                }
            }

            if (closing)
            {
                if (depth > 0)
                    --depth;
            }
            else if (j >= size || text[j - 1] != '/')
            {
                deepest = std::max (deepest, ++depth);

                if (deepest > limit)
                    return deepest;
            }

            i = j + 1;
        }

        return deepest;
    }

    /** True when a processing instruction stands anywhere but first. The framework's parser loops
        forever on one inside an element when text follows it, and the program's documents hold none
        but the XML declaration. */
    bool hasInstructionAfterStart (const unsigned char* text, size_t size) noexcept
    {
        size_t start = 0;

        while (start < size && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) text[start]))
            ++start;

        for (auto at = find (text, size, 0, "<?"); at < size; at = find (text, size, at + 2, "<?"))
            if (at != start)
                return true;

        return false;
    }

    /** Removes the text of every element that also holds elements. The framework's single-line writer
        (the host state's) dereferences a null line end when it writes an element with children that
        follows text, and the program's own documents never mix text and elements. */
    void removeMixedText (juce::XmlElement& element)
    {
        bool holdsElements = false;

        for (auto* child : element.getChildIterator())
            holdsElements = holdsElements || ! child->isTextElement();

        for (auto* child = element.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();

            if (! child->isTextElement())
                removeMixedText (*child);
            else if (holdsElements)
                element.removeChildElement (child, true);

            child = next;
        }
    }
} // namespace

bool QLXmlGuard::isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        uint32_t codePoint = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            codePoint = lead & 0x07u;
        }
        else
        {
            return false; // continuation byte without a lead, overlong two-byte lead, or beyond U+10FFFF
        }

        if (numBytes - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + k];

            if ((next & 0xc0u) != 0x80u)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if ((extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000))
            return false; // overlong

        if ((codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
            return false;

        i += extra + 1;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> QLXmlGuard::parse (const void* data, size_t numBytes, bool outerElementOnly)
{
    if (data == nullptr || numBytes == 0 || numBytes > maxDocumentBytes)
        return {};

    auto* text = static_cast<const unsigned char*> (data);
    auto size = numBytes;

    if (size >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf)
    {
        text += 3;
        size -= 3;
    }

    // Zero terminators after the text (as in the framework's binary state blocks) are allowed;
    // a zero byte inside the text is not.
    while (size > 0 && text[size - 1] == 0)
        --size;

    if (size == 0 || std::memchr (text, 0, size) != nullptr)
        return {};

    if (! isValidUtf8 (text, size) || containsDoctype (text, size) || hasInstructionAfterStart (text, size)
        || nestingDepth (text, size, maxNestingDepth) > maxNestingDepth)
        return {};

    juce::XmlDocument document (juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) size));
    auto root = document.getDocumentElement (outerElementOnly);

    if (root != nullptr)
        removeMixedText (*root);

    return root;
}

std::unique_ptr<juce::XmlElement> QLXmlGuard::parseBinary (const void* data, size_t numBytes)
{
    static constexpr juce::uint32 envelopeMagic = 0x21324356;
    static constexpr size_t envelopeHeaderBytes = 8;

    if (data == nullptr || numBytes <= envelopeHeaderBytes || juce::ByteOrder::littleEndianInt (data) != envelopeMagic)
        return {};

    const auto storedLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    auto length = std::min (numBytes - envelopeHeaderBytes, storedLength);
    const auto* text = static_cast<const char*> (data) + envelopeHeaderBytes;

    // The text ends at its first zero byte, as the framework reads it.
    if (const auto* end = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (end - text);

    if (length == 0)
        return {};

    return parse (text, length);
}

std::unique_ptr<juce::XmlElement> QLXmlGuard::parseFile (const juce::File& file, bool outerElementOnly)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maxDocumentBytes)
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxDocumentBytes + 1);

    if (bytes.getSize() > maxDocumentBytes)
        return {};

    return parse (bytes.getData(), bytes.getSize(), outerElementOnly);
}
