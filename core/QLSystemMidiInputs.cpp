#include "core/QLSystemMidiInputs.h"

#include <algorithm>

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
    const auto devices = getAvailableDevices();
    const auto listed = std::any_of (devices.begin(), devices.end(),
                                     [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });

    if (identifier.isEmpty() || ! listed)
        return false;

    deviceManager.setMidiInputDeviceEnabled (identifier, true);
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
