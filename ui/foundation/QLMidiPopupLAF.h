#pragma once

#include "ui/foundation/QLPopupLAF.h"

/** The dark rounded popup panel with a soft shadow and roomy items: the look of the right-click menus
    and of the popup messages, and the panel painter of the tooltip window. [message thread] */
class QLMidiPopupLAF : public QLPopupLAF
{
public:
    /** Inset of the panel from the menu window's edges, in pixels: room for the shadow. */
    static constexpr float panelInset = 12.5f;
    static constexpr float panelCorner = 10.8f;

    QLMidiPopupLAF();
    ~QLMidiPopupLAF() override;

    /** Paints the shadowed rounded panel; the shadow image is rendered once per size. A size of 0 in
        either direction draws nothing. */
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    /** Items are 45 pixels high when the menu's standard item height is -1, else 55; separators 1. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    int getPopupMenuBorderSize() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    /** The panel's outline for a menu of width x height pixels. */
    static juce::Path getPanelPath (int width, int height);

    /** The shadow rendered for the last menu size (null before the first). */
    const juce::Image& getShadowImage() const noexcept { return shadowImage; }

private:
    juce::Image shadowImage;

    JUCE_DECLARE_NON_COPYABLE (QLMidiPopupLAF)
};
