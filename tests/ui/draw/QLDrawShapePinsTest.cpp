/*
 * Checks the pinned-shape store against real files in a temporary folder, comparing the exact
 * bytes on disk, the list in memory and the number of alerts raised. The fixture owns the path and
 * the alert counter, and the tests build one or more stores over that path to play separate
 * instances. Cases that need real processes start this executable again with a filter for the
 * disabled test at the end. The arguments reach that child through environment variables, and its
 * results come back as lines on standard output. The variable names and the words printed must
 * therefore match on both sides.
 */
#include "ui/draw/QLDrawShapePins.h"
#include "ui/draw/QLDrawFactoryShapes.h"

#include "core/QLAppFolders.h"
#include "core/QLXmlGuard.h"

#include "QLTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    // startChild sets these four and the child test reads them. Without the first two the child
    // has nothing to do and skips itself.
    constexpr const char* childFileVariable = "VELTRACE_PINS_CHILD_FILE";
    constexpr const char* childIdsVariable = "VELTRACE_PINS_CHILD_IDS";
    constexpr const char* childHoldVariable = "VELTRACE_PINS_CHILD_HOLD_MS";
    constexpr const char* childStartVariable = "VELTRACE_PINS_CHILD_START_MS";

    // Files are compared byte for byte, so the CRLF line ends and the blank line after the
    // declaration are part of the expected format.
    constexpr const char* header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

    // Reads raw bytes so that line ends and invalid UTF-8 survive. An unreadable file and an empty
    // one both give an empty string, so a caller that cares must check existence itself.
    std::string readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        if (! file.loadFileAsData (block))
            return {};
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    // Creates missing parent folders first. A failed assertion here returns only from this helper;
    // the calling test records the failure but runs on.
    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // replaceWithData deletes the file for no data.
        ASSERT_TRUE (bytes.empty() ? file.deleteFile() && file.create().wasOk()
                                   : file.replaceWithData (bytes.data(), bytes.size()));
    }

    /** The file as the store writes it for these ids. */
    std::string expectedFile (const std::vector<std::string>& ids)
    {
        // An empty list is a self-closing root on one line, not an opening and a closing tag.
        if (ids.empty())
            return std::string (header) + "<VeltraceDrawShapePins version=\"1\"/>\r\n";

        // Ids go in without XML escaping, so pass only ids free of characters such as & or quotes.
        std::string text = std::string (header) + "<VeltraceDrawShapePins version=\"1\">\r\n";
        for (const auto& id : ids)
            text += "  <Shape id=\"" + id + "\"/>\r\n";
        return text + "</VeltraceDrawShapePins>\r\n";
    }

    // Puts the children on one line without indentation, unlike expectedFile, so a file the store
    // has rewritten differs from the input. Passing rootAttributes replaces the version as well,
    // which is how the wrong and missing versions are made.
    std::string pinsDocument (const std::string& children, const std::string& rootAttributes = "version=\"1\"")
    {
        return std::string (header) + "<VeltraceDrawShapePins " + rootAttributes + ">" + children
               + "</VeltraceDrawShapePins>";
    }

    /** Documents that must never be overwritten: they leave nothing pinned and block every change. */
    const std::pair<const char*, std::string> unusableFiles[] = {
        { "version 2", pinsDocument ("<Shape id=\"pluck_4\"/>", "version=\"2\"") },
        { "broken XML", std::string (header) + "<VeltraceDrawShapePins version=\"1\"><Shape id=\"pluck_4\">" },
        { "invalid UTF-8", pinsDocument ("<Shape id=\"pluck\xC3\x28\"/>") },
        { "a document type", std::string (header) + "<!DOCTYPE VeltraceDrawShapePins [<!ENTITY e \"pluck_4\">]>"
                                 + "<VeltraceDrawShapePins version=\"1\"><Shape id=\"&e;\"/></VeltraceDrawShapePins>" },
        { "another root", "<ShapePins version=\"1\"><Shape id=\"pluck_4\"/></ShapePins>" },
    };

    class DrawShapePinsTest : public qltest::MessageThreadTest
    {
    protected:
        // The lock name comes from this test's own path, so locks for other paths stay. Stores
        // made in a test body are destroyed before this runs and no longer use the lock.
        void TearDown() override
        {
            // The framework keeps each named lock as a file in the shared temporary folder.
            for (const auto* temp : { "/var/tmp", "/tmp" })
                juce::File (temp).getChildFile (QLDrawShapePins::getLockName (file)).deleteFile();

            qltest::MessageThreadTest::TearDown();
        }

        // The alert callback captures the fixture, so the store must not outlive the test. All
        // stores made here share one counter; a test that wants a count for a single step resets
        // it first. An empty writer leaves the store to write the file itself.
        std::unique_ptr<QLDrawShapePins> makePins (QLDrawShapePins::Writer writer = {})
        {
            return std::make_unique<QLDrawShapePins> (
                file, [this] { ++alerts; }, std::move (writer));
        }

        /** Runs this executable's child test, which pins the ids into the file; its output. */
        std::unique_ptr<juce::ChildProcess> startChild (const juce::StringArray& ids, int holdMs = 0,
                                                        juce::int64 startTimeMs = 0)
        {
            // The child inherits the environment as it is at the moment of starting, so all four
            // must be set before start is called.
            setenv (childStartVariable, juce::String (startTimeMs).toRawUTF8(), 1);
            setenv (childFileVariable, file.getFullPathName().toRawUTF8(), 1);
            setenv (childIdsVariable, ids.joinIntoString (",").toRawUTF8(), 1);
            setenv (childHoldVariable, juce::String (holdMs).toRawUTF8(), 1);

            auto child = std::make_unique<juce::ChildProcess>();
            const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
            // The DISABLED_ prefix keeps the child test out of ordinary runs, so the child needs
            // the extra flag as well as the filter.
            const bool started =
                child->start (juce::StringArray { executable.getFullPathName(), "--gtest_also_run_disabled_tests",
                                                  "--gtest_filter=DrawShapePinsChild.DISABLED_Pin" });
            // The running child has its own copy. Clearing ours keeps this path from leaking into
            // a later run of the child test inside this process.
            unsetenv (childFileVariable);
            unsetenv (childIdsVariable);
            unsetenv (childHoldVariable);
            unsetenv (childStartVariable);
            // A failed start gives null, which callers must check before use.
            return started ? std::move (child) : nullptr;
        }

        /** Waits for the child; the ids its output reports as pinned and as failed. */
        void finishChild (juce::ChildProcess& child, juce::StringArray& pinned, juce::StringArray& failed)
        {
            // Drains the output before waiting: a child blocked on a full pipe would never exit if
            // the order were reversed.
            const auto output = child.readAllProcessOutput();
            ASSERT_TRUE (child.waitForProcessToFinish (60000));
            EXPECT_EQ (child.getExitCode(), 0u) << output;

            // Lines the test framework prints match neither prefix and are ignored; "pinned sine"
            // adds "sine". The lists are appended to, not cleared, so one list can collect the
            // results of several children.
            for (const auto& line : juce::StringArray::fromLines (output))
            {
                if (line.startsWith ("pinned "))
                    pinned.add (line.fromFirstOccurrenceOf (" ", false, false));
                else if (line.startsWith ("failed "))
                    failed.add (line.fromFirstOccurrenceOf (" ", false, false));
            }
        }

        // Must stay above file, which is initialised from it. The Support subfolder is not created
        // here, so a test can see the store create it.
        const juce::File folder = qltest::makeTempFolder ("pins");
        const juce::File file = folder.getChildFile ("Support").getChildFile (QLDrawShapePins::fileName);
        int alerts = 0;
    };

    // There is no bounds check: first + count must not exceed the number of built-in shapes. The
    // largest call in use, 40 and 20, reads up to index 59.
    juce::StringArray shapeIds (int first, int count)
    {
        juce::StringArray ids;
        for (int i = first; i < first + count; ++i)
            ids.add (QLDraw::factoryShapes()[(size_t) i].id);
        return ids;
    }
} // namespace

