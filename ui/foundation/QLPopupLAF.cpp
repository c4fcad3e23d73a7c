/*
 * Paints the menu parts that derived looks share and sets how a combo box opens its menu. The
 * constructor clears the window background, so the corners outside the rounded panel stay
 * see-through. Font sizes and text colours come from protected fields read while painting, so a
 * derived look can change them without overriding the drawing.
 */
#include "ui/foundation/QLPopupLAF.h"

#include "ui/foundation/QLFonts.h"

QLPopupLAF::QLPopupLAF()
{
    // A transparent menu background makes the framework open menu windows as non-opaque.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
}

QLPopupLAF::~QLPopupLAF() = default;

void QLPopupLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The colour is given directly because the menu's background colour ID is transparent and
    // would fill nothing.
    g.setColour (juce::Colour (0xff3e3e4a));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 7.0f);
}

void QLPopupLAF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             const juce::String& sectionName)
{
    g.setColour (juce::Colour (0xffe5e5e6));
    // The text scales with its row: at the default 23 percent, a header 40 pixels high gets 9.2
    // pixel text.
    g.setFont (getPopupMenuFont().withHeight (sectionFontPercent * 0.01f * (float) area.getHeight()));
    g.drawFittedText (sectionName, area, juce::Justification::centred, 1);
}

juce::Font QLPopupLAF::getPopupMenuFont()
{
    return getExtraBoldFont (menuFontHeight, 0.1f);
}

juce::Rectangle<float> QLPopupLAF::getScrollArrowBox (int width, int height, bool isScrollUpArrow)
{
    const auto w = (float) std::max (0, width);
    // An up arrow gets about a third of the down arrow's height: a width of 200 gives 16.5 up and
    // 50 down, before the limit to the area's height.
    const auto boxHeight = isScrollUpArrow ? 0.25f * 0.33f * w : 0.25f * w;
    return { 0.0f, 0.0f, w, std::min (boxHeight, (float) std::max (0, height)) };
}

void QLPopupLAF::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto box = getScrollArrowBox (width, height, isScrollUpArrow);

    if (box.isEmpty())
        return;

    // A chevron twice as wide as high, fitted into the box.
    juce::Path chevron;
    if (isScrollUpArrow)
    {
        chevron.startNewSubPath (0.0f, 1.0f);
        chevron.lineTo (1.0f, 0.0f);
        chevron.lineTo (2.0f, 1.0f);
    }
    else
    {
        chevron.startNewSubPath (0.0f, 0.0f);
        chevron.lineTo (1.0f, 1.0f);
        chevron.lineTo (2.0f, 0.0f);
    }

    // The margin of a quarter of the height on each side halves the height. A 200 by 50 box leaves
    // 175 by 25, so the chevron becomes 50 by 25 with a 5 pixel stroke.
    const auto fitted = box.reduced (box.getHeight() * 0.25f);

    if (fitted.isEmpty())
        return;

    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit ({ 0.0f, 0.0f, 2.0f, 1.0f }, fitted);
    chevron.applyTransform (transform);

    g.setColour (isScrollUpArrow ? textColour : tickedTextColour);
    g.strokePath (chevron, juce::PathStrokeType (std::max (1.0f, fitted.getHeight() * 0.2f),
                                                 juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

int QLPopupLAF::getPopupMenuBorderSize()
{
    return 0;
}

int QLPopupLAF::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 0;
}

juce::PopupMenu::Options QLPopupLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withParentComponent (box.getTopLevelComponent())
        .withMinimumWidth (box.getWidth())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}
