#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;

/** The complexity slider with its percentage readout: a drag sets the sequencer's complexity as one
    undo step. The owner writes slider and valueLabel when the model's complexity changes. [message thread] */
class QLComplexitySlider : public juce::Component, public juce::Slider::Listener
{
public:
    explicit QLComplexitySlider (QLManager& manager);
    ~QLComplexitySlider() override;

    void resized() override;
    void sliderValueChanged (juce::Slider* s) override;

    /** The control, range 0..1. */
    std::unique_ptr<juce::Slider> slider;
    /** The percentage text. */
    std::unique_ptr<juce::Label> valueLabel;

private:
    QLManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLComplexitySlider)
};
