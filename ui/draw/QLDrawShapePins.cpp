/*
 * Keeps a list of pinned ids in step with an XML file shared between processes. A change goes from
 * toggle() to writeChange(), which takes the lock, reads the file again, edits that fresh list and
 * writes it out; only then does the list in memory take over the result. Reading has to happen
 * inside the lock, or a pin written by another instance in between would be lost.
 */
#include "ui/draw/QLDrawShapePins.h"

#include "core/QLAppFolders.h"
#include "core/QLXmlGuard.h"
#include "presets/QLPresetFile.h"

namespace
{
    /** True when the text, read as a leading decimal integer, is exactly 1; no overflow can make a long
        number pass. */
    bool isVersionOne (const juce::String& text)
    {
        // Works on the text instead of converting it: "+01.5" is cut to "01", then to "1", and
        // passes, while "10" and "-1" fail.
        auto digits = text.trimStart();

        if (digits.startsWithChar ('-'))
            return false;

        if (digits.startsWithChar ('+'))
            digits = digits.substring (1);

        digits = digits.initialSectionContainingOnly ("0123456789");

        while (digits.startsWithChar ('0'))
            digits = digits.substring (1);

        return digits == "1";
    }
} // namespace

juce::File QLDrawShapePins::getDefaultFile()
{
    return QLAppFolders::get().supportFolder.getChildFile (fileName);
}

bool QLDrawShapePins::loadPins (const juce::File& file, juce::StringArray& out)
{
    // Cleared before any check, so a refused file leaves an empty list and not the caller's old
    // entries.
    out.clear();

    // An absent file counts as an empty list, which lets the first pin create it.
    if (file == juce::File() || ! file.exists())
        return true;

    // The file is the user's to edit: it goes through the guarded parser (UTF-8, size, no DOCTYPE).
    const auto root = QLXmlGuard::parseFile (file);

    if (root == nullptr || ! QLPresetFile::hasTag (*root, rootTag))
        return false;

    if (! root->hasAttribute ("version") || ! isVersionOne (root->getStringAttribute ("version")))
        return false;

    for (const auto* child : root->getChildIterator())
    {
        if (! QLPresetFile::hasTag (*child, shapeTag))
            continue;

        const auto id = child->getStringAttribute ("id");

        if (id.isNotEmpty() && ! out.contains (id))
            out.add (id);
    }

    return true;
}

std::unique_ptr<juce::XmlElement> QLDrawShapePins::createDocument (const juce::StringArray& ids)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", "1");

    for (const auto& id : ids)
        root->createNewChildElement (shapeTag)->setAttribute ("id", id);

    return root;
}

juce::String QLDrawShapePins::getLockName (const juce::File& file)
{
    return lockNamePrefix + juce::String (file.getFullPathName().hashCode64());
}

void QLDrawShapePins::showFailureAlert (juce::Component* associatedComponent)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, alertTitle, alertMessage, "OK",
                                            associatedComponent);
}

QLDrawShapePins::QLDrawShapePins (const juce::File& pinsFile, Alert failureAlert, Writer documentWriter)
    : file (pinsFile)
    , alert (failureAlert ? std::move (failureAlert) : Alert ([] { showFailureAlert (nullptr); }))
    , writer (documentWriter ? std::move (documentWriter) : Writer (&QLPresetFile::writeDocument))
{
    loadPins (file, pinnedIds);
}

bool QLDrawShapePins::isPinned (const juce::String& id) const
{
    return pinnedIds.contains (id);
}

bool QLDrawShapePins::toggle (const juce::String& id)
{
    if (id.isEmpty())
    {
        alert();
        return false;
    }

    // The direction comes from the list in memory, not from the file. If another instance has
    // already pinned the id, pinning it here still succeeds and adds no second entry.
    const bool pin = ! isPinned (id);

    if (file == juce::File())
    {
        if (pin)
            pinnedIds.add (id);
        else
            pinnedIds.removeString (id);

        return true;
    }

    juce::StringArray result;

    if (! writeChange (id, pin, result))
    {
        alert();
        return false;
    }

    // Replaced only after the write succeeded, so a failed change leaves the shown pins as they
    // were.
    pinnedIds = std::move (result);
    return true;
}

bool QLDrawShapePins::writeChange (const juce::String& id, bool pin, juce::StringArray& result) const
{
    juce::InterProcessLock lock (getLockName (file));

    if (! lock.enter (lockTimeoutMs))
        return false;

    // Set up only once the lock is held; from here every return releases it, after the write has
    // finished.
    const juce::ScopeGuard leave { [&lock] { lock.exit(); } };

    // A refused file ends the change here, before the writer could replace its content.
    if (! loadPins (file, result))
        return false;

    if (pin)
        result.addIfNotAlreadyThere (id);
    else
        result.removeString (id);

    const auto parent = file.getParentDirectory();

    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;

    return writer (file, *createDocument (result));
}
