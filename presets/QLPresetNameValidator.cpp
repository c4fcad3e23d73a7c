/*
 * Checks names by their text alone, without asking the file system, in two levels: isSafeName for
 * reaching a file and the stricter isValidName for creating one.
 */
#include "presets/QLPresetNameValidator.h"

bool QLPresetNameValidator::isDeviceName (const juce::String& name)
{
    // Windows reserves these for the stem before the first dot, with surrounding blanks ignored.
    const auto stem = name.trim().upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };

    if (reserved.contains (stem))
        return true;

    // The length test keeps "COM10" out, and the digit test "COM0".
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem[3] >= '1'
           && stem[3] <= '9';
}

bool QLPresetNameValidator::isSafeName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty() || trimmed == "." || trimmed == "..")
        return false;

    // The untrimmed name is scanned, so a leading tab or a trailing line break is refused although
    // trimming would remove it.
    for (auto c : name)
    {
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == '/' || c == '\\')
            return false;

#if JUCE_WINDOWS
        if (c == ':')
            return false; // would name an alternate data stream
#endif
    }

    // Tested on every platform, so "C:" and " c:x" are refused even where a colon is an ordinary
    // character.
    if (trimmed.length() >= 2 && trimmed[1] == ':' && juce::CharacterFunctions::isLetter (trimmed[0]))
        return false;

#if JUCE_WINDOWS
    if (isDeviceName (trimmed))
        return false;
#endif

    return true;
}

bool QLPresetNameValidator::isValidName (const juce::String& name)
{
    return isSafeName (name) && ! isDeviceName (name);
}

juce::File QLPresetNameValidator::getFileFor (const juce::File& folder, const juce::String& name,
                                              const juce::String& extension)
{
    if (folder == juce::File() || ! isSafeName (name))
        return {};

    // The extension has not been checked, so the finished path is tested again for lying inside
    // the folder.
    const auto file = folder.getChildFile (name + "." + extension);
    return file.isAChildOf (folder) ? file : juce::File();
}
