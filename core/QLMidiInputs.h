#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The MIDI inputs the program sees and opens. The system's inputs unless a test installs another
    source; the MIDI watcher, the settings panel and the standalone holder all go through it, so they
    see the same devices. */
class QLMidiInputs
{
public:
    virtual ~QLMidiInputs() = default;

    /** The inputs present now, in the system's order. [message thread] */
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;
    /** True when the input is enabled in the device manager. [message thread] */
    virtual bool isEnabled (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) = 0;
    /** Enables the input; false when it could not be opened, and then it stays disabled. [message thread] */
    virtual bool enable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) = 0;
    /** Disables the input. [message thread] */
    virtual void disable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) = 0;
    /** Routes the input's messages to the callback. [message thread] */
    virtual void addCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                              juce::MidiInputCallback* callback) = 0;
    /** Stops routing the input's messages to the callback. [message thread] */
    virtual void removeCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                                 juce::MidiInputCallback* callback) = 0;

    /** The installed source, else the system's. [message thread] */
    static QLMidiInputs& get();
    /** Installs a source (tests); nullptr restores the system's. The caller keeps ownership. [message thread] */
    static void install (QLMidiInputs* source) noexcept;
};
