/*
 * Tests the watcher that polls for MIDI devices and notifies listeners when the reported list
 * differs from the one it holds. A supplier passed to the constructor returns a list the test
 * rewrites, and the timer callback is called by hand, so no test waits for the two-second
 * interval. An empty report does not replace a known list.
 */
#include "core/QLMidiManager.h"
#include "core/QLProcessor.h"

#include "QLTestSupport.h"

#include <vector>

namespace
{
    using MidiManagerTest = qltest::MessageThreadTest;
    using DeviceList = juce::Array<juce::MidiDeviceInfo>;

    struct ChangeCounter : QLMidiManager::Listener
    {
        void midiDevicesChanged() override { ++calls; }
        int calls = 0;
    };

    const juce::MidiDeviceInfo keys { "Keys", "hw:1" };
    const juce::MidiDeviceInfo pads { "Pads", "hw:2" };
    // Shares its name with keys, so just the identifier tells the two apart.
    const juce::MidiDeviceInfo keysOnOtherPort { "Keys", "hw:3" };

    juce::StringArray describe (const DeviceList& list)
    {
        juce::StringArray result;
        for (const auto& d : list)
            result.add (d.name + "@" + d.identifier);
        return result;
    }
} // namespace

TEST_F (MidiManagerTest, PollingFollowsTheDeviceListAndKeepsTheLastNonEmptyOne)
{
    struct Step
    {
        const char* name;
        DeviceList reported;
        DeviceList expected;
        int notifications;
    };

    // Rows build on each other, as each starts from the list the previous one left. The empty
    // report keeps pads and stays silent, so when pads returns it equals the kept list and there
    // is again no notification. A new order alone counts as a change.
    const Step steps[] = {
        { "unchanged", { keys }, { keys }, 0 },
        { "plugged in", { keys, pads }, { keys, pads }, 1 },
        { "same devices in another order", { pads, keys }, { pads, keys }, 1 },
        { "one of two unplugged", { pads }, { pads }, 1 },
        { "last device unplugged", {}, { pads }, 0 },
        { "plugged in again", { pads }, { pads }, 0 },
        { "another device", { keys }, { keys }, 1 },
        { "same name, other identifier", { keysOnOtherPort }, { keysOnOtherPort }, 1 },
    };

    QLProcessor p;
    DeviceList reported { keys };
    QLMidiManager watcher (p.getManager(), [&reported] { return reported; });
    ChangeCounter counter;
    watcher.addListener (&counter);

    EXPECT_TRUE (watcher.isTimerRunning());
    EXPECT_EQ (watcher.getTimerInterval(), 2000);
    EXPECT_EQ (describe (watcher.getDevices()), describe ({ keys }));

    for (const auto& step : steps)
    {
        reported = step.reported;
        counter.calls = 0;
        watcher.timerCallback();
        EXPECT_EQ (describe (watcher.getDevices()), describe (step.expected)) << step.name;
        EXPECT_EQ (counter.calls, step.notifications) << step.name;
    }

    // The counter is destroyed before the watcher, so it has to be unregistered first.
    watcher.removeListener (&counter);
}

TEST_F (MidiManagerTest, StartsWithWhateverIsPresentWithoutNotifying)
{
    QLProcessor p;
    DeviceList reported;
    int queries = 0;
    QLMidiManager watcher (p.getManager(),
                           [&]
                           {
                               ++queries;
                               return reported;
                           });
    ChangeCounter counter;
    watcher.addListener (&counter);

    EXPECT_EQ (queries, 1);
    EXPECT_TRUE (watcher.getDevices().isEmpty());

    // Nothing was queued at construction either.
    qltest::pumpMessages (20);
    EXPECT_EQ (counter.calls, 0);

    watcher.timerCallback();
    EXPECT_EQ (counter.calls, 0);

    reported = { pads };
    watcher.timerCallback();
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ (describe (watcher.getDevices()), describe ({ pads }));
    // One query at construction and one for each of the two polls; reading getDevices adds none.
    EXPECT_EQ (queries, 3);

    watcher.removeListener (&counter);
}

TEST_F (MidiManagerTest, TheManagersWatcherReadsTheSystemInputs)
{
    QLProcessor p;
    auto& watcher = p.getManager().getMidiManager();
    EXPECT_TRUE (watcher.isTimerRunning());
    EXPECT_EQ (watcher.getTimerInterval(), QLMidiManager::pollIntervalMs);
    // Compares with the machine's real list, so the check also works where no device is attached.
    EXPECT_EQ (describe (watcher.getDevices()), describe (juce::MidiInput::getAvailableDevices()));
}
