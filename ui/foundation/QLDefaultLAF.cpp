/*
 * Gives the framework's standard controls one dark, flat look. The constructor makes many of the
 * framework's own fills, outlines and texts transparent, and the draw methods paint what is to be
 * seen from the palette below. The scroll bar and the combo box take their geometry from helpers,
 * with the track from getScrollbarTrack limiting the thumb. For popup menus,
 * getIdealPopupMenuItemSize proposes the size of the items that drawPopupMenuItem later paints.
 */
#include "ui/foundation/QLDefaultLAF.h"

#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"

namespace
{
    const juce::Colour lightText { 0xffe5e5e6 };
    const juce::Colour mutedText { 0xff8f99a6 };
    const juce::Colour panel { 0xff3e3e4a };
    const juce::Colour highlight { 0xff56bcd1 };
    const juce::Colour darkBar { 0xff373743 };
} // namespace

QLDefaultLAF::QLDefaultLAF()
{
    const juce::Colour transparent (0x00000000);

    setColour (juce::DrawableButton::backgroundOnColourId, transparent);
    setColour (juce::CaretComponent::caretColourId, lightText);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxTextColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    // drawComboBox paints the text itself; the box's inner label takes this colour and would
    // otherwise print the text a second time.
    setColour (juce::ComboBox::textColourId, transparent);
    setColour (juce::ComboBox::backgroundColourId, transparent);
    // A background that is not opaque lets the menu window be transparent where the platform
    // allows it, so nothing shows outside the rounded corners of drawPopupMenuBackground.
    setColour (juce::PopupMenu::backgroundColourId, transparent);
    setColour (juce::Label::outlineWhenEditingColourId, transparent);
    setColour (juce::Label::outlineColourId, transparent);
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::ListBox::backgroundColourId, transparent);
    setColour (juce::ListBox::outlineColourId, transparent);
}

QLDefaultLAF::~QLDefaultLAF() = default;

// The track is 15.4 percent of the width and sits right of the centre: a bar of 100 by 400 gets x
// = 56.3, width 15.4, y = 2 and height 396.
juce::Rectangle<float> QLDefaultLAF::getScrollbarTrack (int width, int height)
{
    const auto W = (float) width, H = (float) height;
    return { 0.423f * W + 0.14f * W, 0.005f * H, std::max (W - 2.0f * 0.423f * W, 0.0f),
             std::max (H - 2.0f * 0.005f * H, 0.0f) };
}

// Cuts the thumb to the track instead of moving it. With a track from 2 to 398, a thumb of 50 at 0
// becomes 48 at 2, and one at 370 keeps its start but shrinks to 28.
juce::Rectangle<float> QLDefaultLAF::getScrollbarThumb (juce::Rectangle<float> track, int thumbStart, int thumbSize)
{
    auto start = (float) thumbStart, length = (float) thumbSize;

    if (start < track.getY())
    {
        start = track.getY();
        length = (float) thumbSize - track.getY();
    }
    else if (start + length > track.getBottom())
    {
        length -= start + length - track.getBottom();
    }

    return { track.getX(), start, track.getWidth(), std::max (length, 0.0f) };
}

void QLDefaultLAF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int, int y, int, int height, bool vertical,
                                  int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // A vertical bar is laid out from the component's own size. A horizontal one gets no track,
    // and its thumb fills the height passed in.
    if (vertical)
    {
        const auto track = getScrollbarTrack (bar.getWidth(), bar.getHeight());
        g.setColour (panel);
        g.fillRoundedRectangle (track, track.getWidth() * 0.5f);

        auto thumbColour = juce::Colour (0xffe9ecef);
        if (isMouseOver || isMouseDown)
            thumbColour = thumbColour.brighter (0.1f);

        g.setColour (thumbColour);
        g.fillRoundedRectangle (getScrollbarThumb (track, thumbStart, thumbSize), track.getWidth() * 0.5f);
        return;
    }

    auto thumbColour = juce::Colour (0xffe9eaeb);
    if (isMouseOver || isMouseDown)
        thumbColour = thumbColour.brighter (0.1f);

    g.setColour (thumbColour);
    g.fillRoundedRectangle ((float) thumbStart, (float) y, (float) thumbSize, (float) height, (float) height * 0.5f);
}

std::unique_ptr<juce::DropShadower> QLDefaultLAF::createDropShadowerForComponent (juce::Component&)
{
    // An empty pointer means that the component gets no drop shadow.
    return {};
}

juce::Font QLDefaultLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return getRegularFont ((float) button.getHeight() * 0.5f, 0.1f);
}

void QLDefaultLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (lightText);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void QLDefaultLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.185f);
}

