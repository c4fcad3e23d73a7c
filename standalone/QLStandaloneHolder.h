#pragma once

#include "ui/panels/QLStandaloneDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

class QLProcessor;
class QLEditor;

/** What a plug-in host would otherwise be, for the standalone application: owns the device manager, the
    processor player, the processor and its editor, feeds the processor from the computer's audio and
    MIDI devices and keeps the state file "state.qlx" (device setup, enabled MIDI inputs, MIDI mappings).
    Built, saved and destroyed on the message thread; the audio callbacks run on the device's thread and
    only forward to the player. */
class QLStandaloneHolder : public juce::AudioIODeviceCallback, public QLStandaloneDevices
{
public:
    /** Name of the state file in the support folder. */
    static constexpr const char* stateFileName = "state.qlx";

    /** What the holder reaches outside itself; an empty field takes the real one. */
    struct Options
    {
        /** Makes the device manager (tests pass one whose device types are fakes); default a plain one. */
        std::function<std::unique_ptr<juce::AudioDeviceManager>()> createDeviceManager;
        /** The state file; default the support folder's "state.qlx". */
        juce::File stateFile;
        /** Writes the state document whole or not at all, true on success; default
            QLPresetFile::writeDocument. */
        std::function<bool (const juce::File&, const juce::XmlElement&)> writeDocument;
    };

    /** Opens the default devices, creates the processor, restores the state file and creates the editor,
        attached to its settings panel. [message thread] */
    QLStandaloneHolder();
    /** As above with the given outside pieces. [message thread] */
    explicit QLStandaloneHolder (Options options);
    /** Unroutes MIDI, stops audio, then deletes the editor, the devices and the processor in that order.
        [message thread] */
    ~QLStandaloneHolder() override;

    /** Writes the state file through a temporary file beside it; false (previous file untouched) when
        the write fails. [message thread] */
    bool saveState();

    /** The application's one processor. [message thread] */
    QLProcessor& getProcessor() noexcept { return *processor; }
    /** The processor's editor, owned here; the window shows it without owning it. [message thread] */
    QLEditor* getEditor() noexcept { return editor.get(); }
    /** Where the state is kept. [any thread] */
    const juce::File& getStateFile() const noexcept { return stateFile; }

    /** The audio and MIDI devices. [message thread] */
    juce::AudioDeviceManager& getDeviceManager() noexcept override { return *deviceManager; }
    /** The player's collector that every enabled MIDI input feeds. [any thread] */
    juce::MidiMessageCollector& getMidiMessageCollector() noexcept override
    {
        return player->getMidiMessageCollector();
    }

    /** Forwarded to the player. [audio thread] */
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    /** Forwarded to the player. [audio thread] */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    /** Forwarded to the player. [audio thread] */
    void audioDeviceStopped() override;

private:
    void restoreState();
    void enableFirstInput();
    /** Enables an available input; identifiers not present now are left off. */
    void enableInput (const juce::String& identifier);
    /** Routes every enabled input to the collector once. */
    void routeEnabledInputs();
    void unrouteAllInputs();
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    Options options;
    std::unique_ptr<QLProcessor> processor;
    std::unique_ptr<QLEditor> editor;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    std::unique_ptr<juce::AudioProcessorPlayer> player;
    juce::File stateFile;
    juce::StringArray routedInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLStandaloneHolder)
};
