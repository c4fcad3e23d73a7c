/*
 * Checks where a tooltip's box lands, how large it is and what is painted in it. The two helpers
 * repeat the size arithmetic on top of createTooltipLayout, so the expected numbers follow the
 * measured text instead of being fixed. The bounds tests give getTooltipBounds a pointer position
 * and a screen area and compare its answer with that arithmetic. The drawing test sizes a canvas
 * from such bounds, paints into it and reads pixels back.
 */
#include "ui/foundation/QLTooltipWindow.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"

namespace
{
    using Look = QLTooltipWindow::QLTooltipLAF;

    // 57 is the room beside the text, so a maxW of 354 wraps it at 297. Text 100 wide gives ceil
    // (157) + 1 = 158; text filling all 297 gives 355, cut back to 354.
    int expectedWidth (const juce::String& text, int maxW)
    {
        const auto layout = createTooltipLayout (text, (float) (maxW - 57));
        return std::min ((int) std::ceil (layout.getWidth() + 57.0f) + 1, maxW);
    }

    // Needs the final box width, because the wrapping, and with it the line count, depends on it.
    int expectedContentHeight (const juce::String& text, int w)
    {
        return (int) std::ceil (createTooltipLayout (text, (float) (w - 57)).getHeight() + 46.0f);
    }

    const juce::String longText = "Press and hold to freeze the current filter and linked-effect state while audio "
                                  "continues. Let go to return smoothly to the musical clock.";
} // namespace

TEST (TooltipLook, ShortTextBoxIs58WiderThanItsText)
{
    Look look;
    const juce::Rectangle<int> screen (0, 0, 1600, 1200);
    const auto bounds = look.getTooltipBounds ("Undo", { 400, 400 }, screen);

    const auto textWidth = createTooltipLayout ("Undo", 354.0f - 57.0f).getWidth();
    EXPECT_EQ (bounds.getWidth(), (int) std::ceil (textWidth + 57.0f) + 1);
    EXPECT_LT (bounds.getWidth(), 354);
    EXPECT_EQ (bounds.getHeight(), expectedContentHeight ("Undo", bounds.getWidth()));
    EXPECT_EQ (bounds.getX(), 400 + 22) << "right of the pointer";
    EXPECT_EQ (bounds.getY(), 400 - bounds.getHeight() - 11) << "above the pointer";
}

TEST (TooltipLook, LongTextWrapsWithinTheWidth)
{
    Look look;
    const juce::Rectangle<int> screen (0, 0, 1600, 1200);
    const auto bounds = look.getTooltipBounds (longText, { 600, 600 }, screen);

    EXPECT_LE (bounds.getWidth(), 354);
    EXPECT_EQ (bounds.getWidth(), expectedWidth (longText, 354));
    EXPECT_GT (createTooltipLayout (longText, (float) (bounds.getWidth() - 57)).getNumLines(), 2);
    EXPECT_EQ (bounds.getHeight(), expectedContentHeight (longText, bounds.getWidth()));
}

