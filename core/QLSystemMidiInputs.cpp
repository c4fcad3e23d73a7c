/*
 * Passes each MIDI input request on to JUCE: the device list comes from juce::MidiInput, and
 * everything else goes to the device manager the caller supplies, so no state is kept here.
 * Enabling a device and attaching a callback are separate calls, both keyed by the device
 * identifier.
 */
#include "core/QLSystemMidiInputs.h"

juce::Array<juce::MidiDeviceInfo> QLSystemMidiInputs::getAvailableDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

bool QLSystemMidiInputs::isEnabled (juce::AudioDeviceManager& deviceManager, const juce::String& identifier)
{
    return deviceManager.isMidiInputDeviceEnabled (identifier);
}

bool QLSystemMidiInputs::enable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier)
{
    deviceManager.setMidiInputDeviceEnabled (identifier, true);
    // The setter returns nothing, so the state is read back: false means the device did not become
    // enabled.
    return deviceManager.isMidiInputDeviceEnabled (identifier);
}

void QLSystemMidiInputs::disable (juce::AudioDeviceManager& deviceManager, const juce::String& identifier)
{
    deviceManager.setMidiInputDeviceEnabled (identifier, false);
}

void QLSystemMidiInputs::addCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                                      juce::MidiInputCallback* callback)
{
    deviceManager.addMidiInputDeviceCallback (identifier, callback);
}

void QLSystemMidiInputs::removeCallback (juce::AudioDeviceManager& deviceManager, const juce::String& identifier,
                                         juce::MidiInputCallback* callback)
{
    deviceManager.removeMidiInputDeviceCallback (identifier, callback);
}
