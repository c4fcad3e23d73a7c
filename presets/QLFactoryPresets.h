#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The built-in factory preset documents, by index: the group embedded in the program, or a set of
    documents given directly. Each document is a preset file's bytes with its preset name (the file
    name without extension). The bytes are not copied and must outlive the object. Read-only after
    construction: [any thread]. */
class QLFactoryPresets
{
public:
    /** One built-in document. */
    struct Document
    {
        juce::String name;
        const char* data = nullptr;
        int size = 0;
    };

    /** Name of the preset loaded at start-up. */
    static constexpr const char* startupPresetName = "001 Vuvoze Vadirare";

    explicit QLFactoryPresets (std::vector<Document> documents);

    /** The presets embedded in the program (QLBinaryDataFactoryPresets), in resource order. */
    static const QLFactoryPresets& getEmbedded();

    /** Number of documents. */
    int size() const noexcept { return (int) documents.size(); }

    /** The preset name of an index; empty out of range. */
    juce::String getName (int index) const;

    /** The document of an index, or null out of range. */
    const Document* getDocument (int index) const noexcept;

    /** Index of the document with exactly this name, or -1. */
    int indexOf (const juce::String& name) const;

private:
    std::vector<Document> documents;
};
