// Times the settings panel's audio device list in the standalone application: a full rebuild (every
// device type rescanned), a broadcast that changes nothing (skipped) and a MIDI input click, whose
// broadcast must stay cheap. The device manager holds fake device types only, so the numbers do not
// depend on the machine's hardware. Prints the mean and best of each; a measurement, not a test. Run
// under an X server (xvfb-run); the optional argument is the number of rounds.

#include "core/QLProcessor.h"
#include "ui/foundation/QLEditor.h"
#include "ui/panels/QLSettingsPanel.h"
#include "ui/panels/QLStandaloneDevices.h"

#include "QLFakeAudioDevices.h"
#include "QLFakeMidiInputs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

// Last: Xlib's macros must not reach the framework's headers.
#include "QLTestEnvironment.h"

namespace
{
    struct Timing
    {
        double meanMs = 0.0, bestMs = 0.0, scansPerRound = 0.0;
    };

    /** Times the body; scans counts the rescans of one device type, the cost a real type adds to a rebuild. */
    Timing measure (int rounds, const int& scans, const std::function<void()>& body)
    {
        body();
        Timing t { 0.0, 1.0e9, 0.0 };
        const auto scansBefore = scans;
        for (int i = 0; i < rounds; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            body();
            const auto ms =
                std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
            t.meanMs += ms / rounds;
            t.bestMs = std::min (t.bestMs, ms);
        }
        t.scansPerRound = (double) (scans - scansBefore) / rounds;
        return t;
    }

    juce::JUCEApplicationBase* noApplication()
    {
        return nullptr;
    }

    /** The least holder: fake device types and the player's MIDI collector. */
    class BenchHolder : public QLStandaloneDevices
    {
    public:
        explicit BenchHolder (std::vector<qltest::FakeTypeSpec> types)
            : deviceManager (std::move (types))
        {
        }
        juce::AudioDeviceManager& getDeviceManager() noexcept override { return deviceManager; }
        juce::MidiMessageCollector& getMidiMessageCollector() noexcept override { return collector; }

        qltest::FakeDeviceManager deviceManager;
        juce::MidiMessageCollector collector;
    };
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File (juce::String (qltest::setUpTestProcess()));
    const int rounds = argc > 1 ? std::max (1, juce::String (argv[1]).getIntValue()) : 200;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::JUCEApplicationBase::createInstance = noApplication; // the processor is built as the standalone's

        qltest::FakeMidiInputs inputs;
        inputs.devices = { juce::MidiDeviceInfo ("Keys", "bench-keys"), juce::MidiDeviceInfo ("Pads", "bench-pads") };
        qltest::ScopedMidiInputs installed (inputs);

        // Four types of 40 outputs each, as a machine with several interfaces and a sound server shows.
        std::vector<qltest::FakeTypeSpec> types;
        for (const auto* name : { "ALSA", "JACK", "Pulse", "USB" })
            types.push_back ({ name, qltest::numberedNames (juce::String (name) + " Out", 40),
                               qltest::numberedNames (juce::String (name) + " In", 8) });

        {
            BenchHolder holder (types);
            holder.deviceManager.initialise (2, 2, nullptr, false);

            QLProcessor processor;
            auto editor = std::unique_ptr<QLEditor> (dynamic_cast<QLEditor*> (processor.createEditor()));
            editor->setSize (1333, 1000);
            auto& panel = *editor->getSettingsPanel();
            panel.attachStandaloneHolder (holder);
            auto& dm = holder.deviceManager;
            const auto& scans = dm.type (0).scans;

            const auto rebuild = measure (rounds, scans, [&] { panel.refreshAudioDeviceList(); });
            const auto unchanged = measure (rounds, scans,
                                            [&]
                                            {
                                                dm.sendChangeMessage();
                                                dm.dispatchPendingMessages();
                                            });
            auto& list = *panel.getMidiInputsList();
            auto* row = list.getComponentAt (list.getRowPosition (0, true).getCentre());
            const auto click =
                measure (rounds, scans,
                         [&]
                         {
                             const auto centre = row->getLocalBounds().getCentre().toFloat();
                             const auto now = juce::Time::getCurrentTime();
                             const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                                       juce::ModifierKeys::leftButtonModifier,
                                                       juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                                       row, row, now, centre, now, 1, false);
                             row->mouseDown (e);
                             row->mouseUp (e);
                             dm.sendChangeMessage(); // as the manager does for a real input
                             dm.dispatchPendingMessages();
                         });
            const auto changed = measure (rounds, scans,
                                          [&]
                                          {
                                              dm.type (1).reportListChange();
                                              dm.dispatchPendingMessages();
                                          });

            editor.reset();

            const auto print = [] (const char* name, const Timing& t)
            { std::printf ("%-44s %10.4f %10.4f %8.2f\n", name, t.meanMs, t.bestMs, t.scansPerRound); };
            std::printf ("%-44s %10s %10s %8s\n", "case", "mean ms", "best ms", "rescans");
            print ("device list rebuild (4 types x 40)", rebuild);
            print ("broadcast, nothing changed (skipped)", unchanged);
            print ("MIDI input click with its broadcast", click);
            print ("broadcast after a list change (rebuild)", changed);
        }

        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    home.deleteRecursively();
    return 0;
}
