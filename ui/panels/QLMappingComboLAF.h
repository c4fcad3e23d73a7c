#pragma once

#include "ui/foundation/QLMidiPopupLAF.h"
#include "ui/panels/QLComboBoxLAF.h"

/** The look of the settings panel's combo boxes and of the mapping list's CC and KEY boxes: the body
    and pointer of QLComboBoxLAF, white extra-bold text scaled by a font scale, and the dark rounded
    popup with white items in one column. Each user owns its own instance. [message thread] */
class QLMappingComboLAF : public QLMidiPopupLAF
{
public:
    /** fontScale multiplies the box and menu fonts and the item height; textIndentPercent is the text's
        left edge in percent of the box width. */
    QLMappingComboLAF (float fontScale, float textIndentPercent);
    ~QLMappingComboLAF() override;

    /** The font and item-height factor. */
    const float fontScale;

    /** The drawing and text placement this look uses. */
    QLComboBoxLAF comboLook;

    /** Regular, height fontScale * 9.99, kerning 0.1. */
    juce::Font getPopupMenuFont() override;
    /** Items rnd(fontScale * 37) high, separators 1; width = ceil(text width) + 62. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    /** QLComboBoxLAF's font with its height multiplied by fontScale. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    /** The base's options in a single column. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QLMappingComboLAF)
};
