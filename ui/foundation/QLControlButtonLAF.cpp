/*
 * Draws a button's background and text from its toggle state, its colours and the layout
 * properties stored on it. The component ID picks one of three forms: the bare name, a fixed word
 * on a pill, or the name on a pill at the published position.
 */
#include "ui/foundation/QLControlButtonLAF.h"

#include "ui/foundation/QLFonts.h"

void QLControlButtonLAF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool down)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // A toggling button changes its look with its toggle state alone; being held down counts just
    // for a button that does not toggle.
    const auto on = (down && ! button.getClickingTogglesState()) || button.getToggleState();

    const auto background =
        button.findColour (on ? juce::DrawableButton::backgroundOnColourId : juce::DrawableButton::backgroundColourId);
    const auto text =
        button.findColour (on ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId);
    const auto id = button.getComponentID();

    // This form returns before the pill is filled, and its font follows the width where the others
    // follow the height.
    if (id == "Bypass")
    {
        g.setColour (text);
        g.setFont (getAvantGardeBoldFont (0.14f * w, 0.1f));
        g.drawFittedText (button.getName(), button.getLocalBounds(), juce::Justification::centred, 1);
        return;
    }

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);
    g.setColour (text);

    if (id == "Freeze")
    {
        g.setFont (getAvantGardeBoldFont (0.32f * h, 0.1f));
        const juce::Rectangle<int> area (juce::roundToInt (0.12f * w), 0,
                                         juce::roundToInt (juce::jmax (0.55f * w, 0.0f)), juce::roundToInt (h));
        g.drawFittedText ("FREEZE", area, juce::Justification::centred, 1);
        return;
    }

    const auto& properties = button.getProperties();
    const auto scale = (float) (double) properties.getWithDefault ("controlButtonFontScale", 1.0);
    const auto start = (float) (double) properties.getWithDefault ("controlButtonTextStartX", 0.0);
    const auto widthPercent = (float) (double) properties.getWithDefault ("controlButtonTextWidth", (double) w);
    const auto left = juce::roundToInt (start);
    // With a width of 200, a start of 79 and 45 percent, right is 79 + 90 = 169. A negative
    // percentage leaves an empty text box.
    const auto right = juce::roundToInt (start + juce::jmax (widthPercent * 0.01f * w, 0.0f));

    g.setFont (getRegularFont (0.35f * h * scale, 0.1f));
    g.drawFittedText (button.getName(), juce::Rectangle<int> (left, 0, right - left, button.getHeight()),
                      juce::Justification::centredLeft, 1);
}
