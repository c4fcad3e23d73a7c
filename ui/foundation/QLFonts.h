#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's typefaces (stand-in: the framework's default sans-serif face). */
class QLFonts
{
public:
    QLFonts() = default;
};

/** The extra-bold face at height * (1 + extra font height / 100). [message thread] */
juce::Font getExtraBoldFont (float height, float extraKerning = 0.0f);

/** The regular face, scaled as getExtraBoldFont. [message thread] */
juce::Font getRegularFont (float height, float extraKerning = 0.0f);

/** The bold display face, scaled as getExtraBoldFont. [message thread] */
juce::Font getAvantGardeBoldFont (float height, float extraKerning = 0.0f);
