#pragma once

#include "ui/foundation/QLFixedLabel.h"

/** A value label that draws a frequency as its number with a smaller unit ("Hz", "kHz" or "k")
    on one baseline, centred. [message thread] */
class QLFrequencyLabel : public QLFixedLabel
{
public:
    QLFrequencyLabel (const juce::String& name, const juce::String& text);
    ~QLFrequencyLabel() override;

    /** The slider whose value the label shows. */
    juce::Slider* ownerSlider = nullptr;

    /** @internal */
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLFrequencyLabel)
};
