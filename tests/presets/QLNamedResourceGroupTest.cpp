/*
 * Checks how embedded files are named, looked up and generated as source. The naming rule, the
 * lookup tables and the CMake script must agree, because code finds a resource by the name derived
 * from its file name. The first tests use fixed examples and a small hand-made group, the next
 * walks the tables built into the program, and the last runs the script on temporary files and
 * searches the generated text.
 */
#include "resources/QLNamedResourceGroup.h"
#include "resources/QLBinaryDataFactoryPresets.h"

#include "QLTestSupport.h"

#include <cstring>

namespace
{
    // Climbs from this source file through presets and tests to the root, which is three parent
    // steps. Moving the file to another depth would break this.
    juce::File repositoryRoot()
    {
        // __FILE__ is relative to the build folder when the compiler cache rewrites paths.
        const juce::String thisFile (__FILE__);
        // A relative path is resolved against the folder above the one that holds the executable.
        // If that guess misses, the script is not found and its test is skipped.
        const auto file = juce::File::isAbsolutePath (thisFile)
                              ? juce::File (thisFile)
                              : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                    .getParentDirectory()
                                    .getParentDirectory()
                                    .getChildFile (thisFile);
        return file.getParentDirectory().getParentDirectory().getParentDirectory();
    }

    /** Runs the embedding script over the files; returns its exit code and the generated source. */
    std::pair<int, juce::String> runEmbedScript (const juce::Array<juce::File>& files, const juce::File& work)
    {
        // The file list goes to the script through a text file, one path per line, so blanks in
        // names need no quoting.
        const auto list = work.getChildFile ("list.txt");
        const auto output = work.getChildFile ("out.cpp");
        juce::StringArray lines;
        for (const auto& f : files)
            lines.add (f.getFullPathName());
        list.replaceWithText (lines.joinIntoString ("\n") + "\n");
        // Without this, a failed run would return the source left by the run before.
        output.deleteFile();

        juce::ChildProcess cmake;
        // CMake needs the definitions before -P, otherwise the script would not see them.
        juce::StringArray args { "cmake",
                                 "-DLIST_FILE=" + list.getFullPathName(),
                                 "-DOUTPUT=" + output.getFullPathName(),
                                 "-DNAMESPACE=TestGroup",
                                 "-DHEADER=test.h",
                                 "-P",
                                 repositoryRoot().getChildFile ("resources/QLEmbedResources.cmake").getFullPathName() };

        if (! cmake.start (args))
            return { -1, {} };

        // The output is drained before waiting, because a child that fills its pipe would block
        // and never finish.
        cmake.readAllProcessOutput();
        cmake.waitForProcessToFinish (60000);
        return { (int) cmake.getExitCode(), output.loadFileAsString() };
    }
} // namespace

