/*
 * Turns the preset files compiled into the program, or a list given directly, into documents that
 * can be looked up by index or exact name.
 */
#include "presets/QLFactoryPresets.h"

#include "resources/QLBinaryDataFactoryPresets.h"

QLFactoryPresets::QLFactoryPresets (std::vector<Document> docs)
    : documents (std::move (docs))
{
}

const QLFactoryPresets& QLFactoryPresets::getEmbedded()
{
    // Built once, on the first call; C++ makes other threads that arrive meanwhile wait for it.
    static const QLFactoryPresets embedded = []
    {
        std::vector<Document> docs;

        for (int i = 0; i < QLBinaryDataFactoryPresets::namedResourceListSize; ++i)
        {
            Document doc;
            // Only the last extension is cut, so "a.b.vtrc" becomes "a.b".
            doc.name = juce::String::fromUTF8 (QLBinaryDataFactoryPresets::originalFilenames[i])
                           .upToLastOccurrenceOf (".", false, false);
            doc.data = QLBinaryDataFactoryPresets::getNamedResource (QLBinaryDataFactoryPresets::namedResourceList[i],
                                                                     doc.size);
            docs.push_back (doc);
        }

        return QLFactoryPresets (std::move (docs));
    }();

    return embedded;
}

juce::String QLFactoryPresets::getName (int index) const
{
    if (const auto* doc = getDocument (index))
        return doc->name;

    return {};
}

const QLFactoryPresets::Document* QLFactoryPresets::getDocument (int index) const noexcept
{
    // One test rejects negative and too large indices, so the -1 from indexOf() can be passed in
    // directly.
    return juce::isPositiveAndBelow (index, (int) documents.size()) ? &documents[(size_t) index] : nullptr;
}

int QLFactoryPresets::indexOf (const juce::String& name) const
{
    for (size_t i = 0; i < documents.size(); ++i)
        if (documents[i].name == name)
            return (int) i;

    return -1;
}
