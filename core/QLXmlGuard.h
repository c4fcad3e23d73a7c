#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** Parses XML that comes from outside the program (preset files, imported presets, host state)
    without trusting it: the framework's parser expands entities declared in a document type and
    reads past its buffer on malformed UTF-8, so every document is checked before it is parsed.
    [any thread] */
class QLXmlGuard
{
public:
    /** Largest document accepted, in bytes (a full state is about 0.5 MB). */
    static constexpr size_t maxDocumentBytes = 16 * 1024 * 1024;

    /** Deepest element nesting accepted; the parser recurses once per level. */
    static constexpr size_t maxNestingDepth = 256;

    /** Parses a document from its bytes. Null when the bytes exceed maxDocumentBytes, are not valid
        UTF-8 (a leading byte-order mark and trailing zero bytes are allowed), hold a zero byte inside
        the text, a document type declaration or a processing instruction after the start, nest
        elements deeper than maxNestingDepth, or are not well-formed XML. Text beside child elements
        is dropped. With outerElementOnly only the root element and its attributes are read. [any thread] */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, bool outerElementOnly = false);

    /** Parses the framework's binary XML state block (juce::AudioProcessor::copyXmlToBinary: a magic
        number, the text's length, then the UTF-8 text) as parse() does, never with the framework's own
        reader. Null for a block without that envelope and for what parse() refuses. [any thread] */
    static std::unique_ptr<juce::XmlElement> parseBinary (const void* data, size_t numBytes);

    /** Reads a file and parses it as parse() does; null for a missing, unreadable or oversized file.
        [any thread] */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, bool outerElementOnly = false);

    /** True when the bytes are well-formed UTF-8: no stray or missing continuation bytes, no overlong
        forms, no surrogates, nothing above U+10FFFF. [any thread] */
    static bool isValidUtf8 (const void* data, size_t numBytes) noexcept;
};
