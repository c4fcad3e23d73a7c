/*
 * Styles a combo box and its popup menu with text scaled by fontScale. The box is drawn and its
 * label placed by the held comboLook, while menu font and row sizes are worked out here and the
 * menu options come from QLPopupLAF.
 */
#include "ui/panels/QLMappingComboLAF.h"

#include "ui/foundation/QLFonts.h"

#include <cmath>

QLMappingComboLAF::QLMappingComboLAF (float scale, float textIndentPercent)
    : fontScale (scale)
    , comboLook (textIndentPercent)
{
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    textColour = juce::Colour (0xffffffff);
    tickedTextColour = juce::Colour (0xffffffff);
}

QLMappingComboLAF::~QLMappingComboLAF() = default;

juce::Font QLMappingComboLAF::getPopupMenuFont()
{
    return getRegularFont (fontScale * 9.99f, 0.1f);
}

void QLMappingComboLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                   int& idealHeight)
{
    // A scale of 2 gives rows of 74, while separators stay 1 pixel high. The 62 pixels added to
    // the text width do not scale.
    idealHeight = isSeparator ? 1 : juce::roundToInt (fontScale * 37.0f);
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 62;
}

void QLMappingComboLAF::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                      int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    comboLook.drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font QLMappingComboLAF::getComboBoxFont (juce::ComboBox& box)
{
    // Scales the height comboLook chose, so its own sizing still applies.
    auto font = comboLook.getComboBoxFont (box);
    font.setHeight (font.getHeight() * fontScale);
    return font;
}

void QLMappingComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    comboLook.positionComboBoxText (box, label);
    // Set after comboLook has placed the label, so the scaled font is the one that stays.
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options QLMappingComboLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // One column makes a long menu scroll instead of spreading sideways.
    return QLPopupLAF::getOptionsForComboBoxPopupMenu (box, label).withMaximumNumColumns (1);
}
