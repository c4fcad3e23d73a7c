#pragma once

#include <juce_core/juce_core.h>

/** Decides whether a preset name may become a file name. Names reach the library from the user, from
    other preset files and from host state, so a name is refused when it could leave the presets
    folder or name a device: empty after trimming, "." or "..", holding a path separator, a drive
    prefix ("C:") or a control character, or a Windows device name (CON, PRN, AUX, NUL, COM1-9,
    LPT1-9, CONIN$, CONOUT$, also followed by an extension). Dots elsewhere are fine ("Wait...").
    [any thread] */
class QLPresetNameValidator
{
public:
    /** True when the name may be used for a preset file. */
    static bool isValidName (const juce::String& name);

    /** folder / (name + "." + extension) when the name is valid and that file lies inside the
        folder; an empty file otherwise. */
    static juce::File getFileFor (const juce::File& folder, const juce::String& name, const juce::String& extension);
};
