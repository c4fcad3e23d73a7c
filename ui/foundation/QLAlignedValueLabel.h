#pragma once

#include "ui/foundation/QLFixedLabel.h"

/** A value label that draws its text at the same height in the box as a frequency label, so the
    values of neighbouring boxes line up. [message thread] */
class QLAlignedValueLabel : public QLFixedLabel
{
public:
    QLAlignedValueLabel (const juce::String& name, const juce::String& text);
    ~QLAlignedValueLabel() override;

    /** @internal */
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLAlignedValueLabel)
};
