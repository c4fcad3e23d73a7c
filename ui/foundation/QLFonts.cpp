#include "ui/foundation/QLFonts.h"

static juce::Font makeFont (float height, float extraKerning, int style)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, style).withExtraKerningFactor (extraKerning);
}

juce::Font getExtraBoldFont (float height, float extraKerning)
{
    return makeFont (height, extraKerning, juce::Font::bold);
}

juce::Font getRegularFont (float height, float extraKerning)
{
    return makeFont (height, extraKerning, juce::Font::plain);
}

juce::Font getAvantGardeBoldFont (float height, float extraKerning)
{
    return makeFont (height, extraKerning, juce::Font::bold);
}
