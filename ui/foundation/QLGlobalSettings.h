#pragma once

#include <juce_core/juce_core.h>

/** The user-interface settings shared by every editor of the process and kept across restarts in
    "settings.qlx" in the support folder: for now the font-size setting, an extra font height in
    percent (0, 10 or 20 from the font-size selector; always within 0..20).

    The process-wide instance is built on first use and reads the file once; the selector saves it
    on every change. Not part of the processor state or of presets. [message thread] */
class QLGlobalSettings
{
public:
    /** Smallest and largest extra font height, in percent. */
    static constexpr int minExtraFontHeight = 0;
    static constexpr int maxExtraFontHeight = 20;

    /** Largest settings file read, in bytes; a larger file is ignored. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024;

    /** Root tag and attribute of the settings file. */
    static constexpr const char* rootTag = "veltraceSettings";
    static constexpr const char* extraFontHeightAttribute = "extraFontHeight";

    /** The process-wide instance on "settings.qlx" in the support folder, built (and loaded) on
        first use. [message thread] */
    static QLGlobalSettings& getInstance();

    /** An instance on the given file, loaded from it at once (for tests and tools). [message thread] */
    explicit QLGlobalSettings (const juce::File& settingsFile);

    /** The file this instance reads and writes. */
    const juce::File& getFile() const noexcept { return file; }

    /** The extra font height in percent, 0..20. [message thread] */
    int getExtraFontHeight() const noexcept { return extraFontHeight; }

    /** Sets the extra font height in percent, limited to 0..20; does not save. [message thread] */
    void setExtraFontHeight (int percent) noexcept;

    /** Reads the file. A missing, oversized, unreadable or malformed file changes nothing; a missing
        attribute gives 0; the value is limited to 0..20. The root tag is not checked. [message thread] */
    void load();

    /** Writes the file (creating the support folder when needed) through a temporary file that then
        replaces it; a failed write keeps the old file and is not reported. [message thread] */
    void save();

    /** The number at the start of a text: leading blanks and one sign allowed, reading stops at the
        first other character, no digits give 0; limited to 0..20 without overflowing on any length
        of digits. */
    static int parseExtraFontHeight (const juce::String& text) noexcept;

private:
    juce::File file;
    int extraFontHeight = 0;

    JUCE_DECLARE_NON_COPYABLE (QLGlobalSettings)
};
