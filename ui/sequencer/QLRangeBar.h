#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The sequence range bar. [message thread] */
class QLRangeBar : public juce::Component
{
public:
    QLRangeBar();
    ~QLRangeBar() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLRangeBar)
};
