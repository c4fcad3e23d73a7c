/*
 * Fills a flat rectangle whose colour follows the toggle state and two component properties, read
 * afresh at each paint.
 */
#include "ui/sequencer/QLStepBypassButton.h"

namespace
{
    constexpr juce::uint32 bypassedColour = 0xFF42424A;
    constexpr juce::uint32 beatColour = 0xFFABAA93;
    constexpr juce::uint32 offBeatColour = 0xFF5F5E5B;
    constexpr juce::uint8 outOfRangeAlpha = 0x4C;
} // namespace

QLStepBypassButton::QLStepBypassButton (const juce::String& name)
    : juce::Button (name)
{
}

juce::Colour QLStepBypassButton::getColour (bool bypassed, bool isBeat, bool inRange) noexcept
{
    const auto colour = juce::Colour (bypassed ? bypassedColour : (isBeat ? beatColour : offBeatColour));
    // Replaces the alpha with 76 of 255, about 30 percent, and keeps the hue.
    return inRange ? colour : colour.withAlpha (outOfRangeAlpha);
}

void QLStepBypassButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto& props = getProperties();
    // A missing property counts as false, so a button without both is drawn faded.
    g.setColour (getColour (getToggleState(), (bool) props.getWithDefault ("isBeat", false),
                            (bool) props.getWithDefault ("inRange", false)));
    // Leaves a one pixel gap on each side; the clamp avoids negative sizes.
    g.fillRect (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0));
}
