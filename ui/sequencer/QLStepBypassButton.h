#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bypass switch under one step bar; its toggle state mirrors the step's bypass flag. Drawn dark when
    bypassed, else light on beats ("isBeat") and grey between them, faded outside the range ("inRange").
    [message thread] */
class QLStepBypassButton : public juce::Button
{
public:
    /** A button with this name (the lanes pass "StepBypassButton"). */
    explicit QLStepBypassButton (const juce::String& name);

    /** The fill colour for the given state. */
    static juce::Colour getColour (bool bypassed, bool isBeat, bool inRange) noexcept;

    /** @internal */
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLStepBypassButton)
};
