#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's three typefaces, each built once from its embedded font data (QLBinaryDataFonts),
    never looked up by family name: extra-bold and regular from the Nexa resources, bold geometric
    from the Avant Garde resource. One instance per process, built on first use by a font getter and
    destroyed at exit. [message thread] */
class QLFonts
{
public:
    /** The single instance, built on first use. [message thread] */
    static QLFonts& getInstance();

    /** The stored fonts, at the framework's default height; the getters below scale copies. */
    const juce::Font extraBold;
    const juce::Font avantGardeBold;
    const juce::Font regular;

private:
    QLFonts();

    JUCE_DECLARE_NON_COPYABLE (QLFonts)
};

/** The extra-bold typeface at height * (1 + extra font height / 100) (the font-size setting, read at
    every call), with the given extra kerning factor (a fraction of the height added between
    letters). [message thread] */
juce::Font getExtraBoldFont (float height, float extraKerning = 0.0f);

/** The regular typeface, scaled and kerned as getExtraBoldFont does. [message thread] */
juce::Font getRegularFont (float height, float extraKerning = 0.0f);

/** The bold geometric typeface, scaled and kerned as getExtraBoldFont does. [message thread] */
juce::Font getAvantGardeBoldFont (float height, float extraKerning = 0.0f);