TEST_F (DrawShapePinsTest, LoadPinsAcceptsOnlyTheFormat)
{
    // ids is the expected output list even where result is false.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool result;
        juce::StringArray ids;
    };

    // The version counts by its leading integer: 1.5 and 01 read as 1, while 11 does not.
    // 4294967297 is 2 to the power 32 plus 1 and would become 1 if cut to 32 bits, so it must be
    // refused. Tag names match in any case but attribute names only exactly. A shape without a
    // usable id is merely dropped, whereas a root without a usable version rejects the whole file.
    const Case cases[] = {
        { "an empty root", pinsDocument (""), true, {} },
        { "file order, each id once, empty ids dropped",
          pinsDocument ("<Shape id=\"sine\"/><Shape id=\"pluck_4\"/><Shape id=\"sine\"/><Shape id=\"\"/><Shape/>"),
          true,
          { "sine", "pluck_4" } },
        { "ids of no built-in shape kept",
          pinsDocument ("<Shape id=\"gone\"/><Shape id=\"Sine\"/>"),
          true,
          { "gone", "Sine" } },
        { "tags in capitals",
          "<VELTRACEDRAWSHAPEPINS version=\"1\"><SHAPE id=\"sine\"/></VELTRACEDRAWSHAPEPINS>",
          true,
          { "sine" } },
        { "other children skipped",
          pinsDocument ("<Other id=\"x\"/>text<Shape id=\"sine\"><Inner/></Shape>"),
          true,
          { "sine" } },
        { "the id attribute in another case", pinsDocument ("<Shape ID=\"sine\"/>"), true, {} },
        { "version as a leading integer", pinsDocument ("", "version=\"1.5\""), true, {} },
        { "version with leading zeros", pinsDocument ("", "version=\"01\""), true, {} },
        { "no declaration",
          "<VeltraceDrawShapePins version=\"1\"><Shape id=\"sine\"/></VeltraceDrawShapePins>",
          true,
          { "sine" } },
        { "version 11", pinsDocument ("", "version=\"11\""), false, {} },
        { "version -1", pinsDocument ("", "version=\"-1\""), false, {} },
        { "version wrapping to 1", pinsDocument ("", "version=\"4294967297\""), false, {} },
        { "version empty", pinsDocument ("", "version=\"\""), false, {} },
        { "version missing", pinsDocument ("", "id=\"1\""), false, {} },
        { "the version attribute in another case", pinsDocument ("", "Version=\"1\""), false, {} },
        { "empty file", "", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeBytes (file, c.bytes);
        // The leftover entry shows that loadPins clears the list even when it finds nothing or
        // fails.
        juce::StringArray out { "stale" };
        EXPECT_EQ (QLDrawShapePins::loadPins (file, out), c.result);
        EXPECT_EQ (out, c.ids);
    }

    // These documents hold a shape entry too, so an empty result shows that nothing is taken from
    // a rejected file. In the UTF-8 case 0xC3 opens a two-byte sequence that 0x28 cannot continue.
    for (const auto& [what, bytes] : unusableFiles)
    {
        SCOPED_TRACE (what);
        writeBytes (file, bytes);
        juce::StringArray out { "stale" };
        EXPECT_FALSE (QLDrawShapePins::loadPins (file, out));
        EXPECT_TRUE (out.isEmpty());
    }

    // A missing file and an empty path are a valid state with no pins, not an error. Something
    // that exists but cannot be read as a file is an error.
    juce::StringArray out { "stale" };
    EXPECT_TRUE (QLDrawShapePins::loadPins (folder.getChildFile ("missing.xml"), out));
    EXPECT_TRUE (out.isEmpty());
    EXPECT_TRUE (QLDrawShapePins::loadPins (juce::File(), out));
    EXPECT_FALSE (QLDrawShapePins::loadPins (folder, out)) << "a folder in the file's place";
}

