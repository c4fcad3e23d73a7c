/*
 * Draws the looks of the mapping combo box and the CC key toggle into off-screen images and
 * compares pixels, alpha values and sizes with fixed numbers. For the combo box, a small fixture
 * draws one box in its constructor, and the tests then examine its body and the square where the
 * pointer belongs. The pointer's image comes through a lookup function held by the look, which one
 * test replaces to record the request and draw without an image. Menu sizes, fonts and label
 * placement are asked from the look directly.
 */
#include "ui/panels/QLMappingComboLAF.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/panels/QLCCKeyButtonLAF.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"

#include <cmath>

namespace
{
    const juce::Colour bodyColour { 0xff3e3e4a };

    /** A box of the given size in the body colour, drawn by the look into a canvas. */
    struct DrawnBox
    {
        DrawnBox (QLMappingComboLAF& look, int w, int h)
            : canvas (w, h)
        {
            box.setSize (w, h);
            // Has to be set before drawing, as the tests expect the body in the box's own colour.
            box.setColour (juce::ComboBox::backgroundColourId, bodyColour);
            look.drawComboBox (canvas.g, w, h, false, 0, 0, 0, 0, box);
        }

        /** The pointer's square for this box: 0.2 body heights, right edge 0.466 body heights in. */
        juce::Rectangle<int> pointerSquare() const
        {
            // For a 300 by 100 box, bodyH is 76 and side 15.2, so the square runs from (249.38,
            // 42.4) to (264.58, 57.6). Its integer container is 16 by 16 at (249, 42).
            const auto bodyH = (float) box.getHeight() * 0.76f;
            const auto side = 0.2f * bodyH;
            return juce::Rectangle<float> ((float) box.getWidth() - 0.466f * bodyH - side,
                                           0.12f * (float) box.getHeight() + 0.4f * bodyH, side, side)
                .getSmallestIntegerContainer();
        }

        // Compares exact colours including alpha, so a blended edge pixel counts as a difference.
        // Areas passed in must stay inside the body and away from its rounded corners.
        bool onlyBodyColourIn (juce::Rectangle<int> area) const
        {
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (canvas.at (x, y) != bodyColour)
                        return false;
            return true;
        }

        juce::ComboBox box;
        uitest::Canvas canvas;
    };
} // namespace

TEST (MappingComboLAF, BodyIsARoundedBandInTheBoxColour)
{
    QLMappingComboLAF look (1.1f, 5.0f);
    DrawnBox drawn (look, 200, 50); // body from y = 6 to 44
    uitest::saveIfAsked (drawn.canvas.image, "mapping_combo_body");

    EXPECT_EQ (drawn.canvas.at (100, 25), bodyColour);
    // Rows 7 and 43 are just inside the body. The empty bands checked below stop at row 4 and
    // begin at row 45, leaving one row free on either side for soft edges.
    EXPECT_EQ (drawn.canvas.at (100, 7), bodyColour);
    EXPECT_EQ (drawn.canvas.at (100, 43), bodyColour);
    EXPECT_EQ (drawn.canvas.maxAlpha ({ 0, 0, 200, 5 }), 0) << "nothing above the body";
    EXPECT_EQ (drawn.canvas.maxAlpha ({ 0, 45, 200, 5 }), 0) << "nothing below it";
    EXPECT_LT (drawn.canvas.at (0, 6).getAlpha(), 0xff) << "rounded corner";
}

TEST (MappingComboLAF, PointerIsDrawnOnlyWhenTheImageCacheHasIt)
{
    QLMappingComboLAF withImage (1.1f, 0.0f);
    DrawnBox drawn (withImage, 300, 100);
    // Ends the test if the image is absent, since the pointer check after it would then have
    // nothing to find.
    ASSERT_NE (QLImageCache::getDrawable ("pointer_down"), nullptr);
    const auto square = drawn.pointerSquare();
    EXPECT_FALSE (drawn.onlyBodyColourIn (square)) << "the pointer is drawn into its square";
    EXPECT_TRUE (drawn.onlyBodyColourIn ({ 20, 40, 150, 20 })) << "and nowhere else";

    QLMappingComboLAF withoutImage (1.1f, 0.0f);
    juce::StringArray asked;
    // Installed before DrawnBox is built, because its constructor does the drawing. It notes the
    // key and answers null, as for an image that cannot be found.
    withoutImage.comboLook.findImage = [&asked] (const juce::String& key) -> juce::Drawable*
    {
        asked.add (key);
        return nullptr;
    };
    DrawnBox plain (withoutImage, 300, 100);
    // Comparing whole arrays also checks the count: one drawing makes one request.
    EXPECT_EQ (asked, juce::StringArray ("pointer_down"));
    EXPECT_TRUE (plain.onlyBodyColourIn (square.expanded (2)));
}

