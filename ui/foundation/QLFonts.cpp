/*
 * Builds the editor's fonts in one helper that scales the requested height by the shared setting,
 * so a new setting reaches fonts made afterwards but not those already held.
 */
#include "ui/foundation/QLFonts.h"

#include "ui/foundation/QLGlobalSettings.h"

static juce::Font makeScaledFont (float height, float extraKerning, int style)
{
    // A setting of 10 gives 1.1, so height 20 becomes 22.
    const auto scale = 1.0f + (float) QLGlobalSettings::getInstance().getExtraFontHeight() / 100.0f;
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height * scale, style)
        .withExtraKerningFactor (extraKerning);
}

juce::Font getExtraBoldFont (float height, float extraKerning)
{
    return makeScaledFont (height, extraKerning, juce::Font::bold);
}

juce::Font getRegularFont (float height, float extraKerning)
{
    return makeScaledFont (height, extraKerning, juce::Font::plain);
}

juce::Font getAvantGardeBoldFont (float height, float extraKerning)
{
    return makeScaledFont (height, extraKerning, juce::Font::bold);
}
