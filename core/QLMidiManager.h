#pragma once

#include "core/QLListenerList.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

class QLManager;

/** Watches the MIDI input devices present on the computer and tells its listeners when the set changes.
    It never opens or enables a device. The list is polled every 2000 ms on the message thread; an empty
    result (the last device unplugged) keeps the previous list and tells nobody. Takes no lock. */
class QLMidiManager : private juce::Timer
{
public:
    /** Device list notifications; delivered on the message thread only. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The device list changed; read it with getDevices(). */
        virtual void midiDevicesChanged() {}
    };

    /** Where the device list comes from; by default QLMidiInputs::get(), read at every poll, so a source
        installed later is seen at the next one. */
    using DeviceSource = std::function<juce::Array<juce::MidiDeviceInfo>()>;

    static constexpr int pollIntervalMs = 2000;

    /** Reads the inputs of QLMidiInputs::get() and starts polling; no notification for this first list.
        [message thread] */
    explicit QLMidiManager (QLManager& manager);
    /** As above with another device source (a null source reads QLMidiInputs::get()). [message thread] */
    QLMidiManager (QLManager& manager, DeviceSource source);
    ~QLMidiManager() override;

    /** The last non-empty device list seen, in the order the system reports it. [message thread] */
    const juce::Array<juce::MidiDeviceInfo>& getDevices() const noexcept { return devices; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** One polling step: re-reads the list and notifies when it changed and is not empty. Tests call it
        to drive the timer. [message thread] */
    void timerCallback() override;

    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

private:
    QLManager& manager;
    DeviceSource deviceSource;
    juce::Array<juce::MidiDeviceInfo> devices;
    kiv::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (QLMidiManager)
};
