#include "ui/foundation/QLGlobalSettings.h"

#include "core/QLAppFolders.h"
#include "core/QLXmlGuard.h"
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

void QLGlobalSettings::setExtraFontHeight (int percent) noexcept
{
    extraFontHeight = juce::jlimit (minExtraFontHeight, maxExtraFontHeight, percent);
}

int QLGlobalSettings::parseExtraFontHeight (const juce::String& text) noexcept
{
    auto t = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*t))
        ++t;

    bool negative = false;

    if (*t == '-' || *t == '+')
        negative = (*t++ == '-');

    // Stops growing once past the limit, so no length of digits overflows.
    int value = 0;

    while (juce::CharacterFunctions::isDigit (*t))
    {
        if (value <= maxExtraFontHeight)
            value = value * 10 + (int) (*t - '0');

        ++t;
    }

    return negative ? minExtraFontHeight : juce::jmin (value, maxExtraFontHeight);
}

void QLGlobalSettings::load()
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.getSize() > (size_t) maxFileBytes)
        return;

    // The framework's parser hands back what it read of a cut-off document: a root element cut off
    // after its attributes (no error at all) or one whose closing tag is missing (an error beside
    // the element). A whole document ends with the close of its root and parses without an error.
    const auto* text = static_cast<const char*> (bytes.getData());
    auto end = bytes.getSize();

    while (end > 0 && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) text[end - 1]))
        --end;

    if (end == 0 || text[end - 1] != '>')
        return;

    const auto root = QLXmlGuard::parse (bytes.getData(), bytes.getSize());

    if (root == nullptr)
        return;

    // The guard has vetted the bytes, so the framework may read them again for its error report.
    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) bytes.getSize()));

    if (document.getDocumentElement() == nullptr || document.getLastParseError().isNotEmpty())
        return;

    extraFontHeight = parseExtraFontHeight (root->getStringAttribute (extraFontHeightAttribute));
}

void QLGlobalSettings::save()
{
    // Plug-in users may never have run anything that makes the support folder.
    if (! file.getParentDirectory().createDirectory())
        return;

    juce::XmlElement root (rootTag);
    root.setAttribute (extraFontHeightAttribute, extraFontHeight);
    QLPresetFile::writeDocument (file, root);
}
