#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** File and element helpers shared by the preset library: guarded reading, and writing that never
    loses the previous file (the data goes to a temporary file beside the target, which then replaces
    the target in one rename; a failed write leaves the target as it was). Temporary files are hidden
    and end in ".tmp", so no scan for "*.vtrc" ever sees them. [any thread] */
class QLPresetFile
{
public:
    /** The text format of every preset document: the framework's default (an XML declaration naming
        UTF-8, line-wrap length 60, "\r\n" line ends). */
    static juce::XmlElement::TextFormat getTextFormat();

    /** The document as the bytes written to a file. */
    static juce::MemoryBlock toBytes (const juce::XmlElement& root);

    /** Writes a document in the preset text format; false (target untouched) when the target is a
        folder or anything fails. */
    static bool writeDocument (const juce::File& target, const juce::XmlElement& root);

    /** Writes bytes as the whole content of the target, as writeDocument does. */
    static bool writeBytes (const juce::File& target, const void* data, size_t numBytes);

    /** True when the file holds exactly these bytes: its size first, then its content. [any thread] */
    static bool hasBytes (const juce::File& file, const void* data, size_t numBytes);

    /** As writeBytes, but leaves a target that already holds exactly these bytes alone. */
    static bool writeBytesIfChanged (const juce::File& target, const void* data, size_t numBytes);

    /** Copies a file over the target as writeBytes does; true when source and target are the same file. */
    static bool copyFile (const juce::File& source, const juce::File& target);

    /** The root element and its attributes only; null for a missing or unreadable file. */
    static std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file);

    /** The whole document; null for a missing or unreadable file. */
    static std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file);

    /** The preset name of a preset file: its file name without the ".vtrc" ending (empty for a file
        named ".vtrc"). */
    static juce::String presetNameOf (const juce::File& file);

    /** True when the element's tag is the given tag in any letter case. */
    static bool hasTag (const juce::XmlElement& element, juce::StringRef tag) noexcept;

    /** True when the element is a preset root ("ZUrevuvediRed" in any letter case). */
    static bool isPresetRoot (const juce::XmlElement& element) noexcept;

    /** The first child with the given tag in any letter case, or null. */
    static juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag) noexcept;

    /** Removes and deletes every child with the given tag in any letter case. */
    static void removeChildren (juce::XmlElement& parent, juce::StringRef tag);

    /** True for names of temporary files that writers place beside their target: ours, and the
        framework's "<name>_temp<hex>.<ext>". */
    static bool isTemporaryFileName (const juce::String& fileName);

private:
    static juce::File makeTemporaryFileFor (const juce::File& target);
    static bool writeThroughTemporary (const juce::File& target,
                                       const std::function<bool (juce::OutputStream&)>& write);
};
