/*
 * Paints a text button in two passes, background first and text over it. Colours and sizes are
 * read from the public members at each paint, so a changed member shows at the next repaint. The
 * passes judge a press differently: the background counts every press as on, the text leaves out
 * those marked as ignored.
 */
#include "ui/panels/QLTextButtonLAF.h"

#include "ui/foundation/QLFonts.h"

void QLTextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                            bool down)
{
    const auto w = button.getWidth(), h = button.getHeight();
    // The 2 px outline is centred on this edge, so the margin keeps it unclipped; a 100 by 40
    // button gives 94 by 34.
    const juce::Rectangle<float> area (3.0f, 3.0f, (float) juce::jmax (0, w - 6), (float) juce::jmax (0, h - 6));

    if (area.isEmpty())
        return;

    const auto on = down || button.getToggleState();

    if (drawFill)
    {
        g.setColour (on ? fillOnColour : fillOffColour);
        g.fillRoundedRectangle (area, 6.0f);
    }

    if (drawOutline)
    {
        g.setColour (on ? outlineOnColour : outlineOffColour);
        g.drawRoundedRectangle (area, 6.0f, 2.0f);
    }
}

juce::Font QLTextButtonLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return getExtraBoldFont (fontPercent * 0.01f * (float) buttonHeight, 0.1f);
}

void QLTextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto ignored = (bool) button.getProperties().getWithDefault ("isRightMouseButtonAndIgnore", false);
    const auto countsAsDown = down && ! ignored;

    g.setColour (button.getToggleState() || countsAsDown ? textOnColour : textOffColour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}
