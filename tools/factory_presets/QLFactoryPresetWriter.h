#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Builds the factory presets: every preset is a processor's own preset document, its sound set from the
    factory preset table, without the quick-preset items. The output depends only on the table and the
    program's state writer, so the same build always writes the same bytes. [message thread] */
class QLFactoryPresetWriter
{
public:
    /** Number of factory presets, in resource order. */
    static int getNumPresets() noexcept;

    /** The name of preset i (0-based), which is also its file name without the extension. */
    static juce::String getName (int index);

    /** The whole preset document of preset i. */
    static std::unique_ptr<juce::XmlElement> buildDocument (int index);

    /** Writes every preset into the folder (created when missing) as "<name>.vtrc"; false on any failure. */
    static bool writeAll (const juce::File& folder);
};
