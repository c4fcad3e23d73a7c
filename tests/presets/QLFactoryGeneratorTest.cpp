/*
 * Checks the committed factory presets against the code that generates them. One test writes the
 * whole set into a temporary folder and compares file names and bytes with the committed folder.
 * The other builds sampled documents twice and compares their text, which would expose output that
 * changes from call to call.
 */
#include "QLFactoryPresetWriter.h"

#include "QLTestSupport.h"

namespace
{
    using FactoryGeneratorTest = qltest::MessageThreadTest;

    juce::Array<juce::File> presetFilesIn (const juce::File& folder)
    {
        // Sorted because the search order depends on the file system, while the caller pairs two
        // such lists by index.
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.vtrc");
        files.sort();
        return files;
    }
} // namespace

TEST_F (FactoryGeneratorTest, CommittedPresetsAreTheGeneratorsOutputByteForByte)
{
    const juce::File committed (VELTRACE_PRESETS_FOLDER);
    const auto generated = qltest::makeTempFolder ("generated-presets");
    ASSERT_TRUE (QLFactoryPresetWriter::writeAll (generated));

    const auto expected = presetFilesIn (committed);
    const auto written = presetFilesIn (generated);
    // The loop below uses one index for both lists, so unequal sizes must stop the test here.
    ASSERT_EQ (written.size(), QLFactoryPresetWriter::getNumPresets());
    ASSERT_EQ (expected.size(), written.size()) << "run veltrace_factory_presets after changing its table";

    for (int i = 0; i < written.size(); ++i)
    {
        SCOPED_TRACE (written[i].getFileName());
        EXPECT_EQ (expected[i].getFileName(), written[i].getFileName());

        juce::MemoryBlock a, b;
        ASSERT_TRUE (expected[i].loadFileAsData (a));
        ASSERT_TRUE (written[i].loadFileAsData (b));
        EXPECT_TRUE (a == b) << "run veltrace_factory_presets after changing its table";
    }
}

TEST_F (FactoryGeneratorTest, TwoRunsWriteTheSameBytes)
{
    // Samples indices 0, 16, 32 and so on.
    for (int i = 0; i < QLFactoryPresetWriter::getNumPresets(); i += 16)
    {
        SCOPED_TRACE (QLFactoryPresetWriter::getName (i));
        const auto first = QLFactoryPresetWriter::buildDocument (i);
        const auto second = QLFactoryPresetWriter::buildDocument (i);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (first->toString(), second->toString());
    }
}
