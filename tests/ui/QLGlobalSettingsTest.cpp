// The font-size setting and its file: round trip, the corrupt and hostile files that must give the
// default or the limited value, saving without losing the old file, and a first save that has to
// make the support folder.

#include "ui/foundation/QLGlobalSettings.h"
#include "core/QLAppFolders.h"
#include "ui/foundation/QLFonts.h"

#include "QLTestSupport.h"

#include <climits>
#include <csignal>
#include <sys/resource.h>

namespace
{
    // Checks QLGlobalSettings through real files: a test puts a file in place or saves one, builds
    // a settings object on it and reads the percentage back, often through a second object so that
    // the value has to come from disk. The fixture gives each test a fresh temporary folder and
    // deletes it afterwards, so no file passes from one test to the next. The last two tests work
    // as a pair: one starts this same executable as a child process to run the other, so that the
    // singleton meets a home without a support folder.
    class GlobalSettingsTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            folder = qltest::makeTempFolder ("settings");
            // Only a path at this point: nothing is on disk until a test writes or saves it, which
            // the missing-file test depends on.
            file = folder.getChildFile ("settings.qlx");
        }

        void TearDown() override
        {
            folder.deleteRecursively();
            qltest::MessageThreadTest::TearDown();
        }

        // The constructor already loads the file, so no load() call is needed. A new object for
        // each text means that no value from the previous one can be carried over.
        int loadFrom (const juce::String& text)
        {
            file.replaceWithText (text);
            return QLGlobalSettings (file).getExtraFontHeight();
        }

        juce::File folder, file;
    };

    // Has to spell the suite and test name of the child test exactly. After a rename of only one
    // of them the filter would match nothing, and the parent would miss its "1 test" line.
    const char* const childTestName = "GlobalSettingsChild.DISABLED_FirstSaveMakesTheSupportFolder";
} // namespace

TEST_F (GlobalSettingsTest, MissingFileGivesTheDefault)
{
    QLGlobalSettings settings (file);
    EXPECT_EQ (settings.getExtraFontHeight(), 0);
    EXPECT_FALSE (file.exists());
}

TEST_F (GlobalSettingsTest, SavedFileRoundTrips)
{
    // Zero comes last so that it has to replace a stored 10; a save that skipped the default value
    // would show here.
    for (const int percent : { 20, 10, 0 })
    {
        {
            QLGlobalSettings settings (file);
            settings.setExtraFontHeight (percent);
            settings.save();
        }

        EXPECT_EQ (QLGlobalSettings (file).getExtraFontHeight(), percent);

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "veltraceSettings");
        EXPECT_EQ (xml->getStringAttribute ("extraFontHeight"), juce::String (percent));
        EXPECT_EQ (xml->getNumAttributes(), 1);
        EXPECT_EQ (xml->getNumChildElements(), 0);
    }
}

TEST_F (GlobalSettingsTest, FileIsInTheDefaultTextFormat)
{
    QLGlobalSettings settings (file);
    settings.setExtraFontHeight (20);
    settings.save();

    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<veltraceSettings extraFontHeight=\"20\"/>\r\n");
}

