/*
 * Stands in for the machine's audio hardware, so that code using a juce::AudioDeviceManager can be
 * tested anywhere. A test describes device types as specs; the manager builds one fake type from
 * each when JUCE asks for its types, and a type creates a fake device for names on its lists. The
 * device keeps the settings it is opened with and passes start and stop on to its callback, but it
 * never delivers audio blocks.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <utility>
#include <vector>

namespace qltest
{
    /** An audio device that opens without hardware and never runs: start and stop only call the callback's
        about-to-start and stopped. */
    class FakeAudioDevice : public juce::AudioIODevice
    {
    public:
        // An empty name means that side is unused. The device is named after its output if it has
        // one: "Out 1" with "In 1" is called "Out 1", while an empty output with "In 1" gives "In
        // 1".
        FakeAudioDevice (const juce::String& deviceTypeName, const juce::String& outputName,
                         const juce::String& inputName)
            : juce::AudioIODevice (outputName.isNotEmpty() ? outputName : inputName, deviceTypeName)
            , hasOutput (outputName.isNotEmpty())
            , hasInput (inputName.isNotEmpty())
        {
        }

        juce::StringArray getOutputChannelNames() override { return hasOutput ? stereo() : juce::StringArray(); }
        juce::StringArray getInputChannelNames() override { return hasInput ? stereo() : juce::StringArray(); }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
        int getDefaultBufferSize() override { return 512; }

        // Takes the channels as given and replaces a rate or size of 0 or less by a default, so a
        // request for 0.0 and 0 gives 44100 Hz and 512 samples. The empty string returned is
        // JUCE's sign for success.
        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
        {
            activeInputs = ins;
            activeOutputs = outs;
            sampleRate = rate > 0.0 ? rate : 44100.0;
            bufferSize = size > 0 ? size : 512;
            opened = true;
            return {};
        }
        void close() override
        {
            // Stops first, so the callback hears of the stop while the device still counts as
            // open.
            stop();
            opened = false;
        }
        bool isOpen() override { return opened; }
        void start (juce::AudioIODeviceCallback* cb) override
        {
            // A null callback is ignored, and so is a second start while one is running. The
            // callback is stored only after it has been told, so isPlaying() is still false during
            // audioDeviceAboutToStart().
            if (cb != nullptr && callback == nullptr)
            {
                cb->audioDeviceAboutToStart (this);
                callback = cb;
            }
        }
        void stop() override
        {
            // The callback is cleared before it is told, so it gets one audioDeviceStopped() for
            // each start, even when stop() is called again by close(), by the destructor or from
            // within that call.
            if (auto* cb = std::exchange (callback, nullptr))
                cb->audioDeviceStopped();
        }
        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return bufferSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        ~FakeAudioDevice() override { stop(); }

    private:
        static juce::StringArray stereo() { return { "Left", "Right" }; }

        const bool hasOutput, hasInput;
        juce::BigInteger activeInputs, activeOutputs;
        double sampleRate = 44100.0;
        int bufferSize = 512;
        bool opened = false;
        // Not owned. Being non-null is what makes the device count as playing, so it has to
        // outlive the device or be stopped first.
        juce::AudioIODeviceCallback* callback = nullptr;
    };

    /** A device type with device lists of the test's own; counts its scans. */
    class FakeDeviceType : public juce::AudioIODeviceType
    {
    public:
        // The lists are taken over by the type; separateInputsAndOutputs tells JUCE whether input
        // and output are chosen as two devices or as one.
        FakeDeviceType (const juce::String& name, juce::StringArray outputNames, juce::StringArray inputNames,
                        bool separateInputsAndOutputs = true)
            : juce::AudioIODeviceType (name)
            , outputs (std::move (outputNames))
            , inputs (std::move (inputNames))
            , separate (separateInputsAndOutputs)
        {
        }

        // Only counts. The lists are the test's to set, so a scan finds whatever they hold at that
        // moment.
        void scanForDevices() override { ++scans; }
        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            return wantInputNames ? inputs : outputs;
        }
        int getDefaultDeviceIndex (bool forInput) const override { return forInput ? defaultInput : defaultOutput; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
        {
            // Looks the device up by name, so a null device or a name that isn't on the chosen
            // list gives -1.
            return device != nullptr ? (asInput ? inputs : outputs).indexOf (device->getName()) : -1;
        }
        bool hasSeparateInputsAndOutputs() const override { return separate; }
        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
        {
            // An empty name passes, as that side is not wanted, but a name missing from its list
            // gives no device. With outputs "Out 1" and "Out 2", asking for "Out 3" returns null,
            // as it would for a device that has been unplugged.
            if ((outputName.isNotEmpty() && ! outputs.contains (outputName))
                || (inputName.isNotEmpty() && ! inputs.contains (inputName)))
                return nullptr;
            // The caller owns the new device.
            return new FakeAudioDevice (getTypeName(), outputName, inputName);
        }

        /** Tells the type's listeners that its device list changed, as a hot-plugging type does. */
        void reportListChange() { callDeviceChangeListeners(); }

        // Public so that a test can change the lists while running; reportListChange() then tells
        // the listeners.
        juce::StringArray outputs, inputs;
        int defaultOutput = 0, defaultInput = 0;
        int scans = 0;

    private:
        const bool separate;
    };

    /** What one fake type holds. */
    struct FakeTypeSpec
    {
        juce::String name;
        juce::StringArray outputs, inputs;
        bool separateInputsAndOutputs = true;
    };

    /** A device manager that knows only the fake types it was given, so nothing depends on the machine. */
    class FakeDeviceManager : public juce::AudioDeviceManager
    {
    public:
        // Only stores the specs. The types are built when JUCE calls createAudioDeviceTypes().
        explicit FakeDeviceManager (std::vector<FakeTypeSpec> typeSpecs)
            : specs (std::move (typeSpecs))
        {
        }

        /** The fake type at an index of the available types. */
        FakeDeviceType& type (int index) { return *dynamic_cast<FakeDeviceType*> (getAvailableDeviceTypes()[index]); }

        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
        {
            // The types are added in the order of the specs, which is what makes the index in
            // type() match. Each type gets its own copy of the lists, so later changes to a type
            // leave the specs as they were. The array owns the types.
            for (const auto& s : specs)
                types.add (new FakeDeviceType (s.name, s.outputs, s.inputs, s.separateInputsAndOutputs));
        }

    private:
        // Kept for the manager's lifetime, because the types are built from it after construction.
        std::vector<FakeTypeSpec> specs;
    };

    /** Names "prefix 1" .. "prefix n". */
    inline juce::StringArray numberedNames (const juce::String& prefix, int n)
    {
        // Numbers start at 1: "Out" with 3 gives "Out 1", "Out 2" and "Out 3", and an n of 0 gives
        // an empty list.
        juce::StringArray names;
        for (int i = 1; i <= n; ++i)
            names.add (prefix + " " + juce::String (i));
        return names;
    }
} // namespace qltest
