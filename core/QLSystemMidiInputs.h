#pragma once

#include "core/QLMidiInputs.h"

/** The computer's MIDI inputs: the framework's device list, opened and routed by the device manager.
    An identifier the system does not list is never enabled, because the device manager rewrites its
    saved setup even when an input fails to open. [message thread] */
class QLSystemMidiInputs : public QLMidiInputs
{
public:
    QLSystemMidiInputs() = default;
    ~QLSystemMidiInputs() override = default;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    bool isEnabled (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) override;
    /** False, and nothing enabled, for an identifier the system does not list. */
    bool enable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) override;
    void disable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) override;
    void addCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                      juce::MidiInputCallback* callback) override;
    void removeCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                         juce::MidiInputCallback* callback) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QLSystemMidiInputs)
};
