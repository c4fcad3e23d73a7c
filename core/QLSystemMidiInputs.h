/*
 * Implements the QLMidiInputs interface without data of its own: apart from the listing, the calls
 * take the device manager to act on and the identifier of one device.
 */
#pragma once

#include "core/QLMidiInputs.h"

/** The computer's MIDI inputs, opened through the device manager. [message thread] */
class QLSystemMidiInputs : public QLMidiInputs
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    bool isEnabled (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) override;
    /* Returns whether the device is enabled afterwards, so it is also true for one that was
       enabled before. */
    bool enable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) override;
    void disable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier) override;
    void addCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                      juce::MidiInputCallback* callback) override;
    void removeCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                         juce::MidiInputCallback* callback) override;
};
