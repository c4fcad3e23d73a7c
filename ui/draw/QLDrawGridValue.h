#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A grid-division value of the draw editor's toolbar, 1..64 in whole steps: only its editable text box
    shows; dragging up or down (220 px for the whole range), the wheel or typing changes it. The editor
    gives it its tooltip, component ID and callbacks. [message thread] */
class QLDrawGridValue : public juce::Slider
{
public:
    static constexpr int minDivisions = 1;
    static constexpr int maxDivisions = 64;

    QLDrawGridValue();

    /** Draws nothing: the text box covers the whole control. */
    void paint (juce::Graphics&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDrawGridValue)
};
