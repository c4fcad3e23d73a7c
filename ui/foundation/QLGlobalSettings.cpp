#include "ui/foundation/QLGlobalSettings.h"

QLGlobalSettings& QLGlobalSettings::getInstance()
{
    static QLGlobalSettings instance;
    return instance;
}

int QLGlobalSettings::getExtraFontHeight() const
{
    return extraFontHeight;
}

void QLGlobalSettings::setExtraFontHeight (int percent)
{
    extraFontHeight = percent;
}

void QLGlobalSettings::load()
{
}

void QLGlobalSettings::save()
{
}
