/*
 * Runs QLStandaloneHolder against fake audio devices, fake MIDI inputs and a state file that
 * belongs to the test. Data goes in a circle: the file is read when a holder is built and decides
 * the audio device, the enabled inputs and the controller mappings, and saveState() writes these
 * back. The file and the inputs outlive a holder, so a second start() in a test acts as the
 * program's next run. A missing file, an unreadable one and a readable one that lacks entries lead
 * to different starts, and many tests pin down those differences.
 */
#include "QLStandaloneTestSupport.h"
#include "core/QLConstants.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLProcessor.h"
#include "core/QLXmlGuard.h"
#include "presets/QLPresetFile.h"
#include "ui/foundation/QLEditor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
    // Owns the holder under test. The helpers that reach through it, such as deviceName() and
    // collector(), need start() to have run; the file helpers work without a holder.
    class StandaloneHolder : public standalonetest::StandaloneTest
    {
    protected:
        void TearDown() override
        {
            // GoogleTest calls TearDown() before the fixture's members are destroyed, so the
            // holder is dropped here while what the base class gave it still stands.
            holder.reset();
            StandaloneTest::TearDown();
        }

        QLStandaloneHolder& start()
        {
            // make_unique would build the new holder before the assignment destroyed the old one;
            // the reset keeps two from being alive at once.
            holder.reset();
            holder = std::make_unique<QLStandaloneHolder> (options());
            return *holder;
        }

        juce::String deviceName() const
        {
            auto* device = holder->getDeviceManager().getCurrentAudioDevice();
            return device != nullptr ? device->getName() : juce::String();
        }

        QLMidiMappingsManager& mappings() { return holder->getProcessor().getManager().getMidiMappingsManager(); }
        // The address belongs to the current holder, so it has to be fetched again after another
        // start() before routes are counted with it.
        juce::MidiInputCallback* collector() { return &holder->getMidiMessageCollector(); }

        /** Writes a state file whose settings hold the given children and attributes. */
        void writeState (const juce::String& settingsXml, const juce::String& rootTag = pluginStateTag)
        {
            writeText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + " editor-h=\"500\">" + settingsXml
                       + "</" + rootTag + ">");
        }

        void writeText (const juce::String& text)
        {
            ASSERT_TRUE (stateFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (stateFile.replaceWithText (text));
        }

        // Gives a copy, because root owns its children and is destroyed on return. Null stands for
        // a file that cannot be parsed as well as for a missing Settings element.
        std::unique_ptr<juce::XmlElement> readSettings()
        {
            auto root = QLXmlGuard::parseFile (stateFile);
            if (root == nullptr)
                return nullptr;
            auto* settings = root->getChildByName ("Settings");
            return settings != nullptr ? std::make_unique<juce::XmlElement> (*settings) : nullptr;
        }

        juce::StringArray savedInputs()
        {
            juce::StringArray ids;
            if (auto settings = readSettings())
                if (auto* list = settings->getChildByName ("MIDI-Inputs"))
                    for (auto* i : list->getChildIterator())
                    {
                        EXPECT_EQ (i->getTagName(), "I");
                        ids.add (i->getAllSubText());
                    }
            return ids;
        }

        /** The mappings part of a state with CC 20 learned for "Complexity" and channel 3. */
        static juce::String learnedMappings (const juce::String& tag = "midiMappings")
        {
            QLProcessor scratch;
            auto& m = scratch.getManager().getMidiMappingsManager();
            m.setControllerCC (13, 20);
            m.setMidiInputChannel (3);
            juce::XmlElement element (tag);
            m.saveToXml (&element, false);
            return element.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
        }

        std::unique_ptr<QLStandaloneHolder> holder;
    };

    TEST_F (StandaloneHolder, FirstStartOpensTheDefaultDevicesAndOnlyTheFirstInput)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        start();

        EXPECT_EQ (deviceName(), "Fake Device 1");
        auto* device = holder->getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (inputs.enabled, juce::StringArray ("a"));
        EXPECT_EQ (inputs.countRoutes ("a", collector()), 1);
        EXPECT_EQ (inputs.countAllRoutes(), 1);
        ASSERT_NE (holder->getEditor(), nullptr);
        EXPECT_EQ (holder->getProcessor().wrapperType, juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_EQ (juce::PluginHostType::getPluginLoadedAs(), juce::AudioProcessor::wrapperType_Standalone);

        // The device starts on the processor: the player prepared it at the device's rate.
        EXPECT_EQ (holder->getProcessor().getSampleRate(), 44100.0);

        ASSERT_TRUE (holder->saveState());
        auto settings = readSettings();
        ASSERT_NE (settings, nullptr);
        // The device manager has no setup of its own to save until a device is chosen explicitly,
        // so the audio-device attribute is all that records the default one.
        EXPECT_EQ (settings->getChildByName ("DEVICESETUP"), nullptr);
        EXPECT_EQ (settings->getStringAttribute ("audio-device"), "Fake Device 1");
        EXPECT_EQ (savedInputs(), juce::StringArray ("a"));
    }

    TEST_F (StandaloneHolder, NoInputAtAllIsFine)
    {
        start();
        EXPECT_TRUE (inputs.enabled.isEmpty());
        EXPECT_EQ (inputs.countAllRoutes(), 0);
        ASSERT_TRUE (holder->saveState());
        EXPECT_TRUE (savedInputs().isEmpty());
    }

    TEST_F (StandaloneHolder, StateFileHasItsLayoutAndTheDocumentFormat)
    {
        inputs.plugIn ("a");
        start();
        mappings().setControllerCC (13, 20);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        holder->getDeviceManager().getAudioDeviceSetup (setup);
        setup.outputDeviceName = setup.inputDeviceName = "Fake Device 2";
        // The second argument marks the setup as chosen by the user, which makes the device
        // manager write a DEVICESETUP element. The returned text is an error message, empty on
        // success.
        ASSERT_TRUE (holder->getDeviceManager().setAudioDeviceSetup (setup, true).isEmpty());
        ASSERT_TRUE (holder->saveState());

        juce::MemoryBlock bytes;
        ASSERT_TRUE (stateFile.loadFileAsData (bytes));
        auto root = QLXmlGuard::parse (bytes.getData(), bytes.getSize());
        ASSERT_NE (root, nullptr);
        // Parsing and writing again must give the same bytes, so this compares line ends,
        // indentation and encoding at once.
        EXPECT_EQ (QLPresetFile::toBytes (*root), bytes) << "written in the document text format";
        EXPECT_TRUE (bytes.toString().contains ("\r\n"));

        EXPECT_EQ (root->getTagName(), pluginStateTag);
        EXPECT_TRUE (root->hasAttribute ("editor-h"));
        EXPECT_NE (root->getChildByName ("sequencer"), nullptr);
        EXPECT_EQ (root->getChildByName ("midiMappings"), nullptr) << "mappings live in the settings only";

        auto* settings = root->getChildElement (root->getNumChildElements() - 1);
        ASSERT_NE (settings, nullptr);
        ASSERT_EQ (settings->getTagName(), "Settings");
        EXPECT_EQ (settings->getStringAttribute ("audio-device"), "Fake Device 2");
        juce::StringArray tags;
        for (auto* child : settings->getChildIterator())
            tags.add (child->getTagName());
        EXPECT_EQ (tags, juce::StringArray ({ "DEVICESETUP", "MIDI-Inputs", "midiMappings" }));
        EXPECT_EQ (settings->getChildByName ("DEVICESETUP")->getStringAttribute ("audioOutputDeviceName"),
                   "Fake Device 2");
        auto* saved = settings->getChildByName ("midiMappings");
        EXPECT_EQ (saved->getChildByName ("MidiMappings")->getNumChildElements(), 1);
        EXPECT_TRUE (saved->hasAttribute ("midiInputChannel"));

        // The next start opens the chosen device again.
        start();
        EXPECT_EQ (deviceName(), "Fake Device 2");
        EXPECT_EQ (mappings().getMapping (13).cc, 20);
    }

    TEST_F (StandaloneHolder, OnlyMissingFoldersAreMadeBeforeTheWrite)
    {
        inputs.plugIn ("a");
        start();
        ASSERT_FALSE (stateFile.getParentDirectory().exists());

        // The write itself fails: no empty state file is left for the next start to read as unreadable.
        holder.reset();
        auto o = options();
        // A writer that fails without touching the disk. What exists afterwards is therefore the
        // work of saveState() itself.
        o.writeDocument = [] (const juce::File&, const juce::XmlElement&) { return false; };
        holder = std::make_unique<QLStandaloneHolder> (o);
        EXPECT_FALSE (holder->saveState());
        EXPECT_TRUE (stateFile.getParentDirectory().isDirectory());
        EXPECT_FALSE (stateFile.exists());

        start();
        // A folder without a file counts as a first start, which enables the first input. An empty
        // file would count as unreadable and enable none.
        EXPECT_EQ (inputs.enabled, juce::StringArray ("a")) << "still a first start";
    }

    TEST_F (StandaloneHolder, AFailedWriteLeavesThePreviousFileAsItWas)
    {
        inputs.plugIn ("a");
        start();
        ASSERT_TRUE (holder->saveState());
        juce::MemoryBlock before;
        ASSERT_TRUE (stateFile.loadFileAsData (before));

        // The real writer, with the process's file size limit below the document's size: the disk fills
        // in the middle of the write.
        holder.reset();
        auto o = options();
        o.writeDocument = [] (const juce::File& target, const juce::XmlElement& root)
        {
            // The limit and the signal handling apply to the whole process, so both old values are
            // kept and put back before the lambda returns; later file writes depend on it.
            rlimit old {};
            getrlimit (RLIMIT_FSIZE, &old);
            // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it
            // lets the write fail with an error instead, so this has to come before the limit
            // drops and be undone after the limit is back.
            auto* previous = std::signal (SIGXFSZ, SIG_IGN);
            rlimit small = old;
            // Only the soft limit is lowered: an ordinary process could not raise a lowered hard
            // limit again.
            small.rlim_cur = 200;
            setrlimit (RLIMIT_FSIZE, &small);
            const auto ok = QLPresetFile::writeDocument (target, root);
            setrlimit (RLIMIT_FSIZE, &old);
            std::signal (SIGXFSZ, previous);
            return ok;
        };
        holder = std::make_unique<QLStandaloneHolder> (o);
        // The new mapping makes the document differ from the file on disk, so equal bytes below
        // cannot come from writing the same content twice.
        mappings().setControllerCC (13, 20);
        EXPECT_FALSE (holder->saveState());

        juce::MemoryBlock after;
        ASSERT_TRUE (stateFile.loadFileAsData (after));
        EXPECT_EQ (after, before);
        // The one visible entry is the state file; the search after it covers names that start
        // with a dot, which this count leaves out.
        EXPECT_EQ (stateFile.getParentDirectory().getNumberOfChildFiles (
                       juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
                   1);
        EXPECT_EQ (stateFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0)
            << "no temporary file left";
    }

    // bytes is a std::string so that a case can hold text that is not valid UTF-8; name becomes
    // the suffix of the test's name.
    struct UnusableCase
    {
        const char* name;
        std::string bytes;
    };

    // GoogleTest finds this function by its name and argument types and uses it to print the
    // parameter, which keeps raw bytes out of the test output.
    void PrintTo (const UnusableCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class UnusableStateFile : public StandaloneHolder, public ::testing::WithParamInterface<UnusableCase>
    {
    };

    // Unlike a missing file, a file that exists but cannot be used leaves every MIDI input off,
    // even the first.
    TEST_P (UnusableStateFile, GivesDefaultDevicesNoInputAndUntouchedMappings)
    {
        inputs.plugIn ("a");
        ASSERT_TRUE (stateFile.getParentDirectory().createDirectory());
        {
            // The inner scope closes the stream, and with it writes out its buffer, before the
            // holder reads the file.
            juce::FileOutputStream out (stateFile);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (out.write (GetParam().bytes.data(), GetParam().bytes.size()));
        }
        // For the empty case this makes sure there is a file at all, since none would make it a
        // first start.
        ASSERT_TRUE (stateFile.existsAsFile());
        start();

        EXPECT_EQ (deviceName(), "Fake Device 1");
        EXPECT_TRUE (inputs.enabled.isEmpty());
        EXPECT_EQ (inputs.countAllRoutes(), 0);
        EXPECT_EQ (mappings().getMapping (13).cc, QLMidiMapping::unassigned);
        EXPECT_EQ (mappings().getMidiInputChannel(), 0);
    }

    // The device, the mapping and the channel all differ from the defaults, so a value taken from
    // an unusable file would show in the test above.
    const juce::String settingsWithEverything = "<Settings audio-device=\"Fake Device 2\"><DEVICESETUP "
                                                "deviceType=\"Fake\" audioOutputDeviceName=\"Fake Device 2\" "
                                                "audioInputDeviceName=\"Fake Device 2\"/><MIDI-Inputs><I>a</I></"
                                                "MIDI-Inputs><midiMappings midiInputChannel=\"3\"><MidiMappings "
                                                "version=\"1\"><Mapping name=\"Complexity\" cId=\"13\" cc=\"20\" "
                                                "ccMode=\"1\"/></MidiMappings></midiMappings></Settings>";

    std::string inRoot (const juce::String& content, const std::string& prefix = {})
    {
        return prefix + "<quenlark.veltrace2_State>" + content.toStdString() + "</quenlark.veltrace2_State>";
    }

    // Truncated stops after 60 characters, inside the audio-device value at "Fake Devic".
    // NoSettings renames the opening and closing tag alike, so the document stays well formed and
    // just lacks the element. InvalidUtf8 puts its bad bytes in a comment behind the root, with
    // all elements intact, and the whole file is still refused.
    INSTANTIATE_TEST_SUITE_P (
        Cases, UnusableStateFile,
        ::testing::Values (
            UnusableCase { "Empty", "" }, UnusableCase { "NotXml", "state of the art" },
            UnusableCase { "Truncated", inRoot (settingsWithEverything).substr (0, 60) },
            UnusableCase { "ForeignRoot",
                           "<ZUrevuvediRed>" + settingsWithEverything.toStdString() + "</ZUrevuvediRed>" },
            UnusableCase { "NoSettings", inRoot ("<Other/>" + settingsWithEverything.replace ("Settings", "Setting")) },
            UnusableCase { "DocumentType", inRoot (settingsWithEverything, "<!DOCTYPE x [<!ENTITY e \"a\">]>") },
            UnusableCase { "InvalidUtf8", inRoot (settingsWithEverything) + "<!-- \xff\xfe -->" }),
        [] (const ::testing::TestParamInfo<UnusableCase>& param) { return std::string (param.param.name); });

    TEST_F (StandaloneHolder, TheSameSettingsAreReadWhenWellFormed)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        // Input b is listed because a would be enabled without any list, as the first input, and
        // prove nothing.
        writeState (settingsWithEverything.replace ("<I>a</I>", "<I>b</I>"));
        start();
        EXPECT_EQ (deviceName(), "Fake Device 2");
        EXPECT_EQ (inputs.enabled, juce::StringArray ("b"));
        EXPECT_EQ (mappings().getMapping (13).cc, 20);
        EXPECT_EQ (mappings().getMidiInputChannel(), 3);
    }

    TEST_F (StandaloneHolder, TagsInAnotherLetterCaseAreRead)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        // replace() tells upper from lower case, so midiMappings changes while the inner
        // MidiMappings element and the attribute names keep theirs.
        auto settings = settingsWithEverything.replace ("<I>a</I>", "<i>b</i>")
                            .replace ("Settings", "settings")
                            .replace ("DEVICESETUP", "deviceSetup")
                            .replace ("MIDI-Inputs", "midi-inputs")
                            .replace ("midiMappings", "MIDIMAPPINGS");
        writeState (settings, "QUENLARK.VELTRACE2_STATE");
        start();
        EXPECT_EQ (deviceName(), "Fake Device 2");
        EXPECT_EQ (inputs.enabled, juce::StringArray ("b"));
        EXPECT_EQ (mappings().getMapping (13).cc, 20);
        EXPECT_EQ (mappings().getMidiInputChannel(), 3);
    }

    TEST_F (StandaloneHolder, ThePreferredDeviceNameDeviceDefaultMeansNone)
    {
        struct Case
        {
            juce::String value;
            juce::String opened;
        };
        for (const auto& c : { Case { "Fake Device 2", "Fake Device 2" }, Case { "DeviceDefault", "Fake Device 1" },
                               Case { "Gone", "Fake Device 1" }, Case { "", "Fake Device 1" } })
        {
            // From the second round on, the previous holder is still alive here and goes in
            // start(), so the loop relies on a holder not saving when it is destroyed.
            writeState ("<Settings audio-device=\"" + c.value + "\"/>");
            start();
            EXPECT_EQ (deviceName(), c.opened) << c.value;
        }
    }

    TEST_F (StandaloneHolder, ASavedDeviceThatIsGoneFallsBackToTheDefault)
    {
        writeState ("<Settings><DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Unplugged\" "
                    "audioInputDeviceName=\"Unplugged\"/></Settings>");
        start();
        EXPECT_EQ (deviceName(), "Fake Device 1");
    }

    TEST_F (StandaloneHolder, AMissingOrEmptyInputListEnablesExactlyTheFirstInput)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        for (const auto& settings :
             { juce::String ("<Settings/>"), juce::String ("<Settings><MIDI-Inputs/></Settings>"),
               juce::String ("<Settings><MIDI-Inputs>text only</MIDI-Inputs></Settings>") })
        {
            holder.reset();
            // The fake's list outlives the holder; without clearing it, an a left from the round
            // before would satisfy the check.
            inputs.enabled.clear();
            writeState (settings);
            start();
            EXPECT_EQ (inputs.enabled, juce::StringArray ("a")) << settings;
            EXPECT_EQ (inputs.countRoutes ("a", collector()), 1) << settings;
            EXPECT_EQ (inputs.countAllRoutes(), 1) << settings;
        }
    }

    TEST_F (StandaloneHolder, ListedInputsAreReadByTheirTextWhateverTheirTag)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        inputs.plugIn ("c");
        writeState ("<Settings><MIDI-Inputs><I>c</I><Input>a</Input></MIDI-Inputs></Settings>");
        start();
        inputs.enabled.sort (false);
        EXPECT_EQ (inputs.enabled, juce::StringArray ({ "a", "c" }));
        EXPECT_EQ (inputs.countRoutes ("a", collector()), 1);
        EXPECT_EQ (inputs.countRoutes ("c", collector()), 1);
        EXPECT_EQ (inputs.countAllRoutes(), 2);

        ASSERT_TRUE (holder->saveState());
        EXPECT_EQ (savedInputs(), juce::StringArray ({ "a", "c" })) << "in the system's order, as \"I\"";
    }

    TEST_F (StandaloneHolder, AnUnpluggedSavedInputStaysOffAndLeavesTheNextFile)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        writeState ("<Settings><MIDI-Inputs><I>gone</I><I>b</I></MIDI-Inputs></Settings>");
        start();
        EXPECT_EQ (inputs.enabled, juce::StringArray ("b"));
        // The call list also shows an attempt to open a missing input, which the enabled list need
        // not show.
        EXPECT_FALSE (inputs.enableCalls.contains ("gone")) << "only inputs present now are opened";
        ASSERT_TRUE (holder->saveState());
        EXPECT_EQ (savedInputs(), juce::StringArray ("b"));
    }

    TEST_F (StandaloneHolder, BlankIdentifiersAreSkipped)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        // One empty entry, one of two spaces and one real one: skipping the blanks must not stop
        // the list from being read to its end.
        writeState ("<Settings><MIDI-Inputs><I></I><I>  </I><I>b</I></MIDI-Inputs></Settings>");
        start();
        EXPECT_EQ (inputs.enabled, juce::StringArray ("b"));
        EXPECT_EQ (inputs.countRoutes ({}, collector()), 0) << "an empty identifier would route every input";
        EXPECT_EQ (inputs.send ("b", collector()), 1);
        EXPECT_EQ (inputs.send ("a", collector()), 0);
    }

    TEST_F (StandaloneHolder, AnInputAlreadyEnabledReachesTheCollectorExactlyOnce)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        // The saved device setup re-enables inputs by itself, listed or not.
        inputs.enabled = juce::StringArray ({ "a", "b" });
        writeState ("<Settings><MIDI-Inputs><I>a</I></MIDI-Inputs></Settings>");
        start();
        // Input a is both listed and already enabled, two grounds for a route; a second route
        // would deliver the message twice and give 2.
        EXPECT_EQ (inputs.send ("a", collector()), 1);
        EXPECT_EQ (inputs.send ("b", collector()), 1) << "enabled inputs are heard";
        ASSERT_TRUE (holder->saveState());
        EXPECT_EQ (savedInputs(), juce::StringArray ({ "a", "b" }));
    }

    TEST_F (StandaloneHolder, TheManagerPartOfTheFileHasNoEffect)
    {
        QLProcessor fresh;
        juce::XmlElement expected (pluginStateTag);
        fresh.getManager().saveStateToXml (&expected, false);

        juce::XmlElement file (pluginStateTag);
        {
            QLProcessor other;
            other.getManager().setEditorHeight (500, false);
            other.getManager().setExtraPanel (1);
            other.getManager().setToolTipsActive (false);
            other.getManager().saveStateToXml (&file, false);
        }
        // A step count is planted both at the root and in the sequencer element, so a read from
        // either place would show.
        file.setAttribute ("numSteps", 3);
        if (auto* sequencer = file.getChildByName ("sequencer"))
            sequencer->setAttribute ("numSteps", 5);
        // Without a Settings element the whole file would be unusable, and the test would pass
        // without proving anything about the manager part.
        file.createNewChildElement ("Settings");
        ASSERT_TRUE (stateFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (QLPresetFile::writeDocument (stateFile, file));

        start();
        juce::XmlElement actual (pluginStateTag);
        holder->getProcessor().getManager().saveStateToXml (&actual, false);
        EXPECT_TRUE (actual.isEquivalentTo (&expected, false)) << actual.toString();
        EXPECT_EQ (holder->getProcessor().getManager().getEditorHeight(), QLManager::defaultEditorHeight);
    }

    TEST_F (StandaloneHolder, TeardownUnroutesTheCollectorFromEveryInputWhileOneSends)
    {
        inputs.plugIn ("a");
        inputs.plugIn ("b");
        start();
        // The settings panel may route further inputs of its own.
        inputs.enable (holder->getDeviceManager(), "b");
        // The holder did not make this route at its start, so teardown has to go over the inputs
        // themselves and not just over those it enabled.
        inputs.addCallback (holder->getDeviceManager(), "b", collector());

        inputs.startSending ("a");
        ASSERT_TRUE (qltest::pumpUntil ([this] { return inputs.sent.load() > 100; }));
        holder.reset();
        EXPECT_EQ (inputs.countAllRoutes(), 0);
        const auto sentAfter = inputs.sent.load();
        // Messages must still flow after the holder is gone: a route left behind would then call
        // into a destroyed collector.
        ASSERT_TRUE (qltest::pumpUntil ([&] { return inputs.sent.load() > sentAfter + 100; }));
        inputs.stopSending();
    }

    TEST_F (StandaloneHolder, AudioCallbacksReachTheProcessorThroughThePlayer)
    {
        start();
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        holder->getDeviceManager().getAudioDeviceSetup (setup);
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        ASSERT_TRUE (holder->getDeviceManager().setAudioDeviceSetup (setup, true).isEmpty());
        // Changing the setup restarts the device, and the player prepares the processor again with
        // the new rate and block size.
        EXPECT_EQ (holder->getProcessor().getSampleRate(), 48000.0);
        EXPECT_EQ (holder->getProcessor().getBlockSize(), 256);

        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        in.clear();
        out.clear();
        for (int i = 0; i < 256; ++i)
            in.setSample (0, i, 0.25f);
        // A marker far above the limit checked below; it survives if the callback leaves the
        // output untouched.
        out.setSample (0, 0, 1000.0f);
        holder->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 256,
                                                  {});
        EXPECT_LT (out.getMagnitude (0, 256), 10.0f) << "the player wrote the processor's output";
    }
} // namespace
