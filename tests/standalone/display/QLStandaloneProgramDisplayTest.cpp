// The real program, started with a home of its own on this test's display and stopped by SIGTERM.

#include "QLTestSupport.h"
#include "core/QLConstants.h"
#include "core/QLXmlGuard.h"
#include "presets/QLPresetFile.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Drives the built program from outside: spawn it as a child process, poll the X server until one
// of its windows appears, send a signal, then read the state file it leaves behind. The test and
// the child meet only through the environment, the display, signals and that file. Order therefore
// matters: given settings must be on disk before the spawn, the window must be up before the
// signal, and the file is read only after the exit.
extern char** environ;

namespace
{
    /** True when a top-level window of the server carries the process id. */
    bool hasWindowOf (pid_t pid)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        // With True the atom is looked up but not created, so None means that no client has used
        // the name yet and there is nothing to search.
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
        bool found = false;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (pidAtom != None && XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && ! found; ++i)
            {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;

                // A window without the property also returns Success, but with null data, hence
                // the second condition.
                if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                        &after, &data)
                        == Success
                    && data != nullptr)
                {
                    // Xlib hands out format 32 items as longs, which take 8 bytes on 64-bit Linux,
                    // so the value is read as unsigned long and then narrowed. The count and
                    // format are tested before the read.
                    found = items == 1 && format == 32 && (pid_t) * reinterpret_cast<unsigned long*> (data) == pid;
                    XFree (data);
                }
            }
            XFree (children);
        }

        XCloseDisplay (display);
        return found;
    }

    /** One run of the program with HOME set to a folder of the test's own. */
    class Program
    {
    public:
        explicit Program (const juce::File& home)
        {
            std::vector<std::string> env;
            // Everything but HOME is inherited, DISPLAY included, which puts the child on the same
            // display. Comparing five characters takes in the equals sign, so a variable such as
            // HOMEPAGE is kept.
            for (auto** e = environ; *e != nullptr; ++e)
                if (std::strncmp (*e, "HOME=", 5) != 0)
                    env.emplace_back (*e);
            env.push_back ("HOME=" + home.getFullPathName().toStdString());

            // These pointers refer into the strings of env, so env must not change from here until
            // the spawn. The list has to end with a null.
            std::vector<char*> envp;
            for (auto& e : env)
                envp.push_back (e.data());
            envp.push_back (nullptr);

            std::string path = VELTRACE_STANDALONE_PROGRAM;
            char* argv[] = { path.data(), nullptr };

            // posix_spawn reports failure through its return value and then leaves pid
            // unspecified; -1 marks that no child exists.
            if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
                pid = -1;
        }

        // A failed ASSERT can leave a test while the child still runs, so it is killed and reaped
        // here. The guard matters: kill with -1 would signal every process the user may signal,
        // and the id of a reaped child may already belong to another process.
        ~Program()
        {
            if (pid > 0 && ! exited)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        bool started() const { return pid > 0; }

        /** Waits until its window is on the display: by then it catches SIGTERM. Generous: on a machine loaded
            with other builds and tests, a start once showed no window within 30 s. */
        bool waitForWindow()
        {
            // An exit also ends the wait, so a crash at startup fails at once instead of after
            // three minutes; the last condition turns that case into false.
            return qltest::pumpUntil ([this] { return hasWindowOf (pid) || hasExited(); }, 180000) && ! exited;
        }

        /** Where each of its threads waits, read from /proc, so that a start that never shows a window says
            where it stands. */
        std::string describeThreads() const
        {
            std::string text;
            for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task")
                                        .findChildFiles (juce::File::findDirectories, false))
            {
                const auto stat = task.getChildFile ("stat").loadFileAsString();
                // The name in parentheses may itself hold spaces or brackets, so the state is
                // sought after the last one: "812 (my app) S 790" gives "S 790", then "S".
                const auto state =
                    stat.fromLastOccurrenceOf (") ", false, false).upToFirstOccurrenceOf (" ", false, false);
                text += (task.getChildFile ("comm").loadFileAsString().trim() + " " + state + " "
                         + task.getChildFile ("wchan").loadFileAsString().trim() + "; ")
                            .toStdString();
            }
            return text;
        }

        // Call only after started() has returned true, since a pid of -1 would address other
        // processes.
        void terminate (int signal = SIGTERM) { kill (pid, signal); }

        /** The exit status once it ends within the timeout, else -1. */
        int waitForExit (int timeoutMs = 120000)
        {
            qltest::pumpUntil ([this] { return hasExited(); }, timeoutMs);
            // Death by an uncaught signal also gives -1, because WIFEXITED is false then, so
            // comparing with 0 proves an orderly quit.
            return exited && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }

    private:
        bool hasExited()
        {
            // WNOHANG gives 0 while the child runs and its pid once, when it is reaped. The flag
            // remembers that, as a later call could no longer find the child.
            if (! exited && waitpid (pid, &status, WNOHANG) == pid)
                exited = true;
            return exited;
        }

        pid_t pid = -1;
        int status = 0;
        bool exited = false;
    };

    class StandaloneProgram : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            home = qltest::makeTempFolder ("program-home");
            stateFile = home.getChildFile (".config/Quenlark/Veltrace 2/state.qlx");
        }

        /** Starts the program, waits for its window and stops it with the signal. */
        void runOnce (int signal = SIGTERM)
        {
            // A failed ASSERT returns from this function only; the calling test carries on to its
            // own checks.
            Program program (home);
            ASSERT_TRUE (program.started());
            ASSERT_TRUE (program.waitForWindow()) << program.describeThreads();
            program.terminate (signal);
            EXPECT_EQ (program.waitForExit(), 0);
        }

        static bool systemHasMidiInputs() { return ! juce::MidiInput::getAvailableDevices().isEmpty(); }

        juce::File home, stateFile;
    };

    TEST_F (StandaloneProgram, StartsQuitsOnSigtermAndWritesItsStateFile)
    {
        runOnce();

        juce::MemoryBlock bytes;
        ASSERT_TRUE (stateFile.loadFileAsData (bytes));
        auto root = QLXmlGuard::parse (bytes.getData(), bytes.getSize());
        ASSERT_NE (root, nullptr);
        // Serialising the parsed tree again must give the same bytes, so the file is exactly in
        // the form that QLPresetFile writes.
        EXPECT_EQ (QLPresetFile::toBytes (*root), bytes);
        EXPECT_EQ (root->getTagName(), pluginStateTag);
        EXPECT_TRUE (root->hasAttribute ("editor-h"));
        EXPECT_NE (root->getChildByName ("sequencer"), nullptr);

        // Fetched by position, not by name, so the test also fails if anything is written after
        // the settings.
        auto* settings = root->getChildElement (root->getNumChildElements() - 1);
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (settings->getTagName(), "Settings");
        EXPECT_NE (settings->getChildByName ("MIDI-Inputs"), nullptr);
        // The two tags differ only in case: the outer element holds the inner one.
        auto* mappings = settings->getChildByName ("midiMappings");
        ASSERT_NE (mappings, nullptr);
        EXPECT_NE (mappings->getChildByName ("MidiMappings"), nullptr);
        if (! systemHasMidiInputs())
        {
            EXPECT_EQ (settings->getChildByName ("DEVICESETUP"), nullptr) << "no device was chosen";
        }
    }

    TEST_F (StandaloneProgram, QuitsOnSigintAsOnSigterm)
    {
        runOnce (SIGINT);
        auto root = QLXmlGuard::parseFile (stateFile);
        ASSERT_NE (root, nullptr);
        EXPECT_NE (root->getChildByName ("Settings"), nullptr);
    }

    TEST_F (StandaloneProgram, WritesADeviceSetupAndMappingsBackUnchanged)
    {
        const auto settingsText = juce::String (
            "<Settings><DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Veltrace Test Output\" "
            "audioInputDeviceName=\"Veltrace Test Input\" audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\"/>"
            "<MIDI-Inputs/><midiMappings midiInputChannel=\"3\"><MidiMappings version=\"1\"><Mapping "
            "name=\"Complexity\" cId=\"13\" cc=\"20\" ccMode=\"1\"/></MidiMappings></midiMappings></Settings>");
        const auto given = juce::parseXML (settingsText);
        ASSERT_NE (given, nullptr);
        juce::XmlElement file (pluginStateTag);
        // The parent owns and deletes its children, so it gets a copy, and given stays intact for
        // the comparisons below.
        file.addChildElement (new juce::XmlElement (*given));
        ASSERT_TRUE (stateFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (QLPresetFile::writeDocument (stateFile, file));

        runOnce();

        auto root = QLXmlGuard::parseFile (stateFile);
        ASSERT_NE (root, nullptr);
        auto* settings = root->getChildByName ("Settings");
        ASSERT_NE (settings, nullptr);
        auto* setup = settings->getChildByName ("DEVICESETUP");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (settings->getFirstChildElement(), setup);
        // With false the order of attributes counts as well.
        EXPECT_TRUE (
            settings->getChildByName ("midiMappings")->isEquivalentTo (given->getChildByName ("midiMappings"), false));

        // The skip ends the test here, so the checks above run on every machine and those below
        // only where no MIDI input can alter the setup.
        if (systemHasMidiInputs())
            GTEST_SKIP() << "this computer's first MIDI input is on and part of the device setup";

        EXPECT_TRUE (setup->isEquivalentTo (given->getChildByName ("DEVICESETUP"), false)) << setup->toString();
        EXPECT_EQ (settings->getChildByName ("MIDI-Inputs")->getNumChildElements(), 0);
    }

    TEST_F (StandaloneProgram, TwoInstancesQuittingAtOnceLeaveOneWholeFile)
    {
        // Both share one home and so one state file. Both windows must be up before the first
        // signal, so that the two quits can overlap.
        Program first (home), second (home);
        ASSERT_TRUE (first.started());
        ASSERT_TRUE (second.started());
        ASSERT_TRUE (first.waitForWindow()) << first.describeThreads();
        ASSERT_TRUE (second.waitForWindow()) << second.describeThreads();
        first.terminate();
        second.terminate();
        EXPECT_EQ (first.waitForExit(), 0);
        EXPECT_EQ (second.waitForExit(), 0);

        auto root = QLXmlGuard::parseFile (stateFile);
        ASSERT_NE (root, nullptr);
        EXPECT_NE (root->getChildByName ("Settings"), nullptr);
        // Temporary files sit beside the target, hidden, with its name in theirs.
        EXPECT_EQ (stateFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*state.qlx*").size(),
                   1)
            << "no temporary file left";
    }
} // namespace
