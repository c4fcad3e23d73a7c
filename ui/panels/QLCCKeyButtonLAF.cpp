/*
 * Paints a two-way switch from the button's size and state alone, keeping nothing between calls.
 * getTrack fixes the pill, and drawToggleButton places the knob and both captions relative to it,
 * so a change to its proportions moves them all.
 */
#include "ui/panels/QLCCKeyButtonLAF.h"

#include "ui/foundation/QLFonts.h"

QLCCKeyButtonLAF::QLCCKeyButtonLAF() = default;

QLCCKeyButtonLAF::~QLCCKeyButtonLAF() = default;

// A 100 by 40 button gives a 43.2 by 24 track at (28.4, 8). The width follows from the height
// alone, so x turns negative once the button is narrower than 1.08 times its height.
juce::Rectangle<float> QLCCKeyButtonLAF::getTrack (float width, float height) noexcept
{
    const auto trackHeight = 0.6f * height;
    const auto trackWidth = 1.8f * trackHeight;
    return { (width - trackWidth) / 2.0f, (height - trackHeight) / 2.0f, trackWidth, trackHeight };
}

void QLCCKeyButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto W = (float) button.getWidth(), H = (float) button.getHeight();
    const auto on = button.getToggleState();
    const auto alpha = button.isEnabled() ? 1.0f : 0.5f; // isEnabled is false under a disabled parent too
    const auto colour = [alpha] (juce::uint32 argb) { return juce::Colour (argb).withMultipliedAlpha (alpha); };

    const auto track = getTrack (W, H);
    const auto corner = 0.5f * track.getHeight();
    g.setColour (colour (0xff474757));
    g.fillRoundedRectangle (track, corner);

    const auto focused = button.hasKeyboardFocus (true);
    g.setColour (colour (highlighted || down || focused ? 0xffb6c1cf : 0xff646478));
    g.drawRoundedRectangle (track.reduced (0.5f), corner, 1.0f); // reduced() stops at an empty size

    const auto d = 0.16f * track.getHeight();
    const auto diameter = std::max (0.0f, track.getHeight() - 2.0f * d);
    // Both ends keep the margin d: in the 100 by 40 example the 16.32 wide knob starts at 32.24
    // when on and at 51.44 when off.
    const auto knobX =
        on ? track.getX() + d : track.getX() + d + std::max (0.0f, track.getWidth() - 2.0f * d) - diameter;
    g.setColour (colour (0xfffdf9bc));
    g.fillEllipse (knobX, track.getY() + d, diameter, diameter);

    g.setFont (getExtraBoldFont (0.4f * H * 1.1f, 0.1f));
    const auto gap = 0.12f * H;

    g.setColour (colour (on ? 0xfffdf9bc : 0xffe5e5e6));
    // The clamp gives an empty caption area instead of a negative width when the track reaches the
    // button's edge.
    g.drawFittedText ("CC", juce::Rectangle<float> (0.0f, 0.0f, std::max (0.0f, track.getX() - gap), H).toNearestInt(),
                      juce::Justification::centred, 1);

    const auto keyX = track.getRight() + gap;
    g.setColour (colour (on ? 0xffe5e5e6 : 0xfffdf9bc));
    g.drawFittedText ("KEY", juce::Rectangle<float> (keyX, 0.0f, std::max (0.0f, W - keyX), H).toNearestInt(),
                      juce::Justification::centred, 1);
}
