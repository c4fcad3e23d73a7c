#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The pinned built-in draw shapes of one shape browser, kept in a file that every instance of the
    program on the machine shares ("DrawShapePins.xml" in the support folder). The list is read once at
    construction; each change then re-reads the file, applies the one change and rewrites it inside an
    inter-process lock named after the file's path, so instances pinning at the same time keep each
    other's pins. A file that cannot be used is never overwritten: every change then fails with the
    alert. With the empty file the list lives in memory only. [message thread] */
class QLDrawShapePins
{
public:
    /** Tells the user that a change failed; called once per failed change. [message thread] */
    using Alert = std::function<void()>;

    /** Writes the document to the target, replacing it whole or leaving it as it was; true on success.
        The default is QLPresetFile::writeDocument. [message thread] */
    using Writer = std::function<bool (const juce::File& target, const juce::XmlElement& root)>;

    static constexpr const char* fileName = "DrawShapePins.xml";
    static constexpr const char* rootTag = "VeltraceDrawShapePins";
    static constexpr const char* shapeTag = "Shape";
    static constexpr const char* lockNamePrefix = "VeltraceDrawShapePins-";
    /** Longest wait for another instance's change, in milliseconds. */
    static constexpr int lockTimeoutMs = 250;

    static constexpr const char* alertTitle = "Shape pins";
    static constexpr const char* alertMessage = "The pinned shapes could not be saved.";

    /** "DrawShapePins.xml" in the support folder. [any thread] */
    static juce::File getDefaultFile();

    /** Clears out, then fills it with the file's ids in file order, each once; empty ids are dropped.
        True when the file is the empty file, absent, or read correctly; false when it exists but is
        refused by the guarded parser, has another root tag (letter case aside) or a "version" other
        than 1. [any thread] */
    static bool loadPins (const juce::File& file, juce::StringArray& out);

    /** The document for a list: root with "version" "1", one "Shape" child with "id" per entry, in list
        order. [any thread] */
    static std::unique_ptr<juce::XmlElement> createDocument (const juce::StringArray& ids);

    /** The inter-process lock's name for a file: the prefix and the signed 64-bit hash of the full path
        (juce::String::hashCode64) in decimal. [any thread] */
    static juce::String getLockName (const juce::File& file);

    /** The failure alert: a warning box titled alertTitle with alertMessage and an "OK" button, shown
        asynchronously over the component (none: over the desktop). [message thread] */
    static void showFailureAlert (juce::Component* associatedComponent);

    /** Reads the file's pins (an unusable file leaves nothing pinned). An empty alert shows
        showFailureAlert without a component; an empty writer writes with QLPresetFile::writeDocument. */
    explicit QLDrawShapePins (const juce::File& file, Alert alert = {}, Writer writer = {});

    /** The pins file; the empty file when the list lives in memory only. */
    const juce::File& getFile() const noexcept { return file; }

    /** The pinned ids in file order, as read at construction or after this object's last change. */
    const juce::StringArray& getPinnedIds() const noexcept { return pinnedIds; }

    /** True when the id is pinned (exact comparison). */
    bool isPinned (const juce::String& id) const;

    /** Pins the id when it is not pinned, unpins every occurrence when it is. On success the list takes
        the file's new content, pins that other instances made meanwhile included, and true is returned.
        On failure (an empty id, the lock not entered within lockTimeoutMs, an unusable file, a parent
        folder that cannot be created, a failed write) the alert is shown, the list and the file stay as
        they were and false is returned. */
    bool toggle (const juce::String& id);

private:
    bool writeChange (const juce::String& id, bool pin, juce::StringArray& result) const;

    const juce::File file;
    const Alert alert;
    const Writer writer;
    juce::StringArray pinnedIds;

    JUCE_DECLARE_NON_COPYABLE (QLDrawShapePins)
};
