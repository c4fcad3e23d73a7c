#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Input filter of the preset-name fields: keeps letters and digits of any script and the allowed
    characters, drops everything else. The classification is the same in every process locale.
    [message thread] */
class QLFileNameFilter : public juce::TextEditor::InputFilter
{
public:
    QLFileNameFilter() = default;

    /** Characters kept besides letters and digits. */
    juce::String allowedCharacters;

    /** The input without the characters that may not appear in a preset name; no length limit. */
    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

    /** True for a letter or digit of any script, whatever the process locale. [any thread] */
    static bool isLetterOrDigit (juce::juce_wchar c) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (QLFileNameFilter)
};
