#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's typefaces. */
class QLFonts
{
public:
    QLFonts() = default;
};

/** The extra-bold face at height pixels, scaled by the font-size setting. [message thread] */
juce::Font getExtraBoldFont (float height, float extraKerning = 0.0f);

/** The regular face at height pixels, scaled by the font-size setting. [message thread] */
juce::Font getRegularFont (float height, float extraKerning = 0.0f);

/** The bold display face at height pixels, scaled by the font-size setting. [message thread] */
juce::Font getAvantGardeBoldFont (float height, float extraKerning = 0.0f);