TEST_F (DrawShapePinsTest, PinsAreWrittenInTheDocumentFormat)
{
    auto pins = makePins();
    EXPECT_TRUE (pins->getPinnedIds().isEmpty());
    // Building a store and asking for its list must leave the disk untouched.
    ASSERT_FALSE (file.getParentDirectory().exists());

    EXPECT_TRUE (pins->toggle ("sidechain_pump"));
    EXPECT_TRUE (file.getParentDirectory().isDirectory()) << "the first pin creates the support folder";
    EXPECT_EQ (readBytes (file), expectedFile ({ "sidechain_pump" }));

    // New pins go to the end and are not sorted: pluck_4 follows sidechain_pump.
    EXPECT_TRUE (pins->toggle ("pluck_4"));
    EXPECT_EQ (readBytes (file), expectedFile ({ "sidechain_pump", "pluck_4" }));
    EXPECT_EQ (pins->getPinnedIds(), juce::StringArray ({ "sidechain_pump", "pluck_4" }));
    EXPECT_TRUE (pins->isPinned ("pluck_4"));
    EXPECT_FALSE (pins->isPinned ("Pluck_4"));

    // A second toggle of the same id removes it and leaves the others in order.
    EXPECT_TRUE (pins->toggle ("sidechain_pump"));
    EXPECT_EQ (readBytes (file), expectedFile ({ "pluck_4" }));
    EXPECT_TRUE (pins->toggle ("pluck_4"));
    EXPECT_EQ (readBytes (file), expectedFile ({})) << "the last unpin leaves an empty root";
    EXPECT_TRUE (pins->getPinnedIds().isEmpty());

    // Long ids wrap at 60 characters the way the preset documents do.
    const juce::String longId = juce::String::repeatedString ("long_", 14);
    // Fourteen repeats of five characters make a 70-character id, and the expected text holds it
    // unbroken on its own Shape line.
    EXPECT_TRUE (pins->toggle (longId));
    const auto bytes = readBytes (file);
    EXPECT_EQ (bytes, std::string (header) + "<VeltraceDrawShapePins version=\"1\">\r\n  <Shape id=\""
                          + longId.toStdString() + "\"/>\r\n</VeltraceDrawShapePins>\r\n");

    EXPECT_EQ (alerts, 0);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1)
        << "no temporary file is left";
}

