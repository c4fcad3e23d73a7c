#pragma once

#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include "../QLUiTestSupport.h"
#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>

namespace chaintest
{
    /** Counts every notifying setter's listener call by name. */
    struct SequencerLog : QLSequencer::Listener
    {
        std::map<std::string, int> calls;

        int total() const
        {
            int n = 0;
            for (const auto& [name, count] : calls)
                n += count;
            return n;
        }

        void dryWetChanged (double) override { ++calls["dryWet"]; }
        void smoothChanged (double) override { ++calls["smooth"]; }
        void minFilterFrequencyChanged (float) override { ++calls["min"]; }
        void maxFilterFrequencyChanged (float) override { ++calls["max"]; }
        void filterResonanceChanged (float) override { ++calls["resonance"]; }
        void filterTypeChanged (juce::uint8) override { ++calls["type"]; }
        void driveValueChanged (float) override { ++calls["driveValue"]; }
        void driveActiveChanged (bool) override { ++calls["driveActive"]; }
        void driveMixChanged (float) override { ++calls["driveMix"]; }
        void driveLinkChanged (bool) override { ++calls["driveLink"]; }
        void driveStereoChanged (bool) override { ++calls["driveStereo"]; }
        void shuffleChanged (double) override { ++calls["shuffle"]; }
    };

    /** Counts what the host hears: parameter changes and gestures. */
    struct HostLog : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

        int edits = 0, gestures = 0;
    };

    /** A bare processor with the sequencer panel built on its manager, not on the desktop. */
    class PanelFixture : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<qltest::BareProcessor>();
            buildPanel();
        }

        void TearDown() override
        {
            sequencer().removeListener (&log);
            panel.reset();
            processor.reset();
            qltest::MessageThreadTest::TearDown();
        }

        void buildPanel()
        {
            panel = std::make_unique<QLSequencerPanel> (manager());
            panel->setSize (1021, 476);
        }

        /** Starts counting listener calls from here on. */
        void listen() { sequencer().addListener (&log); }

        /** The model's own timer, then the panel's: what a change from elsewhere waits for. */
        void refresh()
        {
            sequencer().timerCallback();
            panel->timerCallback();
        }

        QLManager& manager() { return processor->getManager(); }
        QLSequencer& sequencer() { return manager().getSequencer(); }
        QLUndoHistory& undo() { return manager().getUndoHistory(); }
        QLFilterComponent& filter() { return panel->getFilterComponent(); }
        QLDriveComponent& slot() { return panel->getDriveComponent(); }

        std::unique_ptr<qltest::BareProcessor> processor;
        std::unique_ptr<QLSequencerPanel> panel;
        SequencerLog log;
    };

    /** A mouse event on a component at a local position. */
    inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> down,
                                     bool dragged, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down,
                                 now, 1, dragged);
    }

    /** Presses a slider at its centre and drags it up by each of the offsets in turn (no release). */
    inline void pressAndDrag (juce::Slider& slider, std::initializer_list<float> offsets)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (mouseAt (slider, centre, centre, false));
        for (auto dy : offsets)
            slider.mouseDrag (mouseAt (slider, centre.translated (0.0f, -dy), centre, true));
    }

    inline void release (juce::Slider& slider)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseUp (mouseAt (slider, centre, centre, true, {}));
    }

    /** A left click on a button, delivered as the framework does. */
    inline void click (juce::Component& button)
    {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseDown (mouseAt (button, centre, centre, false));
        button.mouseUp (mouseAt (button, centre, centre, false, {}));
    }
} // namespace chaintest
