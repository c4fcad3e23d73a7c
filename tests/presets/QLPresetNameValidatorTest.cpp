#include "presets/QLPresetNameValidator.h"

#include "QLTestSupport.h"

TEST (PresetNameValidator, RefusesNamesThatLeaveTheFolderOrNameDevices)
{
    struct Case
    {
        const char* name;
        bool valid;
    };

    const Case cases[] = {
        { "My Preset", true },  { "Wait...", true },  { "  padded  ", true },
        { "a.b", true },        { "..x", true },      { "Console", true },
        { "COM0", true },       { "COM10", true },    { "\xc3\xa9t\xc3\xa9", true },
        { "", false },          { "   ", false },     { ".", false },
        { "..", false },        { " .. ", false },    { "../x", false },
        { "a/b", false },       { "a\\b", false },    { "/etc/passwd", false },
        { "C:", false },        { "c:evil", false },  { "tab\there", false },
        { "new\nline", false }, { "del\x7f", false }, { "CON", false },
        { "con", false },       { "nul.txt", false }, { "Aux ", false },
        { "COM1", false },      { "lpt9.x", false },  { "CONIN$", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QLPresetNameValidator::isValidName (juce::String::fromUTF8 (c.name)), c.valid) << c.name;
}

TEST (PresetNameValidator, FilesStayInsideTheFolder)
{
    const juce::File folder ("/tmp/validator/Presets");

    EXPECT_EQ (QLPresetNameValidator::getFileFor (folder, "Wait...", "vtrc"), folder.getChildFile ("Wait....vtrc"));
    EXPECT_EQ (QLPresetNameValidator::getFileFor (folder, "../x", "vtrc"), juce::File());
    EXPECT_EQ (QLPresetNameValidator::getFileFor (folder, "/abs/path", "vtrc"), juce::File());
    EXPECT_EQ (QLPresetNameValidator::getFileFor (juce::File(), "x", "vtrc"), juce::File());
}
