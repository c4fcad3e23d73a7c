/*
 * Paints the toolbar's buttons and toggles from each control's current state and from scale, which
 * is read on every call, so a new scale shows at the next repaint. Buttons, labels and toggles
 * share one font method, and forState() is applied last, to the colour already chosen.
 */
#include "ui/draw/QLDrawLook.h"

#include "ui/foundation/QLFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float fontHeight = 14.3f;

    /** Halves the alpha for a disabled component. */
    juce::Colour forState (juce::Colour colour, const juce::Component& c)
    {
        return c.isEnabled() ? colour : colour.withMultipliedAlpha (0.5f);
    }
} // namespace

QLDrawLook::QLDrawLook() = default;

juce::Font QLDrawLook::getToolbarFont() const
{
    return getExtraBoldFont (scale * fontHeight, 0.0f);
}

void QLDrawLook::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font QLDrawLook::getTextButtonFont (juce::TextButton&, int)
{
    return getToolbarFont();
}

juce::Font QLDrawLook::getLabelFont (juce::Label&)
{
    return getToolbarFont();
}

void QLDrawLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    auto colour = button.findColour (juce::TextButton::textColourOffId);

    // Held down is tested first because a pressed button is normally under the mouse as well.
    if (down)
        colour = juce::Colour (downTextArgb);
    else if (highlighted || button.hasKeyboardFocus (true))
        colour = juce::Colour (highlightTextArgb);

    g.setColour (forState (colour, button));
    g.setFont (getToolbarFont());
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void QLDrawLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // At scale 1 in a 24 px high button the circle is 14 px wide and starts 5 px from the top.
    const auto d = 14.0f * scale;
    const auto box = juce::Rectangle<float> (0.0f, ((float) button.getHeight() - d) * 0.5f, d, d);

    g.setColour (forState (juce::Colour (toggleBoxArgb), button));
    g.fillEllipse (box);

    if (button.getToggleState())
    {
        // A 4 px ring stays visible around the dot: 14 - 8 leaves 6 px at scale 1, and 21 - 12
        // leaves 9 px at 1.5.
        const auto inner = std::max (0.0f, d - 8.0f * scale);
        g.setColour (forState (button.findColour (juce::ToggleButton::tickColourId), button));
        g.fillEllipse (box.getX() + 4.0f * scale, box.getY() + 4.0f * scale, inner, inner);
    }

    auto colour = button.findColour (juce::ToggleButton::textColourId);

    if (down)
        colour = juce::Colour (downTextArgb);
    else if (highlighted || button.hasKeyboardFocus (true))
        colour = juce::Colour (highlightTextArgb);

    // The text starts 22 px after the circle at scale 1; a button narrower than that start gets a
    // zero-width text area.
    const auto textX = juce::roundToInt (36.0f * scale);
    g.setColour (forState (colour, button));
    g.setFont (getToolbarFont());
    g.drawText (button.getButtonText(), textX, 0, std::max (0, button.getWidth() - textX), button.getHeight(),
                juce::Justification::centredLeft, true);
}
