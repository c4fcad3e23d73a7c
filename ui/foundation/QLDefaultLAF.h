#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's fallback look: scrollbars, plain text buttons, text editors, popup menus, combo boxes,
    labels, the corner resizer and window title bars. [message thread] */
class QLDefaultLAF : public juce::LookAndFeel_V4
{
public:
    QLDefaultLAF();
    ~QLDefaultLAF() override;

    /** A pill-shaped thumb; vertical bars also draw a narrow track. */
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    /** No framework shadow for windows and menus. */
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    /** The regular font at half the button's current height, kerning 0.1. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;

    /** The label's own font if one was set, else the regular font at half the label's height. */
    juce::Font getLabelFont (juce::Label&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** The track of a vertical scrollbar W x H pixels. */
    static juce::Rectangle<float> getScrollbarTrack (int width, int height);

    /** The thumb along a vertical track: clipped at the track's top and end. */
    static juce::Rectangle<float> getScrollbarThumb (juce::Rectangle<float> track, int thumbStart, int thumbSize);

    /** The box of the combo box's arrow image in a box W x H pixels. */
    static juce::Rectangle<float> getComboBoxArrowBox (int width, int height);

private:
    JUCE_DECLARE_NON_COPYABLE (QLDefaultLAF)
};
