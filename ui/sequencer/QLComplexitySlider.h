#pragma once

#include "ui/sequencer/QLComplexitySliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;

/** The complexity control: a horizontal slider (0..1) with its percentage beside it. A drag is one undo
    step and writes every value to the sequencer at once; double-click or Alt-click returns to 0.55. The
    owner mirrors the model's complexity into slider and label without notification. [message thread] */
class QLComplexitySlider : public juce::Component, public juce::Slider::Listener
{
public:
    /** Value that a double-click or an Alt-click sets. */
    static constexpr double defaultValue = 0.55;

    explicit QLComplexitySlider (QLManager& manager);
    ~QLComplexitySlider() override;

    /** The percentage text of a value: roundToInt (value x 100) followed by "%". */
    static juce::String percentText (double value);

    /** The slider's look. */
    QLComplexitySliderLAF look;
    /** The control, 0..1 in steps of 0.001; the owner sets its value without notification. */
    std::unique_ptr<juce::Slider> slider;
    /** The percentage ("valuelabel"); the owner sets its text. */
    std::unique_ptr<juce::Label> valueLabel;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;
    void sliderValueChanged (juce::Slider* changed) override;

private:
    QLManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLComplexitySlider)
};
