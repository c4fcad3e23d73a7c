/*
 * Fills a button's background with a gradient shape whose rounded side follows the direction
 * field.
 */
#include "ui/sequencer/QLShiftButtonLAF.h"

void QLShiftButtonLAF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto corner = 0.29999998f * w;
    const bool left = direction == 1;

    juce::Path pill;
    // The flags run top left, top right, bottom left, bottom right, so direction 1 rounds both
    // right corners.
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner, ! left, left, ! left, left);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4c4c5bu), w / 2.0f, 0.0f, juce::Colour (0xff4b4b59u),
                                             w / 2.0f, h, false));
    g.fillPath (pill);
}
