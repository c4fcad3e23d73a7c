/*
 * Tests the replaceable source of MIDI inputs: a scoped install swaps in a fake, and code that
 * asks for the source, such as the device watcher, sees the fake until the scope ends. The system
 * source is checked against a device manager whose saved setup must stay untouched.
 */
#include "core/QLMidiInputs.h"
#include "core/QLManager.h"
#include "core/QLMidiManager.h"
#include "core/QLProcessor.h"
#include "core/QLSystemMidiInputs.h"

#include "QLFakeMidiInputs.h"
#include "QLTestSupport.h"

namespace
{
    using MidiInputsTest = qltest::MessageThreadTest;

    const juce::MidiDeviceInfo keys { "Keys", "fake-keys" };
    const juce::MidiDeviceInfo pads { "Pads", "fake-pads" };
} // namespace

TEST_F (MidiInputsTest, AnInstalledSourceReplacesTheSystemsUntilRemoved)
{
    auto& system = QLMidiInputs::get();
    EXPECT_NE (dynamic_cast<QLSystemMidiInputs*> (&system), nullptr);

    qltest::FakeMidiInputs fake;
    {
        qltest::ScopedMidiInputs installed (fake);
        EXPECT_EQ (&QLMidiInputs::get(), &fake);
    }
    EXPECT_EQ (&QLMidiInputs::get(), &system);
}

TEST_F (MidiInputsTest, TheWatcherReadsTheInstalledSourceAtEveryPoll)
{
    qltest::FakeMidiInputs fake;
    fake.devices = { keys };
    // Installed before the processor is built, because its watcher reads the list at construction:
    // one device is there without a poll.
    qltest::ScopedMidiInputs installed (fake);

    QLProcessor processor;
    auto& watcher = processor.getManager().getMidiManager();
    ASSERT_EQ (watcher.getDevices().size(), 1);
    EXPECT_EQ (watcher.getDevices()[0].identifier, keys.identifier);

    fake.devices = { keys, pads };
    watcher.timerCallback();
    ASSERT_EQ (watcher.getDevices().size(), 2);
    EXPECT_EQ (watcher.getDevices()[1].identifier, pads.identifier);
}

TEST_F (MidiInputsTest, TheSystemSourceNeverEnablesAnInputItDoesNotList)
{
    // Enabling would make the device manager rewrite its saved setup even though the input cannot open.
    juce::AudioDeviceManager deviceManager;
    QLSystemMidiInputs system;

    for (const auto& identifier : { juce::String ("no-such-input"), juce::String() })
    {
        EXPECT_FALSE (system.enable (deviceManager, identifier)) << identifier;
        EXPECT_FALSE (system.isEnabled (deviceManager, identifier)) << identifier;
    }
    // A device manager with no saved setup returns null here, so a non-null result would mean that
    // enabling had written one.
    EXPECT_EQ (deviceManager.createStateXml(), nullptr) << "the saved setup is untouched";

    // Disabling an unlisted input, or removing a callback from it, must leave the setup alone as
    // well.
    system.disable (deviceManager, "no-such-input");
    system.removeCallback (deviceManager, "no-such-input", nullptr);
    EXPECT_EQ (deviceManager.createStateXml(), nullptr);
}