TEST_F (DrawShapePinsTest, AFileWithDuplicatesIsWrittenBackWithEachIdOnce)
{
    writeBytes (file, pinsDocument ("<SHAPE id=\"sine\"/><Shape id=\"gone\"/><Shape id=\"sine\"/><Shape id=\"\"/>"));
    auto pins = makePins();
    EXPECT_EQ (pins->getPinnedIds(), juce::StringArray ({ "sine", "gone" }));

    // The file is rebuilt from the list rather than edited, so the capital tag, the repeated sine
    // and the empty id all disappear, and the new pin follows the two ids that were kept.
    EXPECT_TRUE (pins->toggle ("pluck_4"));
    EXPECT_EQ (readBytes (file), expectedFile ({ "sine", "gone", "pluck_4" }));
}

TEST_F (DrawShapePinsTest, AnUnusableFileIsNeverOverwritten)
{
    for (const auto& [what, bytes] : unusableFiles)
    {
        SCOPED_TRACE (what);
        writeBytes (file, bytes);
        // Reset before the store is built, so the count of 1 below also shows that loading an
        // unusable file raises no alert by itself; only the refused change does.
        alerts = 0;
        auto pins = makePins();
        EXPECT_TRUE (pins->getPinnedIds().isEmpty()) << "nothing is pinned";

        EXPECT_FALSE (pins->toggle ("pluck_4"));
        EXPECT_EQ (alerts, 1);
        EXPECT_EQ (readBytes (file), bytes);
        EXPECT_TRUE (pins->getPinnedIds().isEmpty());
    }

    // A file spoilt after the list was read: the unpin fails and the list keeps its pin.
    file.deleteFile();
    // The store must hold its pin before the file is replaced. The toggle then has to read the
    // file again to notice that it is now unusable, and the list changes only if the whole change
    // succeeds.
    auto pins = makePins();
    ASSERT_TRUE (pins->toggle ("sine"));
    writeBytes (file, unusableFiles[0].second);
    alerts = 0;
    EXPECT_FALSE (pins->toggle ("sine"));
    EXPECT_EQ (alerts, 1);
    EXPECT_EQ (pins->getPinnedIds(), juce::StringArray ({ "sine" }));
    EXPECT_EQ (readBytes (file), unusableFiles[0].second);
}