TEST (MappingComboLAF, MenuItemsFollowTheFontScaleAndSeparatorsAreOnePixel)
{
    struct Case
    {
        float scale;
        int itemHeight;
    };

    // The heights follow 37 times the scale: 1.1 gives 40.7, expected as 41, and 1.15 gives 42.55,
    // expected as 43.
    for (const auto& c : { Case { 1.0f, 37 }, Case { 1.1f, 41 }, Case { 1.15f, 43 }, Case { 2.0f, 74 } })
    {
        QLMappingComboLAF look (c.scale, 0.0f);
        const auto font = look.getPopupMenuFont();
        EXPECT_FLOAT_EQ (font.getHeight(), getRegularFont (c.scale * 9.99f, 0.1f).getHeight()) << c.scale;

        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize ("CC127", false, -1, width, height);
        EXPECT_EQ (height, c.itemHeight) << c.scale;
        // The text is measured in the scaled font, but the 62 pixels added to it are the same at
        // each scale.
        EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat ("CC127")) + 62) << c.scale;

        // A separator stays 1 high even though a standard item height of 30 is passed in.
        look.getIdealPopupMenuItemSize ({}, true, 30, width, height);
        EXPECT_EQ (height, 1) << c.scale;
    }
}

TEST (MappingComboLAF, TextPlacementFontAndColours)
{
    QLMappingComboLAF look (1.1f, 5.0f);
    juce::ComboBox box;
    box.setSize (200, 40);
    juce::Label label;
    look.positionComboBoxText (box, label);

    // The label ends at 10 + 153 = 163, the same right edge as with no indent below, so the indent
    // takes room from the left only.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 1, 153, 38));
    // rnd(40 * 27 / 100) = 11, then times the font scale.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), getExtraBoldFont (11.0f, 0.1f).getHeight() * 1.1f);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getExtraKerningFactor(), 0.1f);

    QLMappingComboLAF noIndent (1.15f, 0.0f);
    noIndent.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 1, 163, 38));

    // The width of 163 above equals 200 - 40 + 3. The same sum for this box gives -7, which has to
    // become 0.
    box.setSize (30, 40);
    noIndent.positionComboBoxText (box, label);
    EXPECT_EQ (label.getWidth(), 0) << "a box narrower than its height leaves no room, not a negative width";

    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (box, label).getMaximumNumColumns(), 1);
}

TEST (CCKeyButtonLAF, KnobSidesAndHalfOpacityWhenDisabled)
{
    QLCCKeyButtonLAF look;
    juce::Component parent;
    juce::ToggleButton button ("CC mapping");
    parent.setSize (200, 40);
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 200, 40);
    button.setLookAndFeel (&look);

    // The height is 0.6 of 40 and the width 1.8 times 24. Centring leaves (200 - 43.2) / 2 = 78.4
    // at the left and (40 - 24) / 2 = 8 above.
    const auto track = QLCCKeyButtonLAF::getTrack (200.0f, 40.0f); // 43.2 x 24, centred
    EXPECT_NEAR (track.getX(), 78.4f, 1.0e-4f);
    EXPECT_FLOAT_EQ (track.getY(), 8.0f);
    EXPECT_NEAR (track.getWidth(), 43.2f, 1.0e-4f);
    EXPECT_FLOAT_EQ (track.getHeight(), 24.0f);
    // The knob's centre lies half a track height, 12, from either end: 90.4 rounds to 90 and 109.6
    // to 110, both on the middle row 20.
    const auto knobLeft = juce::Point<int> (juce::roundToInt (track.getX() + 12.0f), 20);
    const auto knobRight = juce::Point<int> (juce::roundToInt (track.getRight() - 12.0f), 20);
    const juce::Colour knob (0xfffdf9bc), trackFill (0xff474757);

    struct Case
    {
        bool on;
        bool parentEnabled;
    };

    for (const auto& c : { Case { true, true }, Case { false, true }, Case { true, false } })
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        // Disabling the parent is enough, since a component counts as enabled only while its
        // parents are.
        parent.setEnabled (c.parentEnabled);
        const auto image = uitest::render (button);
        uitest::saveIfAsked (image,
                             juce::String ("cc_key_") + (c.on ? "on" : "off") + (c.parentEnabled ? "" : "_disabled"));

        // The knob is on the left when the button is on and on the right when it is off, so the
        // two sample points swap with the state.
        const auto knobAt = image.getPixelAt (c.on ? knobLeft.x : knobRight.x, knobLeft.y);
        const auto freeAt = image.getPixelAt (c.on ? knobRight.x : knobLeft.x, knobLeft.y);

        if (c.parentEnabled)
        {
            EXPECT_EQ (knobAt, knob) << c.on;
            EXPECT_EQ (freeAt, trackFill) << c.on;
        }
        else
        {
            // Half-opaque track, and the half-opaque knob over it.
            EXPECT_NEAR (freeAt.getAlpha(), 128, 1);
            // Alpha 128 over alpha 128 gives 128 + 128 * (1 - 128 / 255), about 191.7; the
            // tolerance covers rounding.
            EXPECT_NEAR (knobAt.getAlpha(), 191, 2);
        }
    }

    // Detaches the look so that the button no longer refers to it when both are destroyed.
    button.setLookAndFeel (nullptr);
}