void QLDefaultLAF::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void QLDefaultLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 10.0f);
    // The clip must come before the outline: the stroke is centred on the edge, so its outer half
    // is cut off and half a pixel remains visible.
    g.reduceClipRegion (shape);
    g.setColour (panel);
    g.fillPath (shape);
    g.setColour (highlight);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void QLDefaultLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String&, const juce::Drawable*,
                                      const juce::Colour*)
{
    const auto r = area.toFloat();

    if (isSeparator)
    {
        g.setColour (mutedText);
        // Centres the line in the item: at the ideal separator height of 1 it starts 0.25 below
        // the top.
        g.fillRect (r.getX(), r.getY() + (r.getHeight() - 0.5f) / 2.0f, r.getWidth(), 0.5f);
        return;
    }

    // Restores the clip on return, so the rounded inset below does not affect later drawing.
    const juce::Graphics::ScopedSaveState state (g);

    juce::Path clip;
    clip.addRoundedRectangle (r.reduced (5.0f), 5.0f);
    g.reduceClipRegion (clip);

    // An inactive item gets no highlight bar, though its text still brightens under the mouse.
    // fillAll is bounded by the rounded clip.
    if (isActive && isHighlighted)
    {
        g.setColour (highlight.withAlpha ((juce::uint8) 0x80));
        g.fillAll();
    }

    // The lighter text is the sole sign of a ticked item; no tick, icon or shortcut is drawn.
    const auto colour = isTicked || isHighlighted ? lightText : mutedText;
    g.setColour (colour);
    g.setFont (getRegularFont (0.5f * r.getHeight(), 0.1f));
    g.drawFittedText (text, area, juce::Justification::centred, 1);

    // No menu of the editor has submenus; one would get a small arrow at the right.
    if (hasSubMenu)
    {
        const auto arrowH = r.getHeight() * 0.2f;
        // For an item 30 high that ends at 200, arrowH is 6, ax is 184 and the tip lies at 190,
        // inside the clip's inset of 5.
        const auto ax = r.getRight() - 10.0f - arrowH, ay = r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (ax, ay - arrowH, ax + arrowH, ay, ax, ay + arrowH);
        g.fillPath (arrow);
    }
}

// A separator sets just the height and leaves idealWidth as the caller had it. Otherwise a
// standard height of 26 caps the measuring font at 26 / 1.3 = 20, and a text 50.2 wide gives 51 +
// 26 + 20 = 97. The height has to be set first, because the width includes it.
void QLDefaultLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                              int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealHeight = 1;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0)
    {
        if (font.getHeight() > (float) standardMenuItemHeight / 1.3f)
            font.setHeight ((float) standardMenuItemHeight / 1.3f);

        idealHeight = standardMenuItemHeight;
    }
    else
    {
        idealHeight = juce::roundToInt (font.getHeight() * 1.3f);
    }

    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight + 20;
}

int QLDefaultLAF::getPopupMenuBorderSize()
{
    // Items reach the menu's edge; the inset in drawPopupMenuItem keeps the highlight off the
    // outline.
    return 0;
}

int QLDefaultLAF::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 0;
}

juce::Rectangle<float> QLDefaultLAF::getComboBoxArrowBox (int width, int height)
{
    const auto W = (float) width, H = (float) height;
    // The side comes to a fifth of the height: at H = 50 the arrow box is 10 by 10, with its top
    // at 20 and its left edge at W - 33.3.
    const auto side = std::max (H - 2.0f * 0.39999998f * H, 0.0f);
    return { W - 0.466f * H - 0.2f * H, 0.39999998f * H, side, side };
}

void QLDefaultLAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto W = (float) box.getWidth(), H = (float) box.getHeight();
    const auto corner = 0.049999997f * H;

    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, W, H, corner);

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.setColour (juce::Colour (0xff2d88a7));
        g.fillAll();
        g.setColour (darkBar);
        g.strokePath (shape, juce::PathStrokeType (2.0f));

        const auto arrowBox = getComboBoxArrowBox (box.getWidth(), box.getHeight());

        if (! arrowBox.isEmpty())
            if (auto* arrow = QLImageCache::getDrawable ("arrow_down_on"))
                arrow->drawWithin (g, arrowBox, juce::RectanglePlacement::centred, 1.0f);

        if (H > 0.0f)
        {
            g.setColour (lightText);
            g.setFont (getRegularFont (0.5f * H, 0.1f));
            // The area keeps the full width but starts left of the box, which shifts the centred
            // text away from the arrow: at H = 40 it starts at -10, so the text centre moves 10
            // pixels left.
            g.drawFittedText (box.getText(),
                              { juce::roundToInt (-0.260981f * H), 0, juce::roundToInt (W), juce::roundToInt (H) },
                              juce::Justification::centred, 1);
        }
    }
}

juce::Font QLDefaultLAF::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();

    // A font equal to the default counts as not set, even if it was given on purpose; the label
    // then gets one of half its height.
    if (font != juce::Font())
        return font;

    return getRegularFont ((float) label.getHeight() * 0.5f, 0.1f);
}

void QLDefaultLAF::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const juce::Graphics::ScopedSaveState state (g);
    const auto inset = (int) (0.18f * (float) h);
    // Trims the ends of the diagonals below: at 20 by 20 the inset is 3, which leaves the square
    // from 3 to 17.
    g.reduceClipRegion (inset, inset, std::max (w - 2 * inset, 0), std::max (h - 2 * inset, 0));
    g.setColour (mutedText);

    const auto fw = (float) w, fh = (float) h;
    const auto thickness = 0.07f * fh;

    for (const auto i : { 0.0f, 0.3f, 0.6f, 0.90000004f })
        g.drawLine (i * fw, fh + 0.1f, fw + 0.1f, i * fh, thickness);
}

void QLDefaultLAF::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW, const juce::Image*,
                                               bool drawTitleTextOnLeft)
{
    if (w == 0 || h == 0)
        return;

    g.fillAll (darkBar);

    const auto font = getExtraBoldFont (0.6f * (float) h, 0.1f);
    // Limiting the width to the title space ensures that the shift below cannot move the text left
    // of titleSpaceX; a longer name ends in an ellipsis.
    const auto textW = std::min ((int) std::ceil (font.getStringWidthFloat (window.getName())), titleSpaceW);

    // Centres on the whole window, not on the title space. With w = 300, textW = 100 and a title
    // space from 10 to 160, the centred start of 100 would end at 200, so the text moves back to
    // 60.
    auto textX = drawTitleTextOnLeft ? titleSpaceX : std::max (titleSpaceX, (w - textW) / 2);

    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    g.setColour (juce::Colour (0xffe6e196));
    g.setFont (font);
    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}
