/*
 * Draws popup menu parts into small off-screen canvases and checks single pixels, the highest
 * alpha in an area, or the sizes and options that the looks return. The MIDI look is tested for
 * its panel, cached shadow, item sizes and separators; a bare subclass of the base look covers the
 * scroll arrows, combo box options, flat background and section header. No menu window is opened,
 * so the drawing calls get their sizes straight from the tests.
 */
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLMidiPopupLAF.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"

namespace
{
    const juce::Colour panelFill { 0xff343440 };
    const juce::Colour panelOutline { 0xff646478 };
    const juce::Colour itemHighlight { 0xff484857 };

    /** The plain base, which the program only ever uses through a derived look. */
    class PlainPopupLAF : public QLPopupLAF
    {
    };
} // namespace

TEST (MidiPopupLAF, MenuPanelOfA200By100Window)
{
    QLMidiPopupLAF laf;
    EXPECT_EQ (QLMidiPopupLAF::getPanelPath (200, 100).getBounds(),
               juce::Rectangle<float> (12.5f, 12.5f, 175.0f, 75.0f));

    uitest::Canvas canvas (200, 100);
    laf.drawPopupMenuBackground (canvas.g, 200, 100);
    uitest::saveIfAsked (canvas.image, "menu_background");

    // These compare exact colours, so the points must lie on fully covered pixels. An edge at 12.5
    // runs through the middle of pixel 12, and one at 187.5 through the middle of pixel 187, so a
    // line one pixel wide covers each without blending.
    EXPECT_EQ (canvas.at (100, 50), panelFill);
    EXPECT_EQ (canvas.at (12, 50), panelOutline) << "the outline straddles x = 12.5";
    EXPECT_EQ (canvas.at (187, 50), panelOutline);
    EXPECT_EQ (canvas.at (100, 12), panelOutline);
    // The panel ends at y = 87.5, so y = 93 is outside it and whatever shows there is shadow
    // alone.
    EXPECT_GT (canvas.at (100, 93).getAlpha(), 0) << "the shadow below, offset by 3";
    EXPECT_LT (canvas.at (100, 93).getAlpha(), 0x4c);
    EXPECT_EQ (canvas.at (0, 0).getAlpha(), 0) << "the corner lies outside the shadow";

    const auto shadow = laf.getShadowImage();
    ASSERT_TRUE (shadow.isValid());
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    laf.drawPopupMenuBackground (canvas.g, 200, 100);
    // JUCE compares images by their shared pixel data, not by content, so equality means that
    // nothing was rendered again. Holding the first image also keeps its data alive, so a new one
    // cannot turn up at the same address.
    EXPECT_EQ (laf.getShadowImage(), shadow) << "kept while the size stays";

    uitest::Canvas other (250, 80);
    laf.drawPopupMenuBackground (other.g, 250, 80);
    EXPECT_NE (laf.getShadowImage(), shadow) << "another size renders a new shadow";
    EXPECT_EQ (laf.getShadowImage().getBounds(), juce::Rectangle<int> (0, 0, 250, 80));
}

TEST (MidiPopupLAF, EmptyMenuDrawsNothing)
{
    QLMidiPopupLAF laf;

    // One zero side is enough to count as empty. The look has drawn nothing before, so an invalid
    // shadow image shows that none was made for these sizes.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 50), juce::Point<int> (50, 0) })
    {
        uitest::Canvas canvas (60, 60);
        laf.drawPopupMenuBackground (canvas.g, size.x, size.y);
        EXPECT_FALSE (laf.getShadowImage().isValid()) << size.x << "x" << size.y;
        EXPECT_EQ (canvas.maxAlpha ({ 0, 0, 60, 60 }), 0);
    }
}

TEST (MidiPopupLAF, ItemSizes)
{
    QLMidiPopupLAF laf;
    const auto textWidth = (int) std::ceil (getExtraBoldFont (15.4f).getStringWidthFloat ("Learn MIDI"));

    struct Case
    {
        bool separator;
        int standardHeight, width, height;
    };

    // A standard height of -1 gives 45, while 0 and 30 both give 55. Separators are 1 high
    // whatever is passed, but keep the full width of text plus 62.
    const Case cases[] = {
        { false, -1, textWidth + 62, 45 }, { false, 0, textWidth + 62, 55 }, { false, 30, textWidth + 62, 55 },
        { true, -1, textWidth + 62, 1 },   { true, 30, textWidth + 62, 1 },
    };

    for (const auto& c : cases)
    {
        // Start values that no case expects, so an output left unwritten fails the check.
        int w = -7, h = -7;
        laf.getIdealPopupMenuItemSize ("Learn MIDI", c.separator, c.standardHeight, w, h);
        EXPECT_EQ (w, c.width) << c.standardHeight;
        EXPECT_EQ (h, c.height) << c.standardHeight << (c.separator ? " separator" : "");
    }
}

