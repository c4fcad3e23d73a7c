/*
 * Calls the look-and-feel's drawing and sizing methods directly and checks what comes back.
 * Drawing goes into a small canvas that starts transparent, so alpha 0 at a sampled pixel shows
 * that nothing was painted there. The scrollbar track and thumb are tested first as numbers from
 * static helpers, then as pixels. Where a size or font depends on the control, the expected value
 * is worked out again in the test.
 */
#include "ui/foundation/QLDefaultLAF.h"
#include "ui/foundation/QLFonts.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"

namespace
{
    const juce::Colour track { 0xff3e3e4a };
    const juce::Colour verticalThumb { 0xffe9ecef };
    const juce::Colour horizontalThumb { 0xffe9eaeb };

    /** Each of red, green and blue brightened by 0.1, truncated. */
    juce::Colour brightened (juce::Colour c)
    {
        // 0xec, or 236, gives 255 - 19 / 1.1 = 237.7 and ends as 237; a channel at 255 stays
        // there. Alpha is passed on unchanged.
        const auto up = [] (juce::uint8 v) { return (juce::uint8) (255 - (255 - v) / 1.1f); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
    }
} // namespace

TEST (DefaultLAF, ColourTable)
{
    QLDefaultLAF laf;

    struct Case
    {
        int id;
        juce::uint32 argb;
    };

    const Case cases[] = {
        { 0x1004012, 0x00000000 }, { 0x1000204, 0xffe5e5e6 }, { 0x1001700, 0 }, { 0x1001400, 0 }, { 0x1001600, 0 },
        { 0x1001500, 0 },          { 0x1000a00, 0 },          { 0x1000b00, 0 }, { 0x1000700, 0 }, { 0x1000285, 0 },
        { 0x1000282, 0 },          { 0x1000205, 0 },          { 0x1000206, 0 }, { 0x1002800, 0 }, { 0x1002810, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (laf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    // Ties three of the bare numbers above to the framework's named constants, so a changed id
    // would fail here.
    EXPECT_EQ (juce::DrawableButton::backgroundOnColourId, 0x1004012);
    EXPECT_EQ (juce::CaretComponent::caretColourId, 0x1000204);
    EXPECT_EQ (juce::ListBox::outlineColourId, 0x1002810);

    juce::Component c;
    EXPECT_EQ (laf.createDropShadowerForComponent (c), nullptr);
}

TEST (DefaultLAF, VerticalScrollbarTrackAndThumb)
{
    // For a bar 20 wide the track starts at 8.46 + 2.8 = 11.26 and is 3.08 wide; one pixel stays
    // free at the top and at the bottom, so it ends at 199.
    const auto t = QLDefaultLAF::getScrollbarTrack (20, 200);
    EXPECT_FLOAT_EQ (t.getX(), 0.423f * 20.0f + 0.14f * 20.0f);
    EXPECT_FLOAT_EQ (t.getY(), 1.0f);
    EXPECT_NEAR (t.getWidth(), 0.154f * 20.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (t.getHeight(), 198.0f);

    struct Case
    {
        int start, size;
        float y, length;
        const char* why;
    };

    // The thumb begins at the later of its start and the track top, 1, and ends at the earlier of
    // start + size and 199. So 150 with size 100 ends at 199, 49 long, and 0 with size 40 goes
    // from 1 to 40. Past the end the difference would be negative, and the length stops at 0.
    const Case cases[] = {
        { 50, 60, 50.0f, 60.0f, "inside the track" },
        { 150, 100, 150.0f, 49.0f, "shortened to end at the track's end" },
        { 0, 40, 1.0f, 39.0f, "starts at the track top, size minus the track top" },
        { 198, 20, 198.0f, 1.0f, "almost past the end" },
        { 250, 20, 250.0f, 0.0f, "wholly past the end: no length" },
    };

    for (const auto& c : cases)
    {
        const auto thumb = QLDefaultLAF::getScrollbarThumb (t, c.start, c.size);
        EXPECT_FLOAT_EQ (thumb.getY(), c.y) << c.why;
        EXPECT_FLOAT_EQ (thumb.getHeight(), c.length) << c.why;
        EXPECT_FLOAT_EQ (thumb.getX(), t.getX());
        EXPECT_FLOAT_EQ (thumb.getWidth(), t.getWidth());
    }

    QLDefaultLAF laf;
    juce::ScrollBar bar (true);
    bar.setSize (40, 200);

    for (const bool over : { false, true })
    {
        uitest::Canvas canvas (40, 200);
        // The thumb covers rows 120 to 180, so row 60 shows bare track and row 150 the thumb.
        laf.drawScrollbar (canvas.g, bar, 0, 0, 40, 200, true, 120, 60, over, false);
        uitest::saveIfAsked (canvas.image, over ? "scrollbar_over" : "scrollbar");

        // The track runs from 22.52 to 28.68; pixel 25 lies inside it.
        EXPECT_EQ (canvas.at (25, 60), track);
        EXPECT_EQ (canvas.at (25, 150), over ? brightened (verticalThumb) : verticalThumb);
        EXPECT_EQ (canvas.at (21, 150).getAlpha(), 0) << "nothing beside the track";
        EXPECT_EQ (canvas.at (30, 150).getAlpha(), 0);
    }

    EXPECT_EQ (brightened (verticalThumb), verticalThumb.brighter (0.1f));
}

TEST (DefaultLAF, HorizontalScrollbarHasNoTrack)
{
    QLDefaultLAF laf;
    juce::ScrollBar bar (false);
    bar.setSize (200, 12);

    uitest::Canvas canvas (200, 12);
    // The thumb runs from 50 to 130. Columns 20 and 140 lie beside it and stay transparent, where
    // a vertical bar would show its track.
    laf.drawScrollbar (canvas.g, bar, 0, 0, 200, 12, false, 50, 80, false, true);
    EXPECT_EQ (canvas.at (90, 6), brightened (horizontalThumb)) << "brightened while the mouse is down";
    EXPECT_EQ (canvas.at (20, 6).getAlpha(), 0);
    EXPECT_EQ (canvas.at (140, 6).getAlpha(), 0);
}

TEST (DefaultLAF, ComboBoxGeometry)
{
    // At 40 high the arrow box is 8 square, its left edge at 200 - 18.64 - 8 = 173.36, and centred
    // in height: (40 - 8) / 2 = 16.
    const auto arrow = QLDefaultLAF::getComboBoxArrowBox (200, 40);
    EXPECT_NEAR (arrow.getX(), 200.0f - 0.466f * 40.0f - 8.0f, 1.0e-4f);
    EXPECT_NEAR (arrow.getY(), 16.0f, 1.0e-4f);
    EXPECT_NEAR (arrow.getWidth(), 8.0f, 1.0e-4f);
    EXPECT_NEAR (arrow.getHeight(), 8.0f, 1.0e-4f);

    QLDefaultLAF laf;
    juce::ComboBox box;
    box.setLookAndFeel (&laf);
    box.addItem ("Sixteenth", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 200, 40);

    uitest::Canvas canvas (200, 40);
    // The width and height arguments are 1 by 1, yet pixels across 200 by 40 are checked: the
    // drawing has to take its size from the box.
    laf.drawComboBox (canvas.g, 1, 1, false, 0, 0, 0, 0, box);
    uitest::saveIfAsked (canvas.image, "combo_box");

    EXPECT_EQ (canvas.at (4, 20), juce::Colour (0xff2d88a7)) << "the box fill";
    EXPECT_EQ (canvas.at (0, 20), juce::Colour (0xff373743)) << "the inner half of the 2-pixel outline";
    EXPECT_LT (canvas.at (0, 0).getAlpha(), 255) << "rounded corner clipped";
    // The text is centred in a box shifted left by 0.26 H: it lies left of the centre.
    EXPECT_TRUE (canvas.contains ({ 40, 8, 100, 24 }, juce::Colour (0xffe5e5e6)));
    box.setLookAndFeel (nullptr);
}

TEST (DefaultLAF, MenuItems)
{
    QLDefaultLAF laf;
    const juce::Rectangle<int> area (0, 0, 160, 30);
    const juce::Colour highlight = juce::Colour (0xff56bcd1).withAlpha ((juce::uint8) 0x80);

    struct Case
    {
        bool active, highlighted, ticked;
        bool fill;
        juce::Colour text;
    };

    // The fill needs an item both active and highlighted. Light text needs highlighted or ticked,
    // so an inactive item that is highlighted gets light text with no fill.
    const Case cases[] = {
        { true, true, false, true, juce::Colour (0xffe5e5e6) },
        { false, true, false, false, juce::Colour (0xffe5e5e6) },
        { true, false, false, false, juce::Colour (0xff8f99a6) },
        { true, false, true, false, juce::Colour (0xffe5e5e6) },
    };

    for (const auto& c : cases)
    {
        uitest::Canvas canvas (160, 30);
        laf.drawPopupMenuItem (canvas.g, area, false, c.active, c.highlighted, c.ticked, false, "Item", "Ctrl+Q",
                               nullptr, nullptr);
        EXPECT_EQ (canvas.at (8, 15).getAlpha() == highlight.getAlpha(), c.fill) << c.active << c.highlighted;
        EXPECT_EQ (canvas.at (2, 15).getAlpha(), 0) << "outside the rounded clip";

        // Without a fill the text stands alone on a transparent canvas, so alpha found on the
        // right would have to come from the shortcut.
        if (! c.fill)
        {
            EXPECT_TRUE (canvas.contains ({ 50, 5, 60, 20 }, c.text));
            EXPECT_EQ (canvas.maxAlpha ({ 115, 0, 45, 30 }), 0) << "no shortcut text";
        }
    }

    uitest::Canvas separator (160, 9);
    // In a separator 9 high the line sits on the middle row, 4, and row 2 is already clear.
    laf.drawPopupMenuItem (separator.g, { 0, 0, 160, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    EXPECT_GT (separator.at (80, 4).getAlpha(), 0);
    EXPECT_EQ (separator.at (80, 2).getAlpha(), 0);

    uitest::Canvas background (120, 80);
    laf.drawPopupMenuBackground (background.g, 120, 80);
    EXPECT_EQ (background.at (60, 40), juce::Colour (0xff3e3e4a));
    EXPECT_EQ (background.at (0, 0).getAlpha(), 0);
    EXPECT_GT (background.at (60, 0).getAlpha(), 0) << "the outline, inside the clip";
}

TEST (DefaultLAF, IdealMenuItemSizes)
{
    QLDefaultLAF laf;
    auto font = laf.getPopupMenuFont();
    const auto text = juce::String ("Quick preset");

    // The width starts at 77 so that the separator call can be seen to leave it alone while it
    // sets the height.
    int w = 77, h = 0;
    laf.getIdealPopupMenuItemSize (text, true, 20, w, h);
    EXPECT_EQ (h, 1);
    EXPECT_EQ (w, 77) << "a separator keeps the width";

    // With a standard height of 0 the item takes 1.3 times the font height, and the width is the
    // text plus that height plus 20.
    laf.getIdealPopupMenuItemSize (text, false, 0, w, h);
    EXPECT_EQ (h, juce::roundToInt (font.getHeight() * 1.3f));
    EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat (text)) + h + 20);

    // A standard height below the font's: the width is measured with the font reduced to 20 / 1.3.
    ASSERT_GT (font.getHeight(), 20.0f / 1.3f * 0.5f);
    // 10 / 1.3 is about 7.69, the bound asserted just above, so the font really is reduced in this
    // case.
    laf.getIdealPopupMenuItemSize (text, false, 10, w, h);
    EXPECT_EQ (h, 10);
    auto reduced = font;
    reduced.setHeight (10.0f / 1.3f);
    EXPECT_EQ (w, (int) std::ceil (reduced.getStringWidthFloat (text)) + 10 + 20);

    laf.getIdealPopupMenuItemSize (text, false, 100, w, h);
    EXPECT_EQ (h, 100);
    EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat (text)) + 100 + 20) << "a tall item keeps the font";

    EXPECT_EQ (laf.getPopupMenuBorderSize(), 0);
    EXPECT_EQ (laf.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 0);
}

TEST (DefaultLAF, LabelAndButtonFonts)
{
    QLDefaultLAF laf;

    juce::Label plain;
    // A font equal to the default counts as not chosen, so half the label's height, 15 of 30,
    // decides. The two labels below hold other fonts, and those are returned as they are.
    plain.setFont (juce::Font());
    plain.setSize (100, 30);
    EXPECT_EQ (laf.getLabelFont (plain), getRegularFont (15.0f, 0.1f)) << "the default font: regular at half height";

    juce::Label fresh;
    fresh.setSize (100, 30);
    EXPECT_EQ (laf.getLabelFont (fresh), fresh.getFont()) << "a label's own starting font differs from the default";

    juce::Label explicitFont;
    explicitFont.setFont (juce::Font (21.0f, juce::Font::italic));
    explicitFont.setSize (100, 30);
    EXPECT_EQ (laf.getLabelFont (explicitFont), juce::Font (21.0f, juce::Font::italic));

    juce::TextButton button ("Go");
    button.setSize (80, 26);
    EXPECT_EQ (laf.getTextButtonFont (button, 999), getRegularFont (13.0f, 0.1f)) << "the button's own height";

    // Drawn in the light text colour even when toggled on.
    button.setToggleState (true, juce::dontSendNotification);
    // Red is set nowhere else, so finding it in the canvas would show that the toggled-on colour
    // was used.
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
    uitest::Canvas canvas (80, 26);
    laf.drawButtonText (canvas.g, button, false, false);
    EXPECT_TRUE (canvas.contains ({ 0, 0, 80, 26 }, juce::Colour (0xffe5e5e6)));
    EXPECT_FALSE (canvas.contains ({ 0, 0, 80, 26 }, juce::Colours::red));
}

TEST (DefaultLAF, TextEditorFillAndNoOutline)
{
    QLDefaultLAF laf;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff112233));

    uitest::Canvas canvas (100, 40);
    laf.fillTextEditorBackground (canvas.g, 100, 40, editor);
    laf.drawTextEditorOutline (canvas.g, 100, 40, editor);
    EXPECT_EQ (canvas.at (50, 20), juce::Colour (0xff112233));
    EXPECT_EQ (canvas.at (0, 0).getAlpha(), 0) << "corner 0.185 of the height";
    EXPECT_EQ (canvas.at (50, 0), juce::Colour (0xff112233)) << "no outline";
}

TEST (DefaultLAF, CornerResizerAndTitleBar)
{
    QLDefaultLAF laf;

    uitest::Canvas resizer (50, 50);
    laf.drawCornerResizer (resizer.g, 50, 50, true, true);
    // 0.18 of 50 is 9, so rows and columns 0 to 8 must stay empty, while the square from 9 to 40
    // holds the drawing.
    EXPECT_EQ (resizer.maxAlpha ({ 0, 0, 50, 9 }), 0) << "clipped to the inset of 0.18 h";
    EXPECT_EQ (resizer.maxAlpha ({ 0, 0, 9, 50 }), 0);
    EXPECT_GT (resizer.maxAlpha ({ 9, 9, 32, 32 }), 0);

    juce::DocumentWindow window ("Veltrace 2", juce::Colours::black, juce::DocumentWindow::allButtons, false);

    uitest::Canvas zero (10, 10);
    // First no width, then no height: either one has to end the call before anything is painted.
    laf.drawDocumentWindowTitleBar (window, zero.g, 0, 30, 0, 300, nullptr, false);
    laf.drawDocumentWindowTitleBar (window, zero.g, 300, 0, 0, 300, nullptr, false);
    EXPECT_EQ (zero.maxAlpha ({ 0, 0, 10, 10 }), 0);

    uitest::Canvas bar (400, 30);
    laf.drawDocumentWindowTitleBar (window, bar.g, 400, 30, 10, 380, nullptr, false);
    uitest::saveIfAsked (bar.image, "title_bar");
    EXPECT_EQ (bar.at (3, 3), juce::Colour (0xff373743));

    const auto textW = (int) std::ceil (getExtraBoldFont (18.0f, 0.1f).getStringWidthFloat ("Veltrace 2"));
    // Centred over the full 400 pixels, but never left of the title space, which starts at 10.
    const auto textX = std::max (10, (400 - textW) / 2);
    EXPECT_TRUE (bar.contains ({ textX, 0, textW, 30 }, juce::Colour (0xffe6e196))) << "centred name";
    EXPECT_FALSE (bar.contains ({ 0, 0, textX - 1, 30 }, juce::Colour (0xffe6e196)));

    uitest::Canvas left (400, 30);
    laf.drawDocumentWindowTitleBar (window, left.g, 400, 30, 10, 380, nullptr, true);
    EXPECT_TRUE (left.contains ({ 10, 0, 20, 30 }, juce::Colour (0xffe6e196))) << "on the left";
}
