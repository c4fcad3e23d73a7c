/*
 * Paints a step slider as a column that reaches from the value's position to the bottom edge,
 * reading the step's state from the property set of the slider being drawn.
 */
#include "ui/sequencer/QLSequencerSliderLAF.h"

namespace
{
    constexpr juce::uint32 lockedColour = 0xFFFF9494;
    constexpr juce::uint8 lockedBypassedAlpha = 0x4C;
    constexpr juce::uint32 bypassedColour = 0xFF42424A;
    constexpr juce::uint32 activeColour = 0xFFFDF9BC;
    constexpr float outOfRangeAlpha = 0.3f;
    constexpr float minimumLineFraction = 0.015f;

    // A property that was never set reads as false, so a slider without "inRange" is drawn dimmed.
    bool flag (const juce::Component& c, const char* name)
    {
        return (bool) c.getProperties().getWithDefault (name, false);
    }
} // namespace

juce::Colour QLSequencerSliderLAF::getBarColour (bool locked, bool bypassed, bool inRange) noexcept
{
    auto colour = locked ? juce::Colour (lockedColour) : juce::Colour (bypassed ? bypassedColour : activeColour);
    if (locked && bypassed)
        colour = colour.withAlpha (lockedBypassedAlpha);

    // Dimming multiplies the alpha already chosen, so the states add up: locked and bypassed gives
    // 76, and out of range lowers that to 23.
    if (! inRange)
        colour = colour.withAlpha (
            (juce::uint8) juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * outOfRangeAlpha)));

    return colour;
}

void QLSequencerSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                             juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto locked = flag (slider, "lock");
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    // Smaller y means a taller bar. At a height of 200 the thin line is 3 px, so top is at most
    // 197.
    auto top = sliderPos;

    // A locked or binary step at 0 still shows a thin line.
    if (locked || flag (slider, "binaryMode"))
        top = juce::jmin (top, h - juce::jmax (minimumLineFraction * h, 1.0f));

    g.setColour (getBarColour (locked, flag (slider, "bypassed"), flag (slider, "inRange")));
    g.fillRect (juce::Rectangle<float> (1.0f, top, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - top, 0.0f)));
}
