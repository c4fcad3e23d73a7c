/*
 * Pins down which preset names are accepted and which file a name leads to. Two questions are kept
 * apart: whether a new preset may get the name, and whether an existing file with that name may be
 * used. Device names are refused for new presets on all platforms, but for existing files only on
 * Windows. The second test shows that a refused name gives an empty juce::File and not a path
 * outside the folder.
 */
#include "presets/QLPresetNameValidator.h"

#include "QLPresetsTestSupport.h"

using namespace presettest;

TEST (PresetNameValidator, RefusesNamesThatLeaveTheFolderAndCreatesNoDeviceNames)
{
    struct Case
    {
        const char* name;
        // Says whether the name is acceptable with the device rule left aside, so "CON" has both
        // flags set. For "nul.txt" (true, true) isValidName must be false everywhere, while
        // isSafeName is false on Windows and true elsewhere.
        bool safe;
        bool device;
    };

    // Neighbouring entries mark the limits: "COM1" is a device but "COM0" and "COM10" are not, an
    // extension or a trailing blank does not hide a device, and ".." is refused while "..x" is an
    // ordinary name.
    const Case cases[] = {
        { "My Preset", true, false },  { "Wait...", true, false },  { "  padded  ", true, false },
        { "a.b", true, false },        { "..x", true, false },      { "Console", true, false },
        { "COM0", true, false },       { "COM10", true, false },    { "\xc3\xa9t\xc3\xa9", true, false },
        { "", false, false },          { "   ", false, false },     { ".", false, false },
        { "..", false, false },        { " .. ", false, false },    { "../x", false, false },
        { "a/b", false, false },       { "a\\b", false, false },    { "/etc/passwd", false, false },
        { "C:", false, false },        { "c:evil", false, false },  { "tab\there", false, false },
        { "new\nline", false, false }, { "del\x7f", false, false }, { "CON", true, true },
        { "con", true, true },         { "nul.txt", true, true },   { "Aux ", true, true },
        { "COM1", true, true },        { "lpt9.x", true, true },    { "CONIN$", true, true },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        SCOPED_TRACE (c.name);
        EXPECT_EQ (QLPresetNameValidator::isDeviceName (name), c.device);
        EXPECT_EQ (QLPresetNameValidator::isValidName (name), c.safe && ! c.device) << "a name to create";
        EXPECT_EQ (QLPresetNameValidator::isSafeName (name), c.safe && ! (c.device && onWindows))
            << "a name of an existing file";
    }
}

TEST (PresetNameValidator, FilesStayInsideTheFolder)
{
    const juce::File folder ("/tmp/validator/Presets");

    EXPECT_EQ (QLPresetNameValidator::getFileFor (folder, "Wait...", "vtrc"), folder.getChildFile ("Wait....vtrc"));
    // File::getChildFile resolves ".." and takes an absolute path as it is, so these two names
    // would leave the folder if they were joined to it unchecked.
    EXPECT_EQ (QLPresetNameValidator::getFileFor (folder, "../x", "vtrc"), juce::File());
    EXPECT_EQ (QLPresetNameValidator::getFileFor (folder, "/abs/path", "vtrc"), juce::File());
    EXPECT_EQ (QLPresetNameValidator::getFileFor (juce::File(), "x", "vtrc"), juce::File());
    EXPECT_EQ (QLPresetNameValidator::getFileFor (folder, "Nul", "vtrc"),
               onWindows ? juce::File() : folder.getChildFile ("Nul.vtrc"));
}