TEST_F (DrawShapePinsTest, AFailedWriteKeepsTheOldFileAndList)
{
    // This store lasts for one statement and leaves a file with one pin, which the next store
    // loads.
    makePins()->toggle ("sine");
    const auto before = readBytes (file);

    int writes = 0;
    // Stands in for a write that fails: it touches nothing and returns false, which the store must
    // treat as failure. The count of 1 below shows that the write was reached and not retried.
    auto pins = makePins (
        [&writes] (const juce::File&, const juce::XmlElement&)
        {
            ++writes;
            return false;
        });
    EXPECT_FALSE (pins->toggle ("pluck_4"));
    EXPECT_EQ (writes, 1);
    EXPECT_EQ (alerts, 1);
    EXPECT_EQ (readBytes (file), before);
    EXPECT_EQ (pins->getPinnedIds(), juce::StringArray ({ "sine" }));

    EXPECT_FALSE (pins->toggle ("sine")) << "an unpin fails the same way";
    EXPECT_EQ (alerts, 2);
    EXPECT_EQ (pins->getPinnedIds(), juce::StringArray ({ "sine" }));
    EXPECT_EQ (readBytes (file), before);
}

TEST_F (DrawShapePinsTest, AParentFolderThatCannotBeCreatedFails)
{
    // A plain file where the folder should be stops even a privileged user.
    writeBytes (file.getParentDirectory(), "not a folder");
    // Building the store raises no alert here; the single one counted comes from the toggle.
    auto pins = makePins();
    EXPECT_FALSE (pins->toggle ("pluck_4"));
    EXPECT_EQ (alerts, 1);
    EXPECT_TRUE (pins->getPinnedIds().isEmpty());
    EXPECT_EQ (readBytes (file.getParentDirectory()), "not a folder");
}

TEST_F (DrawShapePinsTest, AnEmptyIdFails)
{
    auto pins = makePins();
    EXPECT_FALSE (pins->toggle ({}));
    EXPECT_EQ (alerts, 1);
    EXPECT_FALSE (file.exists());

    // An empty id is refused even where nothing would be written. The counter is not reset, so
    // this second failure brings it to 2.
    QLDrawShapePins memoryOnly (juce::File(), [this] { ++alerts; });
    EXPECT_FALSE (memoryOnly.toggle ({}));
    EXPECT_EQ (alerts, 2);
}

TEST_F (DrawShapePinsTest, WithoutAFileThePinsLiveInMemory)
{
    // The empty path turns storage off: toggles succeed and keep their order, and no file appears
    // at the fixture's path.
    QLDrawShapePins pins (juce::File(), [this] { ++alerts; });
    EXPECT_TRUE (pins.toggle ("sine"));
    EXPECT_TRUE (pins.toggle ("pluck_4"));
    EXPECT_EQ (pins.getPinnedIds(), juce::StringArray ({ "sine", "pluck_4" }));
    EXPECT_TRUE (pins.toggle ("sine"));
    EXPECT_EQ (pins.getPinnedIds(), juce::StringArray ({ "pluck_4" }));
    EXPECT_EQ (alerts, 0);
    EXPECT_FALSE (file.exists());
}

TEST_F (DrawShapePinsTest, AChangeTakesInPinsMadeMeanwhile)
{
    // Both stores read the missing file when they are built, so both start empty and neither sees
    // the other's later change.
    auto first = makePins();
    auto second = makePins();

    EXPECT_TRUE (first->toggle ("sine"));
    EXPECT_TRUE (second->getPinnedIds().isEmpty()) << "the list is not watched";
    // The toggle reads the file again and applies its change to that list, so sine, written by the
    // first store, comes ahead of pluck_4.
    EXPECT_TRUE (second->toggle ("pluck_4"));
    EXPECT_EQ (second->getPinnedIds(), juce::StringArray ({ "sine", "pluck_4" }));
    EXPECT_EQ (readBytes (file), expectedFile ({ "sine", "pluck_4" }));

    // The first still believes only its own pin; unpinning it keeps the other instance's.
    EXPECT_TRUE (first->toggle ("sine"));
    // After a successful change the list in memory is the one just written, including pins this
    // store had not known about.
    EXPECT_EQ (first->getPinnedIds(), juce::StringArray ({ "pluck_4" }));
    EXPECT_EQ (readBytes (file), expectedFile ({ "pluck_4" }));
}

