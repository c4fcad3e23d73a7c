#pragma once

#include <juce_core/juce_core.h>

/** Decides whether a preset name may become a file name. Names reach the library from the user, from
    other preset files and from host state.

    Any name that could leave the presets folder is refused: empty after trimming, "." or "..", holding
    a path separator, a drive prefix ("C:") or a control character. A name that is created (a save, the
    new name of a rename, an imported file) must also not be a Windows device name, so that libraries
    stay portable; an existing file of such a name is still reached where the system allows one.
    Dots elsewhere are fine ("Wait..."). [any thread] */
class QLPresetNameValidator
{
public:
    /** True when a new preset file may be given this name: a safe name that is no device name. */
    static bool isValidName (const juce::String& name);

    /** True when the name may refer to an existing preset file: it stays inside the folder. On Windows a
        device name is refused as well, since no such file can exist there and opening it reaches the
        device. */
    static bool isSafeName (const juce::String& name);

    /** True for a Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, any letter
        case, trailing blanks ignored), also when followed by an extension ("nul.txt"). */
    static bool isDeviceName (const juce::String& name);

    /** folder / (name + "." + extension) when the name is safe and that file lies inside the folder; an
        empty file otherwise. */
    static juce::File getFileFor (const juce::File& folder, const juce::String& name, const juce::String& extension);
};
