#include "ui/foundation/QLFonts.h"

#include "resources/QLBinaryDataFonts.h"
#include "ui/foundation/QLGlobalSettings.h"

namespace
{
    juce::Font makeFont (const char* data, int size)
    {
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    }

    juce::Font scaled (const juce::Font& font, float height, float extraKerning)
    {
        const auto percent = (float) QLGlobalSettings::getInstance().getExtraFontHeight();
        return font.withHeight (height * (1.0f + percent / 100.0f)).withExtraKerningFactor (extraKerning);
    }
} // namespace

QLFonts::QLFonts()
    : extraBold (makeFont (QLBinaryDataFonts::NexaXBold_otf, QLBinaryDataFonts::NexaXBold_otfSize))
    , avantGardeBold (makeFont (QLBinaryDataFonts::ITC_Avant_Garde_Gothic_LT_Bold_ttf,
                                QLBinaryDataFonts::ITC_Avant_Garde_Gothic_LT_Bold_ttfSize))
    , regular (makeFont (QLBinaryDataFonts::NexaRegular_otf, QLBinaryDataFonts::NexaRegular_otfSize))
{
}

QLFonts& QLFonts::getInstance()
{
    static QLFonts instance;
    return instance;
}

juce::Font getExtraBoldFont (float height, float extraKerning)
{
    return scaled (QLFonts::getInstance().extraBold, height, extraKerning);
}

juce::Font getRegularFont (float height, float extraKerning)
{
    return scaled (QLFonts::getInstance().regular, height, extraKerning);
}

juce::Font getAvantGardeBoldFont (float height, float extraKerning)
{
    return scaled (QLFonts::getInstance().avantGardeBold, height, extraKerning);
}
