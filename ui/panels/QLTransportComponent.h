#pragma once

#include "core/QLPlayhead.h"
#include "ui/foundation/QLDrawableButton.h"
#include "ui/panels/QLStepperSliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;

/** The transport strip of the header bar: play/stop, the tempo (dragged in whole BPM or typed) and
    the sync switch. It writes the playhead's fields and mirrors the playhead's callbacks, so changes
    from the host, MIDI or undo show as its own do. In the standalone there is no host: sync is
    disabled and the strip behaves as unsynced. [message thread] */
class QLTransportComponent : public juce::Component,
                             public QLPlayhead::Listener,
                             public juce::Slider::Listener,
                             public juce::Button::Listener
{
public:
    /** The tempo slider: a drag moves in whole BPM; typed values and values set in code stay as given. */
    class QLTransportSlider : public juce::Slider
    {
    public:
        QLTransportSlider() = default;
        /** @internal */
        double snapValue (double attemptedValue, DragMode dragMode) override;
    };

    /** Draws the sync button as the letter "S", pale yellow while on. */
    class QLSyncButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        /** @internal */
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override;
        /** @internal */
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
    };

    explicit QLTransportComponent (QLManager& manager);
    ~QLTransportComponent() override;

    juce::TextButton& getSyncButton() noexcept { return *syncButton; }
    QLDrawableButton& getPlayButton() noexcept { return *playButton; }
    QLTransportSlider& getTempoSlider() noexcept { return *tempoSlider; }

    /** @internal */
    void paint (juce::Graphics&) override {}
    /** @internal */
    void resized() override;
    /** @internal */
    void sliderValueChanged (juce::Slider* slider) override;
    /** @internal */
    void sliderDragStarted (juce::Slider* slider) override;
    /** @internal */
    void sliderDragEnded (juce::Slider* slider) override;
    /** @internal */
    void buttonClicked (juce::Button* button) override;
    /** @internal */
    void syncChanged (bool followingHost) override;
    /** @internal */
    void playingChanged (bool playing) override;
    /** @internal */
    void bpmChanged (double bpm) override;

private:
    QLManager& manager;
    QLSyncButtonLAF syncLook;
    std::unique_ptr<juce::TextButton> syncButton;
    std::unique_ptr<QLDrawableButton> playButton;
    QLStepperSliderLAF tempoLook;
    std::unique_ptr<QLTransportSlider> tempoSlider;
    bool tempoDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLTransportComponent)
};