TEST (TooltipLook, BoundsCases)
{
    Look look;

    struct Case
    {
        juce::Point<int> mouse;
        juce::Rectangle<int> area;
        const char* why;
    };

    const Case cases[] = {
        { { 500, 500 }, { 0, 0, 1600, 1200 }, "beside the pointer" },
        { { 1590, 500 }, { 0, 0, 1600, 1200 }, "near the right edge: 11 inside it" },
        { { 500, 20 }, { 0, 0, 1600, 1200 }, "near the top: 11 below the area's top" },
        { { 1590, 5 }, { 0, 0, 1600, 1200 }, "top right corner" },
        { { 120, 130 }, { 100, 100, 200, 60 }, "an area narrower and lower than the box" },
        { { 310, 400 }, { 300, 300, 400, 300 }, "an area that does not start at 0" },
    };

    for (const auto& c : cases)
    {
        const auto px = c.area.getX(), py = c.area.getY(), pw = c.area.getWidth(), ph = c.area.getHeight();
        const auto maxW = std::min (pw, 354);
        const auto w = expectedWidth (longText, maxW);
        const auto contentH = expectedContentHeight (longText, w);

        // Above the pointer if the box fits there, else 11 below the area's top: a pointer at y =
        // 20 leaves no room, so y is 11.
        auto y = c.mouse.y - contentH - 11 >= py ? c.mouse.y - contentH - 11 : py + 11;
        // Keeps the bottom edge inside. In the area 60 high from y = 100, a box of 60 or more
        // moves from 111 up to 100.
        y = std::min (y, py + std::max (ph - contentH, 0));
        // A box 354 wide at pointer x = 1590 would pass 1600, so it starts at 1600 - 354 - 11 =
        // 1235.
        auto x = c.mouse.x + w + 22 <= px + pw ? c.mouse.x + 22 : px + pw - w - 11;
        x = x < px ? px : std::min (x, px + pw - w);

        const auto bounds = look.getTooltipBounds (longText, c.mouse, c.area);
        EXPECT_EQ (bounds, juce::Rectangle<int> (x, y, w, std::min (contentH, ph))) << c.why;
        EXPECT_LE (bounds.getWidth(), pw) << c.why;
        EXPECT_LE (bounds.getHeight(), ph) << c.why;
    }

    // The cases' own claims, in numbers.
    const auto right = look.getTooltipBounds ("Undo", { 1590, 500 }, { 0, 0, 1600, 1200 });
    EXPECT_EQ (right.getRight(), 1600 - 11);
    const auto top = look.getTooltipBounds ("Undo", { 500, 20 }, { 0, 0, 1600, 1200 });
    EXPECT_EQ (top.getY(), 11);
}

TEST (TooltipLook, DrawsThePanelAndCentredText)
{
    Look look;
    const auto bounds = look.getTooltipBounds ("Main bypass", { 300, 300 }, { 0, 0, 1600, 1200 });

    uitest::Canvas canvas (bounds.getWidth(), bounds.getHeight());
    look.drawTooltip (canvas.g, "Main bypass", bounds.getWidth(), bounds.getHeight());
    uitest::saveIfAsked (canvas.image, "tooltip");

    // The panel's edge at 12.5 runs through pixel column 12, so column 14 is the one that shows
    // the plain panel colour.
    EXPECT_EQ (canvas.at (14, bounds.getHeight() / 2), juce::Colour (0xff343440)) << "the panel from 12.5";
    EXPECT_EQ (canvas.at (12, bounds.getHeight() / 2), juce::Colour (0xff646478));
    EXPECT_TRUE (
        canvas.contains ({ 28, 23, bounds.getWidth() - 57, bounds.getHeight() - 46 }, juce::Colour (0xffe5e5e6)));
    EXPECT_FALSE (canvas.contains ({ 0, 0, 28, bounds.getHeight() }, juce::Colour (0xffe5e5e6)))
        << "text clipped to its area";

    // Comparing juce::Image objects compares the pixel data they refer to, not the pixels. Holding
    // this copy keeps the old data alive, so a rebuilt shadow could not pass as the same one.
    const auto shadow = look.getPanelLook().getShadowImage();
    look.drawTooltip (canvas.g, "Main bypass", bounds.getWidth(), bounds.getHeight());
    EXPECT_EQ (look.getPanelLook().getShadowImage(), shadow) << "same size keeps the shadow";

    // The canvas starts transparent, so a largest alpha of 0 proves that no pixel was touched.
    uitest::Canvas empty (10, 10);
    look.drawTooltip (empty.g, "x", 0, 0);
    EXPECT_EQ (empty.maxAlpha ({ 0, 0, 10, 10 }), 0) << "an empty tip draws nothing";
}

TEST (TooltipLook, LayoutIsCentredAndWrapped)
{
    const auto layout = createTooltipLayout (longText, 200.0f);
    EXPECT_GT (layout.getNumLines(), 1);
    EXPECT_LE (layout.getWidth(), 200.0f);

    const auto narrow = createTooltipLayout ("Undo", -5.0f);
    EXPECT_GT (narrow.getNumLines(), 0) << "a width below 1 lays out at 1";
}
