/*
 * Reads, writes and compares preset files, and matches XML tags without regard to letter case.
 * Documents, raw bytes and file copies all pass a small writer function to writeThroughTemporary,
 * which alone decides whether the target gets replaced. Reading is left to QLXmlGuard. The only
 * state kept between calls serves the temporary names, and it is atomic or per thread, so several
 * threads may write at once.
 */
#include "presets/QLPresetFile.h"

#include "core/QLConstants.h"
#include "core/QLXmlGuard.h"

#include <atomic>

juce::XmlElement::TextFormat QLPresetFile::getTextFormat()
{
    return {};
}

juce::MemoryBlock QLPresetFile::toBytes (const juce::XmlElement& root)
{
    juce::MemoryOutputStream out;
    root.writeTo (out, getTextFormat());
    return out.getMemoryBlock();
}

juce::File QLPresetFile::makeTemporaryFileFor (const juce::File& target)
{
    // The counter separates names made by threads of this process; time and random number separate
    // those of other processes. The first call for Bass.vtrc gives
    // .Bass.vtrc.<time>-1-<random>.tmp.
    static std::atomic<juce::uint32> counter { 0 };
    thread_local juce::Random random;

    for (;;)
    {
        const auto name = "." + target.getFileName() + "."
                          + juce::String::toHexString ((juce::int64) juce::Time::currentTimeMillis()) + "-"
                          + juce::String::toHexString ((int) ++counter) + "-"
                          + juce::String::toHexString (random.nextInt()) + ".tmp";
        // A sibling lies in the target's own folder, so the final rename does not have to cross to
        // another volume.
        const auto file = target.getSiblingFile (name);

        if (! file.exists())
            return file;
    }
}

bool QLPresetFile::writeThroughTemporary (const juce::File& target,
                                          const std::function<bool (juce::OutputStream&)>& write)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // Deletes its file when it goes out of scope, so each early return below leaves no partial
    // file behind.
    juce::TemporaryFile temporary (target, makeTemporaryFileFor (target));
    juce::int64 written = 0;

    {
        // The inner block closes the stream before the size check and the rename, since an open
        // file cannot be replaced on every system.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        if (! write (out))
            return false;

        // The stream buffers its data, so a write error may show up only once the buffer is
        // flushed; the status is therefore read afterwards.
        out.flush();

        if (out.getStatus().failed())
            return false;

        // The position counts the bytes the stream accepted: if it says 5000 but the file on disk
        // holds 4096, the target is kept.
        written = out.getPosition();
    }

    // The stream reports no error for a short write (a full disk, a file-size limit): compare sizes.
    if (temporary.getFile().getSize() != written)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool QLPresetFile::writeDocument (const juce::File& target, const juce::XmlElement& root)
{
    return writeThroughTemporary (target,
                                  [&root] (juce::OutputStream& out)
                                  {
                                      root.writeTo (out, getTextFormat());
                                      // writeTo returns no result, so a failure is found by the
                                      // status and size checks of the caller.
                                      return true;
                                  });
}

bool QLPresetFile::writeBytes (const juce::File& target, const void* data, size_t numBytes)
{
    // Zero bytes skip the write, so data may then be null and the target becomes an empty file.
    return writeThroughTemporary (target, [data, numBytes] (juce::OutputStream& out)
                                  { return numBytes == 0 || out.write (data, numBytes); });
}

bool QLPresetFile::hasBytes (const juce::File& file, const void* data, size_t numBytes)
{
    if (! file.existsAsFile() || file.getSize() != (juce::int64) numBytes)
        return false;

    juce::MemoryBlock existing;

    // The size is compared again because the file may have changed since the first check, and
    // memcmp must not read past the loaded block.
    return file.loadFileAsData (existing) && existing.getSize() == numBytes
           && (numBytes == 0 || std::memcmp (existing.getData(), data, numBytes) == 0);
}

bool QLPresetFile::writeBytesIfChanged (const juce::File& target, const void* data, size_t numBytes)
{
    return hasBytes (target, data, numBytes) || writeBytes (target, data, numBytes);
}

bool QLPresetFile::copyFile (const juce::File& source, const juce::File& target)
{
    // A file need not be copied onto itself, but a missing one still counts as a failure.
    if (source == target)
        return source.existsAsFile();

    juce::FileInputStream in (source);

    if (! in.openedOk() || source.isDirectory())
        return false;

    return writeThroughTemporary (target,
                                  [&in] (juce::OutputStream& out)
                                  {
                                      // The length is taken before copying to the end (-1), so a
                                      // read that stops early gives a smaller count and the target
                                      // stays as it was.
                                      const auto length = in.getTotalLength();
                                      return out.writeFromInputStream (in, -1) == length && in.getStatus().wasOk();
                                  });
}

std::unique_ptr<juce::XmlElement> QLPresetFile::readRoot (const juce::File& file)
{
    return QLXmlGuard::parseFile (file, true);
}

std::unique_ptr<juce::XmlElement> QLPresetFile::readDocument (const juce::File& file)
{
    return QLXmlGuard::parseFile (file, false);
}

juce::String QLPresetFile::presetNameOf (const juce::File& file)
{
    // Only the last ending is dropped, in any letter case: Lead.v2.VTRC gives Lead.v2.
    const auto fileName = file.getFileName();
    const auto suffix = "." + presetFileExtension;

    return fileName.endsWithIgnoreCase (suffix) ? fileName.dropLastCharacters (suffix.length())
                                                : file.getFileNameWithoutExtension();
}

bool QLPresetFile::hasTag (const juce::XmlElement& element, juce::StringRef tag) noexcept
{
    return element.getTagName().equalsIgnoreCase (tag);
}

bool QLPresetFile::isPresetRoot (const juce::XmlElement& element) noexcept
{
    return hasTag (element, presetRootTag);
}

juce::XmlElement* QLPresetFile::findChild (const juce::XmlElement& parent, juce::StringRef tag) noexcept
{
    for (auto* child : parent.getChildIterator())
        if (hasTag (*child, tag))
            return child;

    return nullptr;
}

void QLPresetFile::removeChildren (juce::XmlElement& parent, juce::StringRef tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr;)
    {
        // Fetched first, because removing the child also deletes it and its link to the next one.
        auto* next = child->getNextElement();

        if (hasTag (*child, tag))
            parent.removeChildElement (child, true);

        child = next;
    }
}

bool QLPresetFile::isTemporaryFileName (const juce::String& fileName)
{
    if (fileName.startsWithChar ('.') && fileName.endsWithIgnoreCase (".tmp"))
        return true;

    // For Bass_temp1a2b.vtrc the marker is at 4 and the text after its five characters, 1a2b, is
    // all hex, so it matches. My_template.vtrc fails on the l, and Bass_temp.vtrc has nothing
    // after the marker.
    const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
    const auto marker = stem.lastIndexOf ("_temp");

    return marker >= 0 && marker + 5 < stem.length()
           && stem.substring (marker + 5).containsOnly ("0123456789abcdefABCDEF");
}
