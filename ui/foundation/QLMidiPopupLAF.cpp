/*
 * Draws the MIDI popup menu: a rounded panel over a soft shadow, with centred rows of text.
 * Measuring and drawing share one font and the same side margins, so the width reported for an
 * item fits its text. The shadow is kept as an image between paints.
 */
#include "ui/foundation/QLMidiPopupLAF.h"

#include "ui/foundation/QLFonts.h"

QLMidiPopupLAF::QLMidiPopupLAF() = default;

QLMidiPopupLAF::~QLMidiPopupLAF() = default;

juce::Path QLMidiPopupLAF::getPanelPath (int width, int height)
{
    // At width 200 the panel is 175 wide. The limits at 0 keep a tiny menu from giving a negative
    // size.
    const auto w = std::max (std::max ((float) width - 24.0f, 0.0f) - 1.0f, 0.0f);
    const auto h = std::max (std::max ((float) height - 24.0f, 0.0f) - 1.0f, 0.0f);

    juce::Path panel;
    panel.addRoundedRectangle (panelInset, panelInset, w, h, panelCorner);
    return panel;
}

void QLMidiPopupLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const auto panel = getPanelPath (width, height);

    // The shadow is rendered again only when the size changes, which spares the blur on each
    // repaint. Menus of different sizes that share this object replace each other's image.
    if (! shadowImage.isValid() || shadowImage.getWidth() != width || shadowImage.getHeight() != height)
    {
        shadowImage = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics sg (shadowImage);
        juce::DropShadow (juce::Colour (0x4c000000), 10, { 0, 3 }).drawForPath (sg, panel);
    }

    if (! g.isClipEmpty())
        g.drawImageAt (shadowImage, 0, 0);

    // The panel is filled after the shadow, so it covers the part of the shadow that lies beneath
    // it.
    g.setColour (juce::Colour (0xff343440));
    g.fillPath (panel);
    g.setColour (juce::Colour (0xff646478));
    g.strokePath (panel, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void QLMidiPopupLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool,
                                        const juce::String& text, const juce::String&, const juce::Drawable*,
                                        const juce::Colour*)
{
    const auto r = area.toFloat();
    // A row of 200 by 45 leaves an inner box of 158 by 39 for the highlight.
    const auto left = r.getX() + 21.0f, top = r.getY() + 3.0f;
    const auto iw = std::max (r.getWidth() - 42.0f, 0.0f), ih = std::max (r.getHeight() - 6.0f, 0.0f);

    if (isSeparator)
    {
        g.setColour (juce::Colour (0xffe5e5e6));
        g.fillRect (left + 0.05f * iw, top + (ih - 0.5f) / 2.0f, 0.9f * iw, 0.5f);
        return;
    }

    if (isActive && isHighlighted)
    {
        g.setColour (juce::Colour (0xff484857));
        g.fillRoundedRectangle (left, top, iw, ih, 4.0f);
    }

    auto colour = isTicked ? tickedTextColour : textColour;

    // A disabled item keeps its colour at half the alpha: 255 becomes 128.
    if (! isActive)
        colour = colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (colour.getAlpha() * 0.5f)));

    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    // The text starts 10 pixels inside the box, 31 from the row's edge. Both sides make the 62
    // that getIdealPopupMenuItemSize adds, so change them together.
    g.drawFittedText (text,
                      { juce::roundToInt (left + 10.0f), juce::roundToInt (top),
                        juce::roundToInt (std::max (iw - 20.0f, 0.0f)), juce::roundToInt (ih) },
                      juce::Justification::centred, 1, 1.0f);
}

void QLMidiPopupLAF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::String& sectionName)
{
    g.setColour (juce::Colour (0xffe5e5e6));
    g.setFont (getPopupMenuFont());
    g.drawFittedText (
        sectionName,
        { area.getX() + 10, area.getY(), std::max (area.getWidth() - 20, 0), std::max (area.getHeight(), 0) },
        juce::Justification::centred, 1, 1.0f);
}

juce::Font QLMidiPopupLAF::getPopupMenuFont()
{
    return getExtraBoldFont (15.4f, 0.0f);
}

void QLMidiPopupLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& idealWidth, int& idealHeight)
{
    // A standard height of -1 selects 45 and any other value 55; the value itself is not used as a
    // height.
    idealHeight = isSeparator ? 1 : (standardMenuItemHeight == -1 ? 45 : 55);
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 62;
}

int QLMidiPopupLAF::getPopupMenuBorderSize()
{
    return 16;
}

// Forwards to the plain version, so both callbacks report the same border.
int QLMidiPopupLAF::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return getPopupMenuBorderSize();
}

// Draws nothing, which leaves the stroke in drawPopupMenuBackground as the menu's outline.
void QLMidiPopupLAF::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
}
