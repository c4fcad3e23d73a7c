/*
 * Supplies the text box that is a slider's whole visible surface. The slider asks for the box
 * through createSliderTextBox, and the box keeps a reference to the look, so the look must outlive
 * it. Font size and strip inset are read from the look when needed, while colours are copied into
 * the box as it is built.
 */
#include "ui/panels/QLStepperSliderLAF.h"

#include "ui/foundation/QLFonts.h"

QLStepperSliderLAF::StepperSliderTextBox::StepperSliderTextBox (QLStepperSliderLAF& l)
    : look (l)
{
}

void QLStepperSliderLAF::StepperSliderTextBox::paint (juce::Graphics& g)
{
    if (! isBeingEdited())
    {
        juce::Label::paint (g);
        return;
    }

    // At a height of 40 px and 30 percent, e is 12 and the strip is 16 px high; the clamps keep a
    // small box or a large inset from giving a negative size.
    const auto e = (int) ((float) getHeight() * look.editorInsetPercent / 100.0f);
    g.setColour (juce::Colour (0xff373743));
    g.fillRect (5, e, juce::jmax (0, getWidth() - 10), juce::jmax (0, getHeight() - 2 * e));
}

void QLStepperSliderLAF::StepperSliderTextBox::resized()
{
    if (auto* textEditor = getCurrentTextEditor())
        textEditor->setBounds (getLocalBounds());
}

juce::TextEditor* QLStepperSliderLAF::StepperSliderTextBox::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification (juce::Justification::centred);
    textEditor->setPopupMenuEnabled (false);
    textEditor->setIndents (0, 0);
    textEditor->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffe5e5e6));
    return textEditor;
}

juce::Font QLStepperSliderLAF::getLabelFont (juce::Label& label)
{
    return getExtraBoldFont (fontPercent / 100.0f * (float) label.getHeight(), 0.1f);
}

juce::Label* QLStepperSliderLAF::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asked for the box takes ownership of it.
    auto* box = new StepperSliderTextBox (*this);
    box->setJustificationType (juce::Justification::centred);
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    // Keeps the digits at full width instead of squeezing them in a narrow box.
    box->setMinimumHorizontalScale (1.0f);
    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    box->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    box->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    box->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    box->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    box->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    box->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // Copied here, so a later change of textColour shows only once the slider builds a new box.
    box->setColour (juce::TextEditor::textColourId, textColour);
    box->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffe5e5e6));
    return box;
}
