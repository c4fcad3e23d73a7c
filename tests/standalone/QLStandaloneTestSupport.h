#pragma once

#include "QLFakeAudioDevices.h"
#include "QLTestSupport.h"
#include "core/QLMidiInputs.h"
#include "standalone/QLStandaloneApp.h"
#include "standalone/QLStandaloneHolder.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace standalonetest
{
    /** MIDI inputs of the test's own: plugged in or not, enabled or not, with routes that the test can
        send through from any thread, as the system's MIDI thread does. */
    class FakeMidiInputs : public QLMidiInputs
    {
    public:
        ~FakeMidiInputs() override { stopSending(); }

        /** Plugs in an input. [message thread] */
        void plugIn (const juce::String& identifier) { devices.add ({ "Input " + identifier, identifier }); }

        juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return devices; }

        bool isEnabled (juce::AudioDeviceManager&, const juce::String& identifier) override
        {
            return enabled.contains (identifier);
        }

        bool enable (juce::AudioDeviceManager&, const juce::String& identifier) override
        {
            enableCalls.add (identifier);
            if (! isPlugged (identifier))
                return false;
            enabled.addIfNotAlreadyThere (identifier);
            return true;
        }

        void disable (juce::AudioDeviceManager&, const juce::String& identifier) override
        {
            enabled.removeString (identifier);
        }

        void addCallback (juce::AudioDeviceManager&, const juce::String& identifier,
                          juce::MidiInputCallback* callback) override
        {
            const std::lock_guard<std::mutex> hold (routeLock);
            routes.push_back ({ identifier, callback });
        }

        void removeCallback (juce::AudioDeviceManager&, const juce::String& identifier,
                             juce::MidiInputCallback* callback) override
        {
            const std::lock_guard<std::mutex> hold (routeLock);
            routes.erase (std::remove (routes.begin(), routes.end(), Route { identifier, callback }), routes.end());
        }

        /** Delivers one message from an input to every callback routed to it (an empty identifier
            routes every input, as in the framework); returns how many times it reached `to`.
            [any thread] */
        int send (const juce::String& identifier, juce::MidiInputCallback* to = nullptr)
        {
            const std::lock_guard<std::mutex> hold (routeLock);
            int reached = 0;
            const auto message = juce::MidiMessage::controllerEvent (1, 7, 64).withTimeStamp (
                juce::Time::getMillisecondCounterHiRes() * 0.001);

            for (const auto& route : routes)
                if (route.identifier.isEmpty() || route.identifier == identifier)
                {
                    route.callback->handleIncomingMidiMessage (nullptr, message);
                    reached += route.callback == to ? 1 : 0;
                }

            return reached;
        }

        /** Sends from an input on a thread of its own until stopSending. */
        void startSending (const juce::String& identifier)
        {
            sending = true;
            sender = std::thread (
                [this, identifier]
                {
                    while (sending)
                    {
                        send (identifier);
                        sent.fetch_add (1);
                        std::this_thread::yield();
                    }
                });
        }

        void stopSending()
        {
            sending = false;
            if (sender.joinable())
                sender.join();
        }

        /** Routes of one input (or all with an empty identifier routed) to a callback. */
        int countRoutes (const juce::String& identifier, juce::MidiInputCallback* callback)
        {
            const std::lock_guard<std::mutex> hold (routeLock);
            return (int) std::count (routes.begin(), routes.end(), Route { identifier, callback });
        }

        int countAllRoutes()
        {
            const std::lock_guard<std::mutex> hold (routeLock);
            return (int) routes.size();
        }

        bool isPlugged (const juce::String& identifier) const
        {
            for (const auto& d : devices)
                if (d.identifier == identifier)
                    return true;
            return false;
        }

        juce::StringArray enabled;
        juce::StringArray enableCalls;
        std::atomic<int> sent { 0 };

    private:
        struct Route
        {
            juce::String identifier;
            juce::MidiInputCallback* callback = nullptr;
            bool operator== (const Route& o) const { return identifier == o.identifier && callback == o.callback; }
        };

        juce::Array<juce::MidiDeviceInfo> devices;
        std::mutex routeLock;
        std::vector<Route> routes;
        std::atomic<bool> sending { false };
        std::thread sender;
    };

    /** A device manager with one fake device type, "Fake", of two devices. The holder destroys its player,
        and with it the collector, right before it: a route still in place then would deliver into freed
        memory. */
    class FakeDeviceManager : public qltest::FakeDeviceManager
    {
    public:
        static inline const juce::StringArray deviceNames { "Fake Device 1", "Fake Device 2" };

        explicit FakeDeviceManager (FakeMidiInputs* inputsToCheck)
            : qltest::FakeDeviceManager ({ { "Fake", deviceNames, deviceNames } })
            , inputs (inputsToCheck)
        {
        }

        ~FakeDeviceManager() override
        {
            if (inputs != nullptr)
            {
                EXPECT_EQ (inputs->countAllRoutes(), 0) << "a MIDI input is still routed to a deleted collector";
            }
        }

    private:
        FakeMidiInputs* inputs;
    };

    /** Holder options with the fake devices and a state file of the test's own. */
    inline QLStandaloneHolder::Options fakeOptions (FakeMidiInputs* inputs, const juce::File& stateFile)
    {
        QLStandaloneHolder::Options options;
        options.createDeviceManager = [inputs] { return std::make_unique<FakeDeviceManager> (inputs); };
        options.stateFile = stateFile;
        return options;
    }

    /** Runs as the standalone application does (the factory installed) with fake MIDI inputs installed. */
    class StandaloneTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            juce::JUCEApplicationBase::createInstance = &QLStandaloneApp::create;
            QLMidiInputs::install (&inputs);
            stateFile = qltest::makeTempFolder ("standalone").getChildFile ("Support").getChildFile ("state.qlx");
        }

        void TearDown() override
        {
            inputs.stopSending();
            QLMidiInputs::install (nullptr);
            juce::JUCEApplicationBase::createInstance = nullptr;
            qltest::MessageThreadTest::TearDown();
        }

        QLStandaloneHolder::Options options() { return fakeOptions (&inputs, stateFile); }

        FakeMidiInputs inputs;
        juce::File stateFile;
    };

    /** The first descendant with a component ID, or null. */
    inline juce::Component* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = findById (*child, id))
                return found;
        }
        return nullptr;
    }
} // namespace standalonetest