TEST (MidiPopupLAF, ItemHighlightAndInactiveText)
{
    QLMidiPopupLAF laf;
    const juce::Rectangle<int> area (0, 0, 200, 45);
    const juce::Rectangle<int> besideText (23, 10, 10, 25); // inside the inner rectangle, left of the text

    struct Case
    {
        bool active, highlighted;
        bool fill;
        int textAlpha;
    };

    // The fill needs an item that is both active and highlighted; an inactive one under the mouse
    // stays plain.
    const Case cases[] = {
        { true, true, true, 255 },
        { false, true, false, 128 },
        { true, false, false, 255 },
        { false, false, false, 128 },
    };

    for (const auto& c : cases)
    {
        uitest::Canvas canvas (200, 45);
        laf.drawPopupMenuItem (canvas.g, area, false, c.active, c.highlighted, false, false, "Clear", "Ctrl+C", nullptr,
                               nullptr);
        EXPECT_EQ (canvas.contains (besideText, itemHighlight), c.fill) << c.active << c.highlighted;

        // A fill would raise the highest alpha by itself and hide that of the text, so filled
        // cases skip this check.
        if (! c.fill)
        {
            EXPECT_EQ (canvas.maxAlpha (area), c.textAlpha) << "text alone; inactive at half alpha";
        }
    }
}

TEST (MidiPopupLAF, SeparatorAndBorders)
{
    QLMidiPopupLAF laf;
    uitest::Canvas canvas (200, 11);
    laf.drawPopupMenuItem (canvas.g, { 0, 0, 200, 11 }, true, true, false, false, false, {}, {}, nullptr, nullptr);

    // Inner rectangle 21..179 x 3..8; the line is 90 % of it wide, centred, at y = 5.25.
    EXPECT_GT (canvas.at (100, 5).getAlpha(), 0);
    // The inner width is 158, so the line is 142.2 wide and runs from 28.9 to 171.1. x = 25 lies
    // inside the inner rectangle but left of the line.
    EXPECT_EQ (canvas.at (25, 5).getAlpha(), 0);
    EXPECT_EQ (canvas.at (100, 2).getAlpha(), 0);

    EXPECT_EQ (laf.getPopupMenuBorderSize(), 16);
    EXPECT_EQ (laf.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 16);

    PlainPopupLAF plain;
    EXPECT_EQ (plain.getPopupMenuBorderSize(), 0);
    EXPECT_EQ (plain.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 0);

    // With a transparent background colour JUCE does not have to make the menu window opaque, so
    // rounded corners and shadow can show what lies behind.
    EXPECT_EQ (laf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (plain.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0u);
}

TEST (PopupLAF, ScrollArrowsAreChevronsInTheirBoxes)
{
    PlainPopupLAF laf;

    for (const bool up : { true, false })
    {
        uitest::Canvas canvas (200, 24);
        laf.drawPopupMenuUpDownArrow (canvas.g, 200, 24, up);
        uitest::saveIfAsked (canvas.image, up ? "scroll_up" : "scroll_down");

        const auto box = QLPopupLAF::getScrollArrowBox (200, 24, up);
        // For a width of 200 the up box is 0.25 x 0.33 x 200 = 16.5 high, which fits into 24.
        EXPECT_FLOAT_EQ (box.getHeight(), up ? 0.25f * 0.33f * 200.0f : 24.0f) << "down's box is limited to the area";
        EXPECT_GT (canvas.maxAlpha (box.toNearestInt()), 0) << (up ? "up" : "down");

        const auto below =
            juce::Rectangle<int> (0, (int) std::ceil (box.getBottom()), 200, 24).getIntersection ({ 0, 0, 200, 24 });
        // Nothing is left to check below a box that reaches the bottom of the area.
        if (! below.isEmpty())
        {
            EXPECT_EQ (canvas.maxAlpha (below), 0);
        }
    }

    uitest::Canvas empty (10, 10);
    laf.drawPopupMenuUpDownArrow (empty.g, 0, 0, true);
    EXPECT_EQ (empty.maxAlpha ({ 0, 0, 10, 10 }), 0);
}

TEST (PopupLAF, ComboBoxMenuOptions)
{
    PlainPopupLAF laf;
    juce::Component top, middle;
    juce::ComboBox box;
    top.addAndMakeVisible (middle);
    middle.addAndMakeVisible (box);
    box.setSize (140, 30);

    juce::Label label;
    const auto options = laf.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    // The menu goes into the topmost component, not the box's direct parent, so the area of middle
    // does not confine it.
    EXPECT_EQ (options.getParentComponent(), &top);
    EXPECT_EQ (options.getMinimumWidth(), 140);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
    // Zero is JUCE's default for both: no fixed item height, and no item that has to be scrolled
    // into view.
    EXPECT_EQ (options.getStandardItemHeight(), 0);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
}

TEST (PopupLAF, FlatBackgroundAndSectionHeader)
{
    PlainPopupLAF laf;
    uitest::Canvas canvas (100, 50);
    laf.drawPopupMenuBackground (canvas.g, 100, 50);
    EXPECT_EQ (canvas.at (50, 25), juce::Colour (0xff3e3e4a));
    EXPECT_EQ (canvas.at (0, 0).getAlpha(), 0) << "rounded corner";

    uitest::Canvas header (120, 40);
    laf.drawPopupMenuSectionHeader (header.g, { 0, 0, 120, 40 }, "MIDI");
    // Text centred in 120 pixels has to touch the band from 40 to 80 and, being this short, stay
    // out of the first 20.
    EXPECT_GT (header.maxAlpha ({ 40, 10, 40, 20 }), 0);
    EXPECT_EQ (header.maxAlpha ({ 0, 0, 20, 40 }), 0) << "centred";
}
