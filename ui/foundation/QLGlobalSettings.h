#pragma once

#include <juce_core/juce_core.h>

/** Process-wide user settings kept in "settings.qlx" (stand-in). [message thread] */
class QLGlobalSettings
{
public:
    /** The shared instance on the support folder's "settings.qlx". [message thread] */
    static QLGlobalSettings& getInstance();

    /** An instance on the given file, loaded at once. [message thread] */
    explicit QLGlobalSettings (const juce::File& settingsFile);

    /** Extra font height in percent, 0..20. [message thread] */
    int getExtraFontHeight() const;
    void setExtraFontHeight (int percent);

    void load();
    void save();

private:
    juce::File file;
    int extraFontHeight = 0;
};