TEST (NamedResources, ResourceNamesFollowTheRule)
{
    // Blanks and dots become underscores, hyphens and brackets disappear, and a leading digit gets
    // an underscore in front. In the first case the blanks on both sides of the dropped hyphen
    // leave two underscores.
    const std::pair<const char*, const char*> cases[] = {
        { "Distortion 1 - Off.svg", "Distortion_1__Off_svg" },
        { "save default.svg", "save_default_svg" },
        { "001 Vuvoze Vadirare.vtrc", "_001_Vuvoze_Vadirare_vtrc" },
        { "VT2-Density_9ccdff.svg", "VT2Density_9ccdff_svg" },
        { "LoFi.svg", "LoFi_svg" },
        { "(Draft).png", "Draft_png" },
        { "a.b.vtrc", "a_b_vtrc" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QLNamedResourceGroup::makeResourceName (c.first), c.second) << c.first;
}

TEST (NamedResources, LookupComparesWholeNames)
{
    // "Aa" and "BB" have the same 31-based hash.
    const char* names[] = { "Aa", "warning_svg" };
    const char* files[] = { "Aa", "warning.svg" };
    const char* data[] = { "first", "second" };
    const int sizes[] = { 5, 6 };
    const QLNamedResourceGroup group { 2, names, files, data, sizes };

    int size = -1;
    // Compares pointers, so the lookup has to return the table's own data and not a copy.
    EXPECT_EQ (group.getNamedResource ("Aa", size), data[0]);
    EXPECT_EQ (size, 5);
    EXPECT_EQ (group.getNamedResource ("warning_svg", size), data[1]);
    EXPECT_EQ (size, 6);
    EXPECT_STREQ (group.getNamedResourceOriginalFilename ("warning_svg"), "warning.svg");

    // BB hashes like Aa, since 65 * 31 + 97 and 66 * 31 + 66 are both 2112. A lookup trusting the
    // hash would return the wrong data; the other entries try a partial name, other case, empty
    // and null.
    for (const char* unknown : { "BB", "warning", "Warning_svg", "", static_cast<const char*> (nullptr) })
    {
        // Reset each time, so the 0 expected below must have been written by the failed lookup.
        size = -1;
        EXPECT_EQ (group.getNamedResource (unknown, size), nullptr) << (unknown != nullptr ? unknown : "null");
        EXPECT_EQ (size, 0);
        EXPECT_EQ (group.getNamedResourceOriginalFilename (unknown), nullptr);
    }
}

TEST (NamedResources, EmbeddedFactoryGroupIsConsistent)
{
    const auto& group = QLBinaryDataFactoryPresets::getGroup();
    EXPECT_EQ (group.size, QLBinaryDataFactoryPresets::namedResourceListSize);
    EXPECT_EQ (QLBinaryDataFactoryPresets::namedResourceList[group.size], nullptr) << "tables end with a null entry";

    for (int i = 0; i < group.size; ++i)
    {
        const auto* name = QLBinaryDataFactoryPresets::namedResourceList[i];
        // Recomputes the name from the original file name, which ties the generated tables to the
        // rule in the C++ code.
        EXPECT_EQ (QLNamedResourceGroup::makeResourceName (QLBinaryDataFactoryPresets::originalFilenames[i]), name);

        int size = 0;
        EXPECT_EQ (QLBinaryDataFactoryPresets::getNamedResource (name, size),
                   QLBinaryDataFactoryPresets::resourceData[i]);
        EXPECT_EQ (size, QLBinaryDataFactoryPresets::resourceSizes[i]);
    }

    int size = -1;
    // The same name without its leading underscore is unknown: the lookup does not apply the
    // naming rule itself.
    EXPECT_EQ (QLBinaryDataFactoryPresets::getNamedResource ("001_Vuvoze_Vadirare_vtrc", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (NamedResources, EmbedScriptWritesTheFilesUnderTheirNames)
{
    if (! repositoryRoot().getChildFile ("resources/QLEmbedResources.cmake").existsAsFile())
        GTEST_SKIP() << "the embedding script is not reachable from this build";

    const auto work = qltest::makeTempFolder ("embed");
    const auto a = work.getChildFile ("001 Vuvoze Vadirare.vtrc");
    const auto b = work.getChildFile ("Distortion 1 - Off.svg");
    const auto empty = work.getChildFile ("empty.vtrc");
    a.replaceWithText ("<a/>");
    // These bytes are not valid text, so the script has to treat files as binary.
    const unsigned char binary[] = { 0xc3, 0xa9, 0x01, 0xff };
    b.replaceWithData (binary, sizeof (binary));
    empty.create();

    const auto [code, source] = runEmbedScript ({ a, b, empty }, work);
    if (code == -1)
        GTEST_SKIP() << "cmake could not be started";

    ASSERT_EQ (code, 0);
    EXPECT_TRUE (source.contains ("namedResourceListSize = 3;"));
    EXPECT_TRUE (source.contains (
        "\"_001_Vuvoze_Vadirare_vtrc\",\n        \"Distortion_1__Off_svg\",\n        \"empty_vtrc\","));
    EXPECT_TRUE (source.contains ("\"001 Vuvoze Vadirare.vtrc\","));
    // A zero follows the four bytes of the file but is not counted in the size, so the data can
    // also be read as a C string.
    EXPECT_TRUE (source.contains ("0x3c,0x61,0x2f,0x3e,0 }")) << "the bytes of <a/>";
    EXPECT_TRUE (source.contains ("        4,\n        4,\n        0,\n")) << "the sizes";

    // With no files the list is a single line break, which must not be taken for an entry.
    const auto [emptyCode, emptySource] = runEmbedScript ({}, work);
    EXPECT_EQ (emptyCode, 0);
    EXPECT_TRUE (emptySource.contains ("namedResourceListSize = 0;"));

    // The underscore and the blank both end up as an underscore, so this name collides with that
    // of the first file.
    const auto clash = work.getChildFile ("001_Vuvoze Vadirare.vtrc");
    clash.replaceWithText ("<b/>");
    const auto [clashCode, clashSource] = runEmbedScript ({ a, clash }, work);
    EXPECT_NE (clashCode, 0) << "two files with the same resource name stop the build";
    juce::ignoreUnused (clashSource);
}
