#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window background. [message thread] */
class QLBackgroundComponent : public juce::Component
{
public:
    QLBackgroundComponent();
    void paint (juce::Graphics&) override;
};
