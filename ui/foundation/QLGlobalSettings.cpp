/*
 * Holds the extra font height in memory, loads it on construction, and writes it to disk only when
 * save is called.
 */
#include "ui/foundation/QLGlobalSettings.h"

#include "core/QLAppFolders.h"
#include "presets/QLPresetFile.h"

QLGlobalSettings& QLGlobalSettings::getInstance()
{
    static QLGlobalSettings instance (QLAppFolders::get().supportFolder.getChildFile ("settings.qlx"));
    return instance;
}

QLGlobalSettings::QLGlobalSettings (const juce::File& settingsFile)
    : file (settingsFile)
{
    load();
}

int QLGlobalSettings::getExtraFontHeight() const
{
    return extraFontHeight;
}

void QLGlobalSettings::setExtraFontHeight (int percent)
{
    extraFontHeight = juce::jlimit (0, 20, percent);
}

void QLGlobalSettings::load()
{
    // An unreadable file keeps the current value; a root without the attribute gives 0. Going
    // through the setter limits a stored 50 to 20.
    if (auto root = QLPresetFile::readRoot (file))
        setExtraFontHeight (root->getStringAttribute ("extraFontHeight").getIntValue());
}

void QLGlobalSettings::save()
{
    juce::XmlElement root ("veltraceSettings");
    root.setAttribute ("extraFontHeight", extraFontHeight);
    file.getParentDirectory().createDirectory();
    QLPresetFile::writeDocument (file, root);
}
