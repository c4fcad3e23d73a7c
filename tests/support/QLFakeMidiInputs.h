/*
 * Replaces the application's access to MIDI inputs by lists in memory, so a test can decide which
 * devices exist and which fail to open. Calls change or read those lists and are counted or
 * recorded, and the test reads the results from the public fields. The device manager passed to
 * the calls is ignored, and no MIDI message is ever delivered. ScopedMidiInputs makes such a
 * source the one in use for as long as it lives.
 */
#pragma once

#include "core/QLMidiInputs.h"

#include <vector>

namespace qltest
{
    /** MIDI inputs of the test's own: a device list it sets, inputs it enables without opening
        anything, and a record of every routing call. */
    class FakeMidiInputs : public QLMidiInputs
    {
    public:
        struct Route
        {
            juce::String identifier;
            // Kept to be compared by the test; it is neither owned nor called here.
            juce::MidiInputCallback* callback;
        };

        juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override
        {
            ++listQueries;
            return devices;
        }
        bool isEnabled (juce::AudioDeviceManager&, const juce::String& identifier) override
        {
            return enabled.contains (identifier);
        }
        bool enable (juce::AudioDeviceManager&, const juce::String& identifier) override
        {
            // Counted before the refusal, so failed attempts show too. Enabling the same input
            // twice gives 2 calls but one entry in enabled.
            ++enableCalls;
            if (unopenable.contains (identifier))
                return false;
            enabled.addIfNotAlreadyThere (identifier);
            return true;
        }
        void disable (juce::AudioDeviceManager&, const juce::String& identifier) override
        {
            ++disableCalls;
            enabled.removeString (identifier);
        }
        void addCallback (juce::AudioDeviceManager&, const juce::String& identifier,
                          juce::MidiInputCallback* callback) override
        {
            // A log, not a list of live routes: removeCallback() adds to its own log and leaves
            // this one as it is.
            added.push_back ({ identifier, callback });
        }
        void removeCallback (juce::AudioDeviceManager&, const juce::String& identifier,
                             juce::MidiInputCallback* callback) override
        {
            removed.push_back ({ identifier, callback });
        }

        juce::Array<juce::MidiDeviceInfo> devices;
        // Identifiers in unopenable make enable() return false, like a device that another program
        // holds.
        juce::StringArray enabled, unopenable;
        std::vector<Route> added, removed;
        int enableCalls = 0, disableCalls = 0, listQueries = 0;
    };

    /** Makes a source the process-wide one for its lifetime. */
    class ScopedMidiInputs
    {
    public:
        // The source isn't owned and must outlive this object. Use one at a time, since the
        // destructor installs null and not the source that was there before.
        explicit ScopedMidiInputs (QLMidiInputs& source) { QLMidiInputs::install (&source); }
        ~ScopedMidiInputs() { QLMidiInputs::install (nullptr); }

        JUCE_DECLARE_NON_COPYABLE (ScopedMidiInputs)
    };
} // namespace qltest