TEST_F (DrawShapePinsTest, LockNameIsThePathsHash)
{
    const juce::File f ("/tmp/a");
    // hashCode64: h = h * 101 + c over "/tmp/a".
    juce::int64 h = 0;
    // Worked out by hand so that a changed hash is noticed: '/' is 47, then 't' gives 47 * 101 +
    // 116 = 4863, and so on. The arithmetic is unsigned because signed overflow would be
    // undefined.
    for (auto c : juce::String ("/tmp/a"))
        h = (juce::int64) ((juce::uint64) h * 101u + (juce::uint64) c);
    EXPECT_EQ (QLDrawShapePins::getLockName (f), "VeltraceDrawShapePins-" + juce::String (h));

    // A path of 106 characters pushes the hash far past 64 bits, and here it wraps to a negative
    // number. Of the two hyphens expected below, the first ends the prefix and the second is the
    // minus sign.
    const juce::File deep ("/tmp/" + juce::String::repeatedString ("folder/", 12) + "DrawShapePins.xml");
    const auto name = QLDrawShapePins::getLockName (deep);
    EXPECT_TRUE (name.startsWith ("VeltraceDrawShapePins--")) << name << ": a negative hash keeps its sign";
    EXPECT_EQ (name, "VeltraceDrawShapePins-" + juce::String (deep.getFullPathName().hashCode64()));
}

TEST_F (DrawShapePinsTest, DefaultFileIsInTheSupportFolder)
{
    EXPECT_EQ (QLDrawShapePins::getDefaultFile().getFileName(), "DrawShapePins.xml");
    EXPECT_EQ (QLDrawShapePins::getDefaultFile().getParentDirectory(), QLAppFolders::get().supportFolder);
}

TEST_F (DrawShapePinsTest, ALockHeldByAnotherProcessFailsTheChange)
{
    makePins()->toggle ("sine");
    const auto before = readBytes (file);

    // The child takes the lock and keeps it while it waits. Its output is read a byte at a time: a
    // longer read blocks until the buffer is full, which may be after the child is done.
    auto child = startChild ({}, 3000);
    // The child was given no ids, but the variable is still set, to an empty value, so the child
    // does not skip.
    ASSERT_NE (child, nullptr);
    std::string seen;
    // Framework output comes before the marker, so everything is collected and searched. A read
    // that yields no byte fails the test, so a child that ends early cannot keep this loop
    // turning.
    while (seen.find ("locked\n") == std::string::npos)
    {
        char c = 0;
        ASSERT_EQ (child->readProcessOutput (&c, 1), 1) << seen;
        seen += c;
    }

    auto pins = makePins();
    const auto start = juce::Time::getMillisecondCounter();
    // The lower bound shows that the toggle waits for the lock before giving up; the upper one
    // lies below the 3000 ms hold, so it must give up by itself rather than outlast the other
    // process.
    EXPECT_FALSE (pins->toggle ("pluck_4"));
    const auto waited = juce::Time::getMillisecondCounter() - start;
    EXPECT_GE (waited, 240u);
    EXPECT_LT (waited, 2000u);
    EXPECT_EQ (alerts, 1);
    EXPECT_EQ (readBytes (file), before);

    // The lists are needed only for the call; what matters is that the child has ended. The same
    // store then succeeds, so a timed-out change leaves it usable.
    juce::StringArray pinned, failed;
    finishChild (*child, pinned, failed);
    EXPECT_TRUE (pins->toggle ("pluck_4")) << "free again once the other process is done";
}

TEST_F (DrawShapePinsTest, TwoProcessesOneAfterTheOtherBothEndUpInTheFile)
{
    juce::StringArray pinned, failed;
    for (const auto* id : { "sine", "pluck_4" })
    {
        // Each child is finished before the next one starts, so the order in the file is certain.
        auto child = startChild ({ id });
        ASSERT_NE (child, nullptr);
        finishChild (*child, pinned, failed);
    }

    EXPECT_EQ (pinned, juce::StringArray ({ "sine", "pluck_4" }));
    EXPECT_TRUE (failed.isEmpty());
    EXPECT_EQ (readBytes (file), expectedFile ({ "sine", "pluck_4" }));
}

