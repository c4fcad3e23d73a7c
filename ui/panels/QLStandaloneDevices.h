#pragma once

#include "core/QLMidiInputs.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** What the settings panel uses of the standalone application's holder, which lives outside the
    plug-in's library. [message thread] */
class QLStandaloneDevices
{
public:
    virtual ~QLStandaloneDevices() = default;

    /** The application's audio and MIDI devices. */
    virtual juce::AudioDeviceManager& getDeviceManager() noexcept = 0;
    /** The collector that every enabled MIDI input feeds (the player's). */
    virtual juce::MidiMessageCollector& getMidiMessageCollector() noexcept = 0;
    /** The MIDI inputs, by default the process-wide source. */
    virtual QLMidiInputs& getMidiInputs() noexcept { return QLMidiInputs::get(); }
};
