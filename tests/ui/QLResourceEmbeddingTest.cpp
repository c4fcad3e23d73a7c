// The embedding script's options that the image and font groups use: list order kept, names given
// in the list, arrays under their own names, no tables, and a listed file that is missing.

#include "QLTestSupport.h"

namespace
{
    // Climbs three levels from this source file, through ui and tests, to the folder that holds
    // "resources".
    juce::File repositoryRoot()
    {
        // __FILE__ is relative to the build folder when the compiler cache rewrites paths.
        const juce::String thisFile (__FILE__);
        // A relative path is resolved against the folder one level above the one holding the test
        // executable, so the result depends on where the build puts that executable.
        const auto file = juce::File::isAbsolutePath (thisFile)
                              ? juce::File (thisFile)
                              : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                    .getParentDirectory()
                                    .getParentDirectory()
                                    .getChildFile (thisFile);
        return file.getParentDirectory().getParentDirectory().getParentDirectory();
    }

    struct Result
    {
        // Stays -1 when cmake could not be started, which tells that case apart from a script that
        // ran and failed.
        int code = -1;
        juce::String source;
    };

    // Writes the list file, runs the script in a separate cmake process and returns its exit code
    // with the generated source. The options go in as extra -D arguments.
    Result runEmbedScript (const juce::StringArray& lines, const juce::File& work, const juce::StringArray& options)
    {
        const auto list = work.getChildFile ("list.txt");
        const auto output = work.getChildFile ("out.cpp");
        list.replaceWithText (lines.joinIntoString ("\n") + "\n");
        // Without this, a failed run could hand back the source of an earlier one.
        output.deleteFile();

        juce::StringArray args { "cmake", "-DLIST_FILE=" + list.getFullPathName(),
                                 "-DOUTPUT=" + output.getFullPathName(), "-DNAMESPACE=TestGroup", "-DHEADER=test.h" };
        args.addArray (options);
        // cmake needs its -D definitions before -P, so the script path goes in last, after the
        // options.
        args.addArray ({ "-P", repositoryRoot().getChildFile ("resources/QLEmbedResources.cmake").getFullPathName() });

        juce::ChildProcess cmake;

        if (! cmake.start (args))
            return {};

        // Reading comes before waiting: it drains the pipe until cmake ends, so a long output
        // cannot fill the pipe and block the process.
        cmake.readAllProcessOutput();
        cmake.waitForProcessToFinish (60000);
        return { (int) cmake.getExitCode(), output.loadFileAsString() };
    }

    class ResourceEmbeddingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! repositoryRoot().getChildFile ("resources/QLEmbedResources.cmake").existsAsFile())
                GTEST_SKIP() << "the embedding script is not reachable from this build";

            work = qltest::makeTempFolder ("embedding");
            zebra = work.getChildFile ("zebra.svg");
            apple = work.getChildFile ("apple.svg");
            // The hyphen and space make this file name unusable as a C++ identifier, which gives a
            // name from the list something to replace.
            font = work.getChildFile ("Some-Face Bold.otf");
            zebra.replaceWithText ("<z/>");
            apple.replaceWithText ("<a/>");
            font.replaceWithText ("OTTO");
        }

        void TearDown() override { work.deleteRecursively(); }

        juce::File work, zebra, apple, font;
    };
} // namespace

TEST_F (ResourceEmbeddingTest, ListOrderIsKeptAndArraysGetTheirNames)
{
    const auto result =
        runEmbedScript ({ zebra.getFullPathName(), apple.getFullPathName() }, work, { "-DNAMED_ARRAYS=ON" });
    ASSERT_EQ (result.code, 0);
    // Zebra is listed before apple, so a script that sorted its input would fail here.
    EXPECT_TRUE (result.source.contains ("\"zebra_svg\",\n        \"apple_svg\","));
    EXPECT_TRUE (
        result.source.contains ("extern const char* const zebra_svg = reinterpret_cast<const char*> (data0);"));
    // "<a/>" is four bytes long.
    EXPECT_TRUE (result.source.contains ("extern const int apple_svgSize = 4;"));
    EXPECT_TRUE (result.source.contains ("namedResourceListSize = 2;"));
}

TEST_F (ResourceEmbeddingTest, NamesFromTheListAndNoTables)
{
    const auto result =
        runEmbedScript ({ "NexaRegular_otf|" + font.getFullPathName() }, work, { "-DNAMED_ARRAYS=ON", "-DTABLES=OFF" });
    ASSERT_EQ (result.code, 0);
    EXPECT_TRUE (result.source.contains ("extern const char* const NexaRegular_otf ="));
    EXPECT_TRUE (result.source.contains ("extern const int NexaRegular_otfSize = 4;"));
    // The array has five elements, the four bytes and a closing 0, while the size checked above
    // stays 4 because it leaves that 0 out.
    EXPECT_TRUE (result.source.contains ("0x4f,0x54,0x54,0x4f,0 }")) << "the bytes of OTTO";
    EXPECT_FALSE (result.source.contains ("namedResourceList"));
    EXPECT_FALSE (result.source.contains ("SomeFace"));
}

TEST_F (ResourceEmbeddingTest, WithoutOptionsOnlyTheTables)
{
    const auto result = runEmbedScript ({ apple.getFullPathName() }, work, {});
    ASSERT_EQ (result.code, 0);
    EXPECT_TRUE (result.source.contains ("namedResourceList[]"));
    EXPECT_FALSE (result.source.contains ("apple_svgSize"));
}

TEST_F (ResourceEmbeddingTest, MissingFileStopsTheBuild)
{
    const auto result =
        runEmbedScript ({ apple.getFullPathName(), work.getChildFile ("gone.svg").getFullPathName() }, work, {});
    EXPECT_NE (result.code, 0);
    // The check above would also pass with -1, so this one proves that the script itself reported
    // the failure.
    EXPECT_NE (result.code, -1) << "cmake could not be started";
}
