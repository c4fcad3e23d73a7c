#pragma once

/** Process-wide user settings. */
class QLGlobalSettings
{
public:
    /** The shared settings object. [message thread] */
    static QLGlobalSettings& getInstance();

    /** Extra font height in percent. [message thread] */
    int getExtraFontHeight() const;
    void setExtraFontHeight (int percent);

    void load();
    void save();

private:
    int extraFontHeight = 0;
};