TEST_F (DrawShapePinsTest, ConcurrentProcessesKeepEverySuccessfulPin)
{
    // Both children start pinning at the same moment, well after both have started.
    const auto startTime = juce::Time::currentTimeMillis() + 1000;
    auto a = startChild (shapeIds (0, 20), 0, startTime);
    auto b = startChild (shapeIds (40, 20), 0, startTime);
    // The two ranges, 0 to 19 and 40 to 59, do not overlap; a shared id would be unpinned by
    // whichever process toggled it second. The start time is wall-clock time because both
    // processes must agree on it.
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    juce::StringArray pinned, failedA, failedB;
    finishChild (*a, pinned, failedA);
    finishChild (*b, pinned, failedB);
    // Failures are allowed, since a process may give up waiting for the lock, but each of the 40
    // ids must be reported exactly one way or the other.
    EXPECT_EQ (pinned.size() + failedA.size() + failedB.size(), 40);

    // loadPins also accepts a missing file, so the document is first parsed on its own to prove
    // that one is there.
    const auto root = QLXmlGuard::parseFile (file);
    ASSERT_NE (root, nullptr) << readBytes (file);
    juce::StringArray inFile;
    ASSERT_TRUE (QLDrawShapePins::loadPins (file, inFile));

    // The two loops together require the file and the reported successes to hold the same ids: no
    // pin lost, and none written that was reported as failed.
    for (const auto& id : pinned)
        EXPECT_TRUE (inFile.contains (id)) << id;
    for (const auto& id : inFile)
        EXPECT_TRUE (pinned.contains (id)) << id << " in the file without a reported success";
}

// Run by the tests above in child processes: pins every listed id into the file, from the start time
// on, reporting each result and every alert; with a hold time, takes the file's lock and keeps it that
// long instead.
TEST (DrawShapePinsChild, DISABLED_Pin)
{
    const auto* path = std::getenv (childFileVariable);
    const auto* ids = std::getenv (childIdsVariable);
    const auto* hold = std::getenv (childHoldVariable);

    // Happens when someone runs the disabled tests directly, without a parent to set the
    // variables.
    if (path == nullptr || ids == nullptr)
        GTEST_SKIP();

    const juce::File file (path);

    // The parent always sets this variable, so its value decides, not its presence: "0" means pin
    // the ids.
    if (hold != nullptr && juce::String (hold).getIntValue() > 0)
    {
        // Uses the same name as a store on this path, so the two exclude each other. The lock is
        // released when it goes out of scope at the return, and the ids are ignored in this mode.
        juce::InterProcessLock lock (QLDrawShapePins::getLockName (file));
        ASSERT_TRUE (lock.enter (5000));
        std::printf ("locked\n");
        juce::Thread::sleep (juce::String (hold).getIntValue());
        return;
    }

    // A start time of 0 has already passed, so the loop ends at once. Milliseconds since 1970 do
    // not fit in 32 bits, hence the large integer.
    if (const auto* start = std::getenv (childStartVariable))
        while (juce::Time::currentTimeMillis() < juce::String (start).getLargeIntValue())
            juce::Thread::sleep (1);

    // Declared before the store because its callback holds a reference to this counter.
    int alerts = 0;
    QLDrawShapePins pins (file, [&alerts] { ++alerts; });
    int failures = 0;

    // The parent joins the ids with commas, so an id must not contain one.
    for (const auto& id : juce::StringArray::fromTokens (ids, ",", ""))
    {
        // A toggle would unpin an id already in the file and still report success, so the parent
        // must pass ids that are distinct and not yet pinned.
        const bool ok = pins.toggle (id);
        failures += ok ? 0 : 1;
        // finishChild relies on this shape: one of the two words, a single space, then the id to
        // the end of the line.
        std::printf ("%s %s\n", ok ? "pinned" : "failed", id.toRawUTF8());
    }

    // A failed pin does not fail the child, which still exits with 0 and leaves the parent to
    // judge the lines. Only a mismatch between alerts and failures makes the exit code non-zero
    // here.
    EXPECT_EQ (alerts, failures) << "every failure is shown";
}
