/*
 * Draws a text button as a one-pixel outline around an inset rounded fill, with every proportion
 * taken from the button's height.
 */
#include "ui/foundation/QLveltraceButtonLAF.h"

#include "ui/foundation/QLFonts.h"

QLveltraceButtonLAF::QLveltraceButtonLAF (float corner, float inset, float font)
    : cornerPercent (corner)
    , insetPercent (inset)
    , fontPercent (font)
{
}

void QLveltraceButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                bool down)
{
    // A toggling button keeps its state colour while pressed; a plain one lights up during the
    // press.
    const auto on = (down && ! button.getClickingTogglesState()) || button.getToggleState();
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // A 100 by 40 button with an inset of 10 percent gets a 4 pixel margin and a 92 by 32 fill;
    // the clamps below keep tiny buttons from getting negative sizes.
    const auto inset = insetPercent * 0.01f * h;

    g.setColour (button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillRoundedRectangle (inset, inset, juce::jmax (w - 2.0f * inset, 0.0f), juce::jmax (h - 2.0f * inset, 0.0f),
                            cornerPercent * 0.01f * h);

    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);
}

juce::Font QLveltraceButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return getExtraBoldFont (fontPercent * 0.01f * (float) button.getHeight(), 0.1f);
}

void QLveltraceButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Unlike the background, the text lights up on any press, toggling or not.
    g.setColour (juce::Colour (down || button.getToggleState() ? 0xfffdf9bc : 0xffe5e5e6));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}
