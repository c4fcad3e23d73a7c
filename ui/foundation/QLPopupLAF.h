#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The common base of the popup-menu looks: a transparent menu window, so that derived looks can
    draw rounded panels, the menu font, item text colours, section headers, scroll arrows and the
    options with which a combo box opens its menu. Always the base of a derived look. [message thread] */
class QLPopupLAF : public juce::LookAndFeel_V4
{
public:
    QLPopupLAF();
    ~QLPopupLAF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    /** The scroll arrows: a chevron path, pointing up or down, fitted into the top of the arrow area. */
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;

    int getPopupMenuBorderSize() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    /** Opens the box's menu inside the box's top-level component, at least as wide as the box, below it. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** The box of a scroll arrow in a menu width pixels wide: the top of the arrow area, limited to its
        height. */
    static juce::Rectangle<float> getScrollArrowBox (int width, int height, bool isScrollUpArrow);

protected:
    float sectionFontPercent = 23.0f; ///< section-header font height, percent of the header height
    float menuFontHeight = 22.0f;     ///< height passed to the extra-bold font for the menu font
    juce::Colour tickedTextColour { 0xffe5e5e6 };
    juce::Colour textColour { 0xff8f99a6 };

private:
    JUCE_DECLARE_NON_COPYABLE (QLPopupLAF)
};
