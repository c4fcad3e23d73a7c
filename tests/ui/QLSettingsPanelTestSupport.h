#pragma once

#include "QLEditorTestSupport.h"
#include "QLFakeAudioDevices.h"
#include "QLFakeMidiInputs.h"
#include "ui/panels/QLSettingsPanel.h"
#include "ui/panels/QLStandaloneDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace settingstest
{
    /** The least holder: fake device types in a device manager, and the player's MIDI collector. */
    class TestHolder : public QLStandaloneDevices
    {
    public:
        explicit TestHolder (std::vector<qltest::FakeTypeSpec> types)
            : deviceManager (std::move (types))
        {
        }

        juce::AudioDeviceManager& getDeviceManager() noexcept override { return deviceManager; }
        juce::MidiMessageCollector& getMidiMessageCollector() noexcept override { return collector; }

        /** Delivers the device manager's pending change broadcast now. */
        void flush() { deviceManager.dispatchPendingMessages(); }
        /** A change broadcast, delivered now. */
        void broadcast()
        {
            deviceManager.sendChangeMessage();
            flush();
        }

        qltest::FakeDeviceManager deviceManager;
        juce::MidiMessageCollector collector;
    };

    inline juce::JUCEApplicationBase* noApplication()
    {
        return nullptr;
    }

    /** The program counts as the standalone application while this lives (the processor reads it as
        it is built). */
    class ScopedStandalone
    {
    public:
        ScopedStandalone()
            : previous (juce::JUCEApplicationBase::createInstance)
        {
            juce::JUCEApplicationBase::createInstance = noApplication;
        }
        ~ScopedStandalone() { juce::JUCEApplicationBase::createInstance = previous; }

    private:
        juce::JUCEApplicationBase::CreateInstanceFunction previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedStandalone)
    };

    /** Three types: "Alpha" with 48 outputs, "Beta" sharing an input name with it, "Gamma" opening one
        device both ways. */
    inline std::vector<qltest::FakeTypeSpec> threeTypes()
    {
        return { { "Alpha", qltest::numberedNames ("Alpha Out", 48), { "Alpha Mic", "Shared In" } },
                 { "Beta", { "Beta Out 1", "Beta Out 2" }, { "Beta Line", "Shared In" } },
                 { "Gamma", { "Gamma Duplex" }, { "Gamma Duplex" }, false } };
    }

    const juce::MidiDeviceInfo keys { "Keys", "midi-keys" };
    const juce::MidiDeviceInfo pads { "Pads", "midi-pads" };
    const juce::MidiDeviceInfo drums { "Drums", "midi-drums" };

    /** An editor on a processor built as in the standalone application, with fake MIDI inputs installed
        and a test holder (not yet attached). */
    class StandaloneFixture : public qltest::MessageThreadTest
    {
    protected:
        virtual std::vector<qltest::FakeTypeSpec> deviceTypes() { return threeTypes(); }

        void SetUp() override
        {
            standalone = std::make_unique<ScopedStandalone>();
            inputs.devices = { keys, pads, drums };
            scopedInputs = std::make_unique<qltest::ScopedMidiInputs> (inputs);
            holder = std::make_unique<TestHolder> (deviceTypes());
            processor = std::make_unique<QLProcessor>();
            editor = editortest::createEditor (*processor);
            ASSERT_NE (editor, nullptr);
            editor->setSize (1333, 1000);
            panel = editor->getSettingsPanel();
        }

        void TearDown() override
        {
            editor.reset(); // before the holder's device manager, as the holder does
            processor.reset();
            holder.reset();
            scopedInputs.reset();
            standalone.reset();
            qltest::MessageThreadTest::TearDown();
        }

        /** Opens the first type's default devices ("Alpha Out 1", "Alpha Mic"). */
        void openDevices()
        {
            ASSERT_EQ (holder->deviceManager.initialise (2, 2, nullptr, false), juce::String());
            holder->flush();
        }

        void attach()
        {
            panel->attachStandaloneHolder (*holder);
            panel->refreshAudioDeviceList();
        }

        std::unique_ptr<ScopedStandalone> standalone;
        qltest::FakeMidiInputs inputs;
        std::unique_ptr<qltest::ScopedMidiInputs> scopedInputs;
        std::unique_ptr<TestHolder> holder;
        std::unique_ptr<QLProcessor> processor;
        std::unique_ptr<QLEditor> editor;
        QLSettingsPanel* panel = nullptr;
    };
} // namespace settingstest
