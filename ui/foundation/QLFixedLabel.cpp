/*
 * Builds the text editor that juce::Label opens for typed entry; the label takes ownership of the
 * returned pointer.
 */
#include "ui/foundation/QLFixedLabel.h"

QLFixedLabel::QLFixedLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
}

QLFixedLabel::~QLFixedLabel() = default;

juce::TextEditor* QLFixedLabel::createEditorComponent()
{
    auto* textEditor = new juce::TextEditor (juce::String());
    textEditor->setJustification (juce::Justification::centred);
    textEditor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    // Copied before the setColour() calls below, because a later copy would put the label's own
    // explicit colours back over the ones set there.
    copyAllExplicitColoursTo (*textEditor);

    const juce::Colour clear (0x00000000);
    textEditor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff474757));
    textEditor->setColour (juce::TextEditor::shadowColourId, clear);
    textEditor->setColour (juce::TextEditor::backgroundColourId, clear);
    textEditor->setColour (juce::TextEditor::outlineColourId, clear);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, clear);
    textEditor->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffe5e5e6));
    return textEditor;
}
