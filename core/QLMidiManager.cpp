/*
 * Polls the device source on a timer and keeps the last non-empty list. The stored list is
 * replaced before listeners are called, so getDevices() already returns the new devices inside
 * midiDevicesChanged().
 */
#include "core/QLMidiManager.h"

#include "core/QLMidiInputs.h"

namespace
{
    bool sameDevices (const juce::Array<juce::MidiDeviceInfo>& a, const juce::Array<juce::MidiDeviceInfo>& b)
    {
        if (a.size() != b.size())
            return false;

        // Position matters: the same devices in another order count as a change.
        for (int i = 0; i < a.size(); ++i)
            if (a.getReference (i).name != b.getReference (i).name
                || a.getReference (i).identifier != b.getReference (i).identifier)
                return false;

        return true;
    }
} // namespace

QLMidiManager::QLMidiManager (QLManager& m)
    : QLMidiManager (m, {})
{
}

// The first list is read by calling deviceSource, so that member must stay declared before
// devices; initialisation follows declaration order, not the order written here.
QLMidiManager::QLMidiManager (QLManager& m, DeviceSource source)
    : manager (m)
    , deviceSource (source ? std::move (source)
                           : DeviceSource ([] { return QLMidiInputs::get().getAvailableDevices(); }))
    , devices (deviceSource())
{
    (void) manager;
    startTimer (pollIntervalMs);
}

QLMidiManager::~QLMidiManager()
{
    stopTimer();
}

void QLMidiManager::timerCallback()
{
    auto current = deviceSource();

    if (current.isEmpty() || sameDevices (current, devices))
        return;

    devices = std::move (current);
    listeners.call ([] (Listener& l) { l.midiDevicesChanged(); });
}
