#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The info panel. [message thread] */
class QLInfoPanel : public juce::Button
{
public:
    QLInfoPanel();
    void paintButton (juce::Graphics&, bool, bool) override;
};