TEST_F (GlobalSettingsTest, StoredValuesAreReadAndLimited)
{
    // The leading integer is taken and then limited to 0..20: "  +15px" gives 15, "7.9" gives 7
    // and 35 gives 20. Digit strings too long for an int must end at the nearer limit and not wrap
    // round, while leading zeros must not count as overflow.
    const std::pair<const char*, int> cases[] = {
        { "<veltraceSettings extraFontHeight=\"10\"/>", 10 },
        { "<veltraceSettings extraFontHeight=\"35\"/>", 20 },
        { "<veltraceSettings extraFontHeight=\"-5\"/>", 0 },
        { "<veltraceSettings extraFontHeight=\"abc\"/>", 0 },
        { "<veltraceSettings extraFontHeight=\"\"/>", 0 },
        { "<veltraceSettings extraFontHeight=\"  +15px\"/>", 15 },
        { "<veltraceSettings extraFontHeight=\"7.9\"/>", 7 },
        { "<veltraceSettings extraFontHeight=\"99999999999999999999999999\"/>", 20 },
        { "<veltraceSettings extraFontHeight=\"-99999999999999999999999999\"/>", 0 },
        { "<veltraceSettings extraFontHeight=\"0000000000000000000000000012\"/>", 12 },
        { "<veltraceSettings/>", 0 },
        // The root tag is not checked.
        { "<somethingElse extraFontHeight=\"20\"/>", 20 },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VELTRACESETTINGS extraFontHeight=\"10\"/>", 10 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (loadFrom (text), expected) << text;
}

TEST_F (GlobalSettingsTest, CorruptOrHostileFilesChangeNothing)
{
    // Well formed and holding a valid 20, so its 70 * 1024 = 71680 padding characters are what
    // makes the load give 0.
    const juce::String bigFile =
        "<veltraceSettings extraFontHeight=\"20\" padding=\"" + juce::String::repeatedString ("x", 70 * 1024) + "\"/>";
    const juce::String cases[] = {
        "",
        "<veltraceSettings extraFontHeight=\"20\"",
        "<veltraceSettings extraFontHeight=\"20\"/",
        "<veltraceSettings extraFontHeight=\"2",
        "<veltraceSettings extraFontHeight=\"20\">",
        "<veltraceSettings extraFontHeight=\"20\"><child>",
        "<veltraceSettings extraFontHeight=\"20\"/>\r\n<",
        "not xml at all",
        "<!DOCTYPE v [<!ENTITY e \"20\">]><veltraceSettings extraFontHeight=\"&e;\"/>",
        bigFile,
    };

    for (const auto& text : cases)
    {
        file.replaceWithText (text);
        QLGlobalSettings settings (file);
        EXPECT_EQ (settings.getExtraFontHeight(), 0) << text.substring (0, 80);

        // A loaded value stays when a later read of a broken file fails.
        settings.setExtraFontHeight (10);
        settings.load();
        EXPECT_EQ (settings.getExtraFontHeight(), 10) << text.substring (0, 80);
    }

    // Not UTF-8.
    const char invalid[] = "<veltraceSettings extraFontHeight=\"2\xff\xfe\"/>";
    // Written as raw bytes, with the terminating null left out, so that no string conversion can
    // alter 0xff and 0xfe on the way to disk.
    file.replaceWithData (invalid, sizeof (invalid) - 1);
    EXPECT_EQ (QLGlobalSettings (file).getExtraFontHeight(), 0);

    file.deleteFile();
    file.createDirectory();
    EXPECT_EQ (QLGlobalSettings (file).getExtraFontHeight(), 0);
}

TEST_F (GlobalSettingsTest, SetterKeepsTheRange)
{
    QLGlobalSettings settings (file);
    const std::pair<int, int> cases[] = {
        { 10, 10 }, { 25, 20 }, { -1, 0 }, { 15, 15 }, { INT_MIN, 0 }, { INT_MAX, 20 }
    };

    for (const auto& [percent, expected] : cases)
    {
        settings.setExtraFontHeight (percent);
        EXPECT_EQ (settings.getExtraFontHeight(), expected) << percent;
    }
}

TEST_F (GlobalSettingsTest, SaveReplacesTheFileWithoutLeftovers)
{
    file.replaceWithText ("<veltraceSettings extraFontHeight=\"10\" keep=\"old\"/>");
    QLGlobalSettings settings (file);
    ASSERT_EQ (settings.getExtraFontHeight(), 10);

    settings.setExtraFontHeight (20);
    settings.save();

    EXPECT_EQ (QLGlobalSettings (file).getExtraFontHeight(), 20);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    // Counted again with hidden entries, so a leftover temporary file with a leading dot is
    // noticed too.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (GlobalSettingsTest, FailedWriteKeepsTheOldFile)
{
    const juce::String old = "<veltraceSettings extraFontHeight=\"10\"/>";
    file.replaceWithText (old);
    QLGlobalSettings settings (file);
    settings.setExtraFontHeight (20);

    // A file-size limit below the document's size makes every write of it fail, also for root.
    struct rlimit previous
    {
    };
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignoring it first
    // turns the oversized write into an ordinary error.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit tiny = previous;
    // Only the soft limit drops, so the process can raise it again afterwards without privileges.
    tiny.rlim_cur = 8;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &tiny), 0);

    settings.save();

    // Put back before the checks, whose own output may go to a file.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (file.loadFileAsString(), old);
    EXPECT_EQ (settings.getExtraFontHeight(), 20);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (GlobalSettingsTest, SaveMakesMissingFolders)
{
    const auto deep = folder.getChildFile ("a").getChildFile ("b").getChildFile ("settings.qlx");
    QLGlobalSettings settings (deep);
    settings.setExtraFontHeight (10);
    settings.save();

    EXPECT_EQ (QLGlobalSettings (deep).getExtraFontHeight(), 10);
}

TEST_F (GlobalSettingsTest, SaveIntoAFolderPathFailsQuietly)
{
    file.createDirectory();
    file.getChildFile ("inside").replaceWithText ("x");
    QLGlobalSettings settings (file);
    settings.setExtraFontHeight (20);
    settings.save();

    EXPECT_TRUE (file.isDirectory());
    EXPECT_TRUE (file.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (settings.getExtraFontHeight(), 20);
}

TEST_F (GlobalSettingsTest, FirstSaveInAFreshHomeMakesTheSupportFolder)
{
    // The child runs in a home of its own (every test process gets a fresh one), where the support
    // folder does not exist yet.
    juce::ChildProcess child;
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    ASSERT_TRUE (child.start (juce::StringArray { executable.getFullPathName(), "--gtest_also_run_disabled_tests",
                                                  juce::String ("--gtest_filter=") + childTestName }));
    // Read to the end before waiting: a child blocked on a full pipe would otherwise never finish.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // A filter that matches no test can also exit with 0, so the exit code alone doesn't prove
    // that the child test ran.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

// Run by FirstSaveInAFreshHomeMakesTheSupportFolder in a child process.
TEST (GlobalSettingsChild, DISABLED_FirstSaveMakesTheSupportFolder)
{
    const auto support = QLAppFolders::get().supportFolder;
    // Stops before anything is written unless the folder lies inside the test home, which keeps a
    // real user's settings out of reach.
    ASSERT_TRUE (support.isAChildOf (qltest::getTestHome()));
    ASSERT_FALSE (support.exists());

    auto& settings = QLGlobalSettings::getInstance();
    EXPECT_EQ (settings.getFile(), support.getChildFile ("settings.qlx"));
    EXPECT_EQ (settings.getExtraFontHeight(), 0);

    settings.setExtraFontHeight (20);
    settings.save();

    ASSERT_TRUE (support.isDirectory());
    EXPECT_EQ (QLGlobalSettings (settings.getFile()).getExtraFontHeight(), 20);
    // The font getters follow the singleton's setting: 10 * (1 + 20 / 100) = 12.
    EXPECT_FLOAT_EQ (getExtraBoldFont (10.0f).getHeight(), 12.0f);
}
