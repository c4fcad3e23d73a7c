/*
 * Exercises QLDrawPresetBrowser without a desktop: layout, family filter, pins, selection,
 * closing, hover and drawing. The fixture plays the draw editor, recording applied shapes, closes
 * and alerts through the callbacks it hands to the browser, and it reports the current shape back
 * to it. Tests act through message-driven button clicks, direct handler calls or resizes, then
 * read the browser's state, the pins file or rendered pixels. Pins tests share one path in a
 * temporary folder, so a second browser on that path sees what the first one wrote.
 */
#include "ui/draw/QLDrawPresetBrowser.h"
#include "ui/draw/QLDrawFactoryShapes.h"
#include "ui/draw/QLDrawShapeSampler.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace
{
    using QLDraw::factoryShapes;

    const juce::Colour curveColour { 0xFFFDF9BC };

    juce::String idOf (int k)
    {
        return factoryShapes()[(size_t) k].id;
    }

    // Consecutive shape indices, for example 15 to 19 for first 15 and count 5.
    std::vector<int> tableOrder (int first, int count)
    {
        std::vector<int> order ((size_t) count);
        std::iota (order.begin(), order.end(), first);
        return order;
    }

    // Keeps the raw bytes, line endings included. A failed read gives the same empty string as an
    // empty file, so a caller comparing two reads must first make sure that one has content.
    std::string readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        if (! file.loadFileAsData (block))
            return {};
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** A click on a button as the keyboard or an accessibility client delivers it; the real mouse path
        needs the desktop and is taken in the display tests. */
    void press (juce::Button& button)
    {
        button.triggerClick();
        // triggerClick only posts a message; without running the message loop the click would not
        // have arrived when the test checks its effect.
        qltest::pumpMessages (5);
    }

    /** The largest difference of the RGB channels of two colours. */
    int colourDistance (juce::Colour a, juce::Colour b)
    {
        // The channels are bytes that promote to int before the subtraction, so a negative
        // difference is kept and abs works. Alpha is ignored.
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    }

    /** A browser in a plain parent, with the callbacks of a draw editor whose current shape is `current`. */
    class DrawPresetBrowserTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override { parent.setSize (1100, 800); }

        void TearDown() override
        {
            // The browser goes first because its callbacks write to this fixture, and destroying a
            // visible one still calls onClose. After that, files with the lock name derived from
            // pinsFile are removed from both temporary folders, so a run leaves none there.
            browser.reset();
            for (const auto* temp : { "/var/tmp", "/tmp" })
                juce::File (temp).getChildFile (QLDrawShapePins::getLockName (pinsFile)).deleteFile();
            qltest::MessageThreadTest::TearDown();
        }

        // A default-constructed file means pins that are not stored. Calling this again builds the
        // new browser before the old one is destroyed, so references to the old one dangle, and if
        // it was still visible its onClose adds to closes.
        QLDrawPresetBrowser& makeBrowser (juce::File file = {}, QLDrawShapePins::Writer writer = {})
        {
            browser = std::make_unique<QLDrawPresetBrowser> (
                [this] (int k)
                {
                    // Storing k as the current shape is what an editor would do after applying it;
                    // the getter below then returns it, and the highlight can follow.
                    selections.push_back (k);
                    current = k;
                },
                [this] { return current; }, file, [this] { ++alerts; }, std::move (writer));
            browser->onClose = [this] { ++closes; };
            parent.addAndMakeVisible (*browser);
            return *browser;
        }

        // Goes through the list box, which reports the new row to its model, so the test covers
        // the same path as a selection made in the list.
        void selectFamily (int row) { browser->getFamilyList().selectRow (row); }

        // Calls only the double-click handler. The single clicks that come with a real double
        // click are absent, so any selection seen afterwards was made by the handler itself.
        static void doubleClick (juce::Component& c)
        {
            const auto centre = c.getLocalBounds().getCentre().toFloat();
            c.mouseDoubleClick (widgettest::mouseEvent (c, centre, widgettest::leftButton, centre));
        }

        juce::Component parent;
        std::unique_ptr<QLDrawPresetBrowser> browser;
        std::vector<int> selections;
        // -1 matches no tile, so a new browser starts without a highlight unless a test sets this
        // before makeBrowser.
        int current = -1;
        int closes = 0;
        int alerts = 0;
        const juce::File folder = qltest::makeTempFolder ("browser");
        // The Support folder is not created here. Tests that write the file themselves must create
        // it first, while the pin button test depends on it being absent.
        const juce::File pinsFile = folder.getChildFile ("Support").getChildFile (QLDrawShapePins::fileName);
    };
} // namespace

TEST_F (DrawPresetBrowserTest, IsBuiltWithEveryShapeAndFamily)
{
    auto& b = makeBrowser();
    EXPECT_EQ (b.getComponentID(), "drawShapeBrowser");
    EXPECT_EQ (b.getName(), "Draw shapes");
    EXPECT_EQ (b.getBounds().getWidth(), 900);
    EXPECT_EQ (b.getBounds().getHeight(), 600);
    EXPECT_TRUE (b.getWantsKeyboardFocus());
    EXPECT_TRUE (b.isKeyboardFocusContainer());

    // Row 0 stands for all shapes and rows 1 to 20 for the families, which gives 21 rows.
    ASSERT_EQ (b.getFamilies().size(), 21);
    EXPECT_EQ (b.getFamilies()[0], "All shapes");
    // Each family holds five neighbouring shapes of the table, so family f starts at index (f - 1)
    // * 5: family 4 starts at 15.
    for (int f = 1; f <= 20; ++f)
        EXPECT_EQ (b.getFamilies()[f], juce::String (factoryShapes()[(size_t) (f - 1) * 5].family));
    EXPECT_EQ (b.getSelectedFamily(), 0);
    EXPECT_EQ (b.getFamilyList().getSelectedRow(), 0);

    EXPECT_EQ (b.getVisibleOrder(), tableOrder (0, 100)) << "no pins: table order";

    for (int k = 0; k < 100; ++k)
    {
        const auto& shape = factoryShapes()[(size_t) k];
        auto& tile = b.getTile (k);
        EXPECT_EQ (tile.index, k);
        EXPECT_EQ (tile.getComponentID(), "drawShape" + juce::String (k));
        EXPECT_EQ (tile.getButtonText(), juce::String (shape.name));
        EXPECT_EQ (tile.getTooltip(), juce::String (shape.family) + ": " + shape.description);
        // The order starts at 1 because JUCE treats 0 as having no explicit focus order.
        EXPECT_EQ (tile.getExplicitFocusOrder(), k + 1);
        EXPECT_TRUE (tile.isVisible());
        EXPECT_EQ (tile.pinButton.getComponentID(), "drawShapePin" + juce::String (k));
        EXPECT_EQ (tile.pinButton.getTooltip(), "Pin " + juce::String (shape.name));
        EXPECT_EQ (tile.pinButton.getBounds(), juce::Rectangle<int> (tile.getWidth() - 32, 0, 32, 32));
        EXPECT_FALSE (tile.getToggleState());
    }

    EXPECT_EQ (b.getCloseButton().getComponentID(), "drawShapesClose");
    EXPECT_EQ (b.getCloseButton().getTooltip(), "Close shapes");
    EXPECT_EQ (b.getCloseButton().getBounds(), juce::Rectangle<int> (900 - 28 - 32, 28, 32, 32));
    EXPECT_EQ (b.getViewport().getVerticalScrollBar().getComponentID(), "drawShapesScrollBar");
    widgettest::saveForInspection (widgettest::render (b), "drawShapeBrowser");
}

TEST_F (DrawPresetBrowserTest, AFamilyShowsItsFiveTilesPackedFromTheTopLeft)
{
    auto& b = makeBrowser();
    // Scrolls down first; otherwise the later check for position 0 would pass even if the family
    // change left the scroll position alone.
    b.getViewport().setViewPosition (0, 400);

    selectFamily (4);
    EXPECT_EQ (b.getSelectedFamily(), 4);
    EXPECT_EQ (b.getVisibleOrder(), tableOrder (15, 5));
    EXPECT_EQ (b.getViewport().getViewPositionY(), 0) << "a new family starts at the top";

    const auto first = b.getTile (15).getBounds();
    EXPECT_EQ (first.getPosition(), juce::Point<int>());
    // Tile n sits in column n % columns and row n / columns, with 12 px between neighbours. With
    // three columns, n = 4 lands in column 1 of row 1. The focus order counts visible tiles, not
    // table indices.
    for (int n = 0; n < 5; ++n)
    {
        const auto& tile = b.getTile (15 + n);
        const int columns = b.getNumColumns();
        EXPECT_TRUE (tile.isVisible());
        EXPECT_EQ (tile.getBounds(), first.withPosition ((n % columns) * (first.getWidth() + 12),
                                                         (n / columns) * (first.getHeight() + 12)));
        EXPECT_EQ (tile.getExplicitFocusOrder(), n + 1);
    }

    for (int k = 0; k < 100; ++k)
        EXPECT_EQ (b.getTile (k).isVisible(), k >= 15 && k < 20) << k;

    // Content as high as the viewport when the tiles leave room.
    EXPECT_EQ (b.getContent().getHeight(), b.getViewport().getHeight());

    selectFamily (0);
    EXPECT_EQ (b.getVisibleOrder(), tableOrder (0, 100));
    EXPECT_GT (b.getContent().getHeight(), b.getViewport().getHeight());

    // Rows outside the list are ignored.
    b.selectedRowsChanged (21);
    // Together with 21, this is the nearest value on either side of the valid rows 0 to 20. Both
    // must leave the selected family unchanged.
    b.selectedRowsChanged (-1);
    EXPECT_EQ (b.getSelectedFamily(), 0);
}

TEST_F (DrawPresetBrowserTest, PinnedShapesComeFirstInTableOrderAlsoInsideAFamily)
{
    // File order differs from table order; an unknown id pins nothing.
    ASSERT_TRUE (pinsFile.getParentDirectory().createDirectory().wasOk());
    // Lists 57, an unknown id, 3 and 55, in that order. The browser has to sort the known ones by
    // table index and skip the unknown one without rejecting the file.
    ASSERT_TRUE (pinsFile.replaceWithText ("<VeltraceDrawShapePins version=\"1\"><Shape id=\"" + idOf (57)
                                           + "\"/><Shape id=\"gone\"/><Shape id=\"" + idOf (3) + "\"/><Shape id=\""
                                           + idOf (55) + "\"/></VeltraceDrawShapePins>"));
    auto& b = makeBrowser (pinsFile);

    // Pinned shapes by rising index, followed by the unpinned ones in table order, each shape
    // once.
    std::vector<int> expected { 3, 55, 57 };
    for (int k = 0; k < 100; ++k)
        if (k != 3 && k != 55 && k != 57)
            expected.push_back (k);
    EXPECT_EQ (b.getVisibleOrder(), expected);

    for (int k = 0; k < 100; ++k)
    {
        const bool pinned = k == 3 || k == 55 || k == 57;
        EXPECT_EQ (b.getTile (k).pinButton.getToggleState(), pinned) << k;
        EXPECT_EQ (b.getTile (k).pinButton.getTooltip(),
                   (pinned ? "Unpin " : "Pin ") + juce::String (factoryShapes()[(size_t) k].name));
    }

    selectFamily (12); // shapes 55..59
    // Inside the family only its own pins move ahead: 55 and 57 come first, then 56, 58 and 59.
    // Shape 3 is pinned too but belongs to family 1.
    EXPECT_EQ (b.getVisibleOrder(), (std::vector<int> { 55, 57, 56, 58, 59 }));
    EXPECT_EQ (b.getTile (55).getPosition(), juce::Point<int>());
    EXPECT_EQ (b.getTile (57).getX(), b.getTile (55).getRight() + 12);

    selectFamily (1); // shapes 0..4
    EXPECT_EQ (b.getVisibleOrder(), (std::vector<int> { 3, 0, 1, 2, 4 }));
}

TEST_F (DrawPresetBrowserTest, TilesFillTheViewportInWholePixelsAtEveryWidth)
{
    auto& b = makeBrowser();
    bool sawNarrow = false, sawFour = false;

    // The step of 3 px runs through widths that divide unevenly among the columns, where rounding
    // errors would show as gaps or overlaps.
    for (int width = 20; width <= 1600; width += 3)
    {
        SCOPED_TRACE (width);
        b.setSize (width, 600);
        const int vw = b.getViewport().getWidth();
        const int columns = b.getNumColumns();
        const auto& tile = b.getTile (0);

        ASSERT_GE (columns, 1);
        ASSERT_LE (columns, 4);
        // 198 is 36 + 162, the first width at which the formula below yields one column. Under it
        // the formula would give 0 or less, so a single column is expected directly.
        if (vw < 198)
        {
            sawNarrow = true;
            EXPECT_EQ (columns, 1);
        }
        else
        {
            // Whole columns: the count is never rounded up.
            EXPECT_EQ (columns, std::min ((vw - 36) / 162, 4));
        }
        sawFour = sawFour || columns == 4;

        EXPECT_GE (tile.getHeight(), 128);
        // Each column takes a tile and a 12 px gap, except that the last gap is dropped: three
        // tiles of 150 px make 3 * 162 - 12 = 474.
        EXPECT_EQ (b.getContent().getWidth(), columns * (tile.getWidth() + 12) - 12);
        // As the tiles have equal whole widths, pixels that cannot be shared among them must end
        // up in the scroll bar's thickness. The sum stops shrinking at 49 px, even where the
        // viewport is narrower.
        EXPECT_EQ (b.getContent().getWidth() + b.getViewport().getScrollBarThickness(), std::max (vw, 49))
            << "content and scroll bar fill the viewport";

        // Every tile inside the content, none overlapping its right neighbour.
        const auto& last = b.getTile (99);
        EXPECT_LE (last.getBottom(), b.getContent().getHeight());
        EXPECT_EQ (b.getTile (columns - 1).getRight(), b.getContent().getWidth());
        if (columns > 1)
        {
            EXPECT_EQ (b.getTile (1).getX(), tile.getRight() + 12);
        }
    }

    // Both flags guard the sweep itself: without them the loop could pass without having reached
    // the narrow case or the four-column limit.
    EXPECT_TRUE (sawNarrow);
    EXPECT_TRUE (sawFour);
}

TEST_F (DrawPresetBrowserTest, LayoutFollowsTheBrowserSize)
{
    auto& b = makeBrowser();
    const auto& list = b.getFamilyList();

    // Wide: the list is at least 1.15 x 156 px (rounded) and the tiles start 12 px right of it.
    b.setSize (1200, 700);
    EXPECT_EQ (list.getX(), 28);
    // The list starts below a 28 px margin, the 32 px close button and a 14 px gap, at y = 74. Its
    // height is what is left of 700 px after both margins, the button and the gap: 598.
    EXPECT_EQ (list.getY(), 28 + 32 + 14);
    EXPECT_GE (list.getWidth(), 179);
    EXPECT_EQ (list.getHeight(), 700 - 56 - 32 - 14);
    // 598 / 21 is 28, below the minimum of 41, so here the rows keep 41 px and are taller together
    // than the list.
    EXPECT_EQ (list.getRowHeight(), std::max (41, list.getHeight() / 21));
    // Whatever the list's width, the viewport ends at x = 1188, 12 px before the browser's right
    // edge. A pixel more for the list is a pixel less for the viewport.
    EXPECT_EQ (b.getViewport().getBounds(), juce::Rectangle<int> (28 + list.getWidth() + 12, list.getY(),
                                                                  1200 - 12 - 40 - list.getWidth(), list.getHeight()));

    // A tall browser spreads the rows over the list.
    b.setSize (900, 1400);
    // 1298 / 21 gives 61 px, now above the minimum of 41; the remainder stays free below the rows.
    EXPECT_EQ (list.getRowHeight(), (1400 - 56 - 46) / 21);

    // Too small for anything: nothing negative.
    b.setSize (10, 10);
    // The position still honours the margins while the size is clamped to zero.
    EXPECT_EQ (b.getCloseButton().getBounds(), juce::Rectangle<int> (28, 28, 0, 0));
    EXPECT_EQ (list.getWidth(), 0);
    EXPECT_GE (b.getViewport().getWidth(), 0);
    EXPECT_EQ (b.getNumColumns(), 1);
}

TEST_F (DrawPresetBrowserTest, AClickAppliesTheShapeAndHighlightsIt)
{
    auto& b = makeBrowser();
    press (b.getTile (42));
    EXPECT_EQ (selections, std::vector<int> { 42 });
    EXPECT_EQ (b.getSelectedIndex(), 42);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ (b.getTile (k).getToggleState(), k == 42) << k;
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (b.isVisible());

    // The highlight follows the current curve; -1 highlights nothing.
    current = -1;
    // Changing the fixture's field tells the browser nothing; refreshSelection makes it ask the
    // getter again and update the toggles.
    b.refreshSelection();
    for (int k = 0; k < 100; ++k)
        EXPECT_FALSE (b.getTile (k).getToggleState()) << k;
}

TEST_F (DrawPresetBrowserTest, ADoubleClickOnTheCurrentTileClosesWithoutApplyingItAgain)
{
    current = 7;
    auto& b = makeBrowser();
    // The highlight is already right after construction, without a call to refreshSelection.
    EXPECT_TRUE (b.getTile (7).getToggleState());

    doubleClick (b.getTile (7));
    // The shape is already current, so the callback must not run a second time; closing is the
    // only effect.
    EXPECT_TRUE (selections.empty());
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (closes, 1);

    // Another tile is applied once, then the browser closes.
    b.setVisible (true);
    doubleClick (b.getTile (8));
    EXPECT_EQ (selections, std::vector<int> { 8 });
    EXPECT_TRUE (b.getTile (8).getToggleState());
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (closes, 2);

    // Hidden already: applied, but no second close.
    doubleClick (b.getTile (9));
    // Being hidden suppresses only the close notification, not the selection, so both shapes are
    // recorded while closes stays at 2.
    EXPECT_EQ (selections, (std::vector<int> { 8, 9 }));
    EXPECT_EQ (closes, 2);
}

TEST_F (DrawPresetBrowserTest, EscapeIsConsumedEvenWhileHidden)
{
    auto& b = makeBrowser();
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (closes, 1);

    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1) << "hidden: consumed, no second close";

    b.setVisible (true);
    // The browser is shown again first, so these refusals concern the keys and not a hidden state.
    // Returning false leaves the key to other components.
    EXPECT_FALSE (b.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (b.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (b.isVisible());
}

TEST_F (DrawPresetBrowserTest, TheCloseButtonHidesAndNotifies)
{
    auto& b = makeBrowser();
    press (b.getCloseButton());
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (closes, 1);

    // triggerClick reaches a hidden button as well, so this press does run the close path and has
    // to be ignored there.
    press (b.getCloseButton());
    EXPECT_EQ (closes, 1) << "hidden: no second close";
}

TEST_F (DrawPresetBrowserTest, DestroyedWhileVisibleItFiresOnCloseFirst)
{
    makeBrowser();
    browser.reset();
    EXPECT_EQ (closes, 1);

    makeBrowser().setVisible (false);
    // Drops the count gathered so far, so that the check below measures only the destruction of
    // the hidden browser.
    closes = 0;
    browser.reset();
    EXPECT_EQ (closes, 0);
}

TEST_F (DrawPresetBrowserTest, TheShadowMarginLetsClicksThrough)
{
    auto& b = makeBrowser();
    struct Case
    {
        int x, y;
        bool hit;
    };
    // At 900 x 600 the panel starts at 12 and ends before 888 and 588, so the pairs sit directly
    // on both sides of each edge: 887 hits and 888 does not.
    for (const auto& c : { Case { 12, 12, true }, Case { 11, 300, false }, Case { 300, 11, false },
                           Case { 887, 587, true }, Case { 888, 300, false }, Case { 300, 588, false } })
        EXPECT_EQ (b.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;

    // Margins of 12 px on both sides use up all 24 px, so not even the centre belongs to a panel.
    b.setSize (24, 24);
    EXPECT_FALSE (b.hitTest (12, 12)) << "too small for a panel";
}

TEST_F (DrawPresetBrowserTest, TheFamilyRowUnderTheMouseIsHighlighted)
{
    auto& b = makeBrowser();
    auto& list = b.getFamilyList();
    const int rowHeight = list.getRowHeight();

    const auto moveTo = [&] (juce::Point<float> inList)
    {
        // The event comes from the list, in the list's coordinates, but goes to the browser's
        // handler, which turns the position into a row. A y of 2.5 row heights gives row 2.
        b.mouseMove (widgettest::mouseEvent (list, inList, {}));
        return b.getHoverRow();
    };

    EXPECT_EQ (moveTo ({ 20.0f, (float) rowHeight * 2.5f }), 2);
    EXPECT_EQ (moveTo ({ 20.0f, 5.0f }), 0);
    EXPECT_EQ (moveTo ({ -5.0f, 5.0f }), -1) << "left of the list";

    // A list 20 px taller than its 21 rows of 41 px: below the last row is no row.
    b.setSize (900, 21 * 41 + 20 + 102);
    // The browser's height of 983 less 102 leaves 881 px for the list, and 881 / 21 rounds down to
    // 41. The rows end at 861, so y = 871 further down is inside the list but on no row.
    ASSERT_EQ (list.getRowHeight(), 41);
    EXPECT_EQ (moveTo ({ 20.0f, 20.5f * 41.0f }), 20);
    EXPECT_EQ (moveTo ({ 20.0f, 21.0f * 41.0f + 10.0f }), -1) << "below the last row";
    b.setSize (900, 600);

    moveTo ({ 20.0f, (float) rowHeight * 3.5f });
    b.mouseExit (widgettest::mouseEvent (list, { 0.0f, 0.0f }, {}));
    EXPECT_EQ (b.getHoverRow(), -1);

    // Hovers a row again, since the exit above has cleared it and the resize check needs something
    // to clear.
    moveTo ({ 20.0f, (float) rowHeight * 3.5f });
    b.setSize (880, 600);
    EXPECT_EQ (b.getHoverRow(), -1) << "a new layout clears it";

    // The hovered row is drawn like the selected one, its text stays unselected.
    juce::Image row (juce::Image::ARGB, list.getWidth(), rowHeight, true);
    {
        juce::Graphics g (row);
        b.paintListBoxItem (5, g, row.getWidth(), rowHeight, false);
    }
    // Sampled close to the top edge, away from the text, where only a background could leave a
    // pixel.
    EXPECT_EQ (row.getPixelAt (row.getWidth() / 2, 1).getAlpha(), 0) << "not hovered: no background";
    moveTo ({ 20.0f, (float) rowHeight * 5.5f });
    {
        juce::Graphics g (row);
        // The selected flag stays false, so the background can only come from the hover state. The
        // same image is drawn over; its pixel near the right edge is then compared with the
        // highlight colour.
        b.paintListBoxItem (5, g, row.getWidth(), rowHeight, false);
    }
    EXPECT_EQ (row.getPixelAt (row.getWidth() - 3, rowHeight / 2), juce::Colour (0xFF505064));
}

TEST_F (DrawPresetBrowserTest, EachShapeRendersAlongItsSampledPathInItsTile)
{
    auto& b = makeBrowser();

    // The tile as laid out and a large one, where every shape has stretches far from its points.
    for (const auto size : { b.getTile (0).getBounds().getBottomRight(), juce::Point<int> (1000, 500) })
    {
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        const bool large = size.x == 1000;

        for (int k = 0; k < 100; ++k)
        {
            SCOPED_TRACE (factoryShapes()[(size_t) k].id);
            auto& tile = b.getTile (k);
            tile.setSize (size.x, size.y);
            const auto image = widgettest::render (tile);
            ASSERT_EQ (image.getWidth(), size.x);
            widgettest::saveForInspection (image, "drawShapeTile" + juce::String (k) + (large ? "Large" : ""));

            // The plot: the centred 85 % of the box below the number and above the name.
            const int h = size.y - 16, nh = std::min (h, 18), mh = std::min (h - nh, 30);
            const float F = (float) (size.x - 30), G = (float) (h - nh - mh - 12);
            // A border of 7.5 % on every side leaves the 85 %. For the large tile the plot starts
            // at (87.75, 63.8) and measures 824.5 x 360.4 px.
            const juce::Rectangle<float> plot (15.0f + 0.075f * F, (float) (nh + 14) + 0.075f * G, 0.85f * F,
                                               0.85f * G);

            // The sampled path: the curve's values at 24 even steps across every segment, joined by lines.
            QLDraw::ShapeSampler sampler;
            sampler.setShape (factoryShapes()[(size_t) k].shape);
            const auto& shape = sampler.getShape();
            // Starts with the value at 0 and then adds 24 entries for each segment, so a shape
            // with three points yields 49.
            std::vector<std::pair<double, double>> path { { 0.0, sampler.valueAt (0.0) } };
            for (int i = 0; i + 1 < shape.numPoints; ++i)
                for (int step = 1; step <= 24; ++step)
                {
                    const double x0 = shape.points[(size_t) i].x, x1 = shape.points[(size_t) i + 1].x;
                    const double x = x0 + (x1 - x0) * step / 24.0;
                    path.emplace_back (x, sampler.valueAt (x));
                }

            // Interpolates linearly between neighbouring samples, as the drawn lines do. Steps of
            // zero width, which occur where two points share an x, are skipped because they would
            // divide by zero. An x beyond the last sample takes the last value.
            const auto pathValueAt = [&path] (double x)
            {
                for (size_t i = 1; i < path.size(); ++i)
                    if (path[i].first >= x && path[i].first > path[i - 1].first)
                    {
                        const auto t = (x - path[i - 1].first) / (path[i].first - path[i - 1].first);
                        return path[i - 1].second + (path[i].second - path[i - 1].second) * std::clamp (t, 0.0, 1.0);
                    }
                return path.back().second;
            };

            int checked = 0;
            for (int px = (int) std::ceil (plot.getX()); px < (int) plot.getRight(); ++px)
            {
                // The pixel's centre is what gets compared. Columns less than 10 px from a point
                // are left out, which on a small tile can exclude many of them.
                const float cx = (float) px + 0.5f;
                bool nearPoint = false;
                for (int i = 0; i < shape.numPoints; ++i)
                    nearPoint =
                        nearPoint || std::abs (plot.getX() + shape.points[(size_t) i].x * plot.getWidth() - cx) < 10.0f;
                if (nearPoint)
                    continue;

                const auto v = (float) pathValueAt ((cx - plot.getX()) / plot.getWidth());
                // Values grow upwards while pixel rows grow downwards, so the value is subtracted
                // from the bottom edge. In the large tile, 0.5 gives 424.2 - 180.2 = 244.
                const int py = (int) std::floor (plot.getBottom() - v * plot.getHeight());

                // Takes the closest match among 3 x 5 pixels around the expected spot, starting
                // from the largest possible distance. This allows for rounding and for edge pixels
                // blended with the background.
                int best = 255;
                for (int y = py - 2; y <= py + 2; ++y)
                    for (int x = px - 1; x <= px + 1; ++x)
                        best = std::min (best, colourDistance (image.getPixelAt (x, y), curveColour));

                ASSERT_LE (best, 64) << "no curve at x " << px << ", y " << py;
                ++checked;
            }

            if (large)
            {
                // Only the large tile must have columns left to compare; without this check a
                // shape with all columns skipped would pass untested.
                EXPECT_GT (checked, 0);
            }

            // The curve colour appears nowhere outside the plot (the untoggled name is another colour).
            const auto around = plot.expanded (2.5f);
            // Looks at every second pixel in both directions. The 2.5 px added around the plot
            // make room for the line's thickness, where the curve may reach past the plot's edge.
            for (int y = 0; y < image.getHeight(); y += 2)
                for (int x = 0; x < image.getWidth(); x += 2)
                    if (! around.contains ((float) x + 0.5f, (float) y + 0.5f))
                    {
                        ASSERT_GT (colourDistance (image.getPixelAt (x, y), curveColour), 24)
                            << "curve colour at " << x << ", " << y;
                    }
        }
    }
}

TEST_F (DrawPresetBrowserTest, TilesShowTheirStateInTheirBackgroundAndName)
{
    // Set before the browser is built, so tile 5 is drawn selected without a click; tile 4 serves
    // as the unselected counterpart.
    current = 5;
    auto& b = makeBrowser();
    const auto plain = widgettest::render (b.getTile (4));
    const auto selected = widgettest::render (b.getTile (5));
    EXPECT_EQ (plain.getPixelAt (4, plain.getHeight() / 2), juce::Colour (0xFF474757));
    EXPECT_EQ (selected.getPixelAt (4, selected.getHeight() / 2), juce::Colour (0xFF505064));

    // The number "005" in the dim colour at the top left.
    const auto number = selected.getClippedImage ({ 8, 8, 30, 18 });
    // One pixel near the dim colour is enough, because the edges of the digits blend with the
    // background and the exact glyph positions depend on the font.
    bool dim = false;
    for (int y = 0; y < number.getHeight(); ++y)
        for (int x = 0; x < number.getWidth(); ++x)
            dim = dim || colourDistance (number.getPixelAt (x, y), juce::Colour (0xFF8F99A6)) < 20;
    EXPECT_TRUE (dim);
}

TEST_F (DrawPresetBrowserTest, ThePinButtonPinsThroughTheFileAndMovesTheShapeToTheFront)
{
    auto& b = makeBrowser (pinsFile);
    b.getViewport().setViewPosition (0, 500);
    // Building a browser on a missing file must not create anything; the folder appears with the
    // first pin.
    EXPECT_FALSE (pinsFile.getParentDirectory().exists());

    press (b.getTile (60).pinButton);
    EXPECT_EQ (alerts, 0);
    EXPECT_TRUE (pinsFile.getParentDirectory().isDirectory()) << "the first pin creates the support folder";
    EXPECT_TRUE (b.getTile (60).pinButton.getToggleState());
    EXPECT_EQ (b.getTile (60).pinButton.getTooltip(), "Unpin " + juce::String (factoryShapes()[60].name));
    EXPECT_EQ (b.getVisibleOrder().front(), 60);
    EXPECT_EQ (b.getTile (60).getPosition(), juce::Point<int>());
    EXPECT_EQ (b.getViewport().getViewPositionY(), 0);
    EXPECT_TRUE (selections.empty()) << "a pin applies nothing";

    juce::StringArray inFile;
    // Reads the file apart from the browser's own list, which shows that the pin was stored and
    // not just displayed.
    ASSERT_TRUE (QLDrawPresetBrowser::loadPins (pinsFile, inFile));
    EXPECT_EQ (inFile, juce::StringArray (idOf (60)));

    press (b.getTile (12).pinButton);
    // The ids keep the order of pinning, 60 before 12, whereas the tiles are shown in table order,
    // 12 before 60.
    EXPECT_EQ (b.getPinnedIds(), juce::StringArray (idOf (60), idOf (12)));
    EXPECT_EQ (std::vector<int> (b.getVisibleOrder().begin(), b.getVisibleOrder().begin() + 3),
               (std::vector<int> { 12, 60, 0 }));

    // A browser built later reads both; unpinning the last writes an empty root.
    browser.reset();
    auto& again = makeBrowser (pinsFile);
    EXPECT_EQ (again.getPinnedIds(), juce::StringArray (idOf (60), idOf (12)));
    EXPECT_TRUE (again.getTile (12).pinButton.getToggleState());
    press (again.getTile (12).pinButton);
    press (again.getTile (60).pinButton);
    EXPECT_FALSE (again.getTile (60).pinButton.getToggleState());
    EXPECT_EQ (again.getVisibleOrder(), tableOrder (0, 100));
    // Compares the exact bytes: the file remains with an empty root element and CRLF line ends and
    // is not deleted.
    EXPECT_EQ (readBytes (pinsFile),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VeltraceDrawShapePins version=\"1\"/>\r\n");
    EXPECT_EQ (alerts, 0);
}

TEST_F (DrawPresetBrowserTest, TwoBrowsersPinningOneAfterTheOtherBothShowInTheSecond)
{
    auto& first = makeBrowser (pinsFile);
    // Built before the first pin is made, so it starts with no pins. It has no onClose and no
    // current shape, and its alerts go into the same counter.
    QLDrawPresetBrowser second ([] (int) {}, [] { return -1; }, pinsFile, [this] { ++alerts; });

    press (first.getTile (1).pinButton);
    EXPECT_FALSE (second.getTile (1).pinButton.getToggleState()) << "read when built";

    // Pinning must read the file again before writing it. Saving only what the second browser knew
    // would drop shape 1, pinned in the meantime by the first.
    press (second.getTile (2).pinButton);
    EXPECT_TRUE (second.getTile (1).pinButton.getToggleState());
    EXPECT_TRUE (second.getTile (2).pinButton.getToggleState());
    EXPECT_EQ (std::vector<int> (second.getVisibleOrder().begin(), second.getVisibleOrder().begin() + 2),
               (std::vector<int> { 1, 2 }));
    EXPECT_EQ (alerts, 0);
}

TEST_F (DrawPresetBrowserTest, AnUnusableFileBlocksPinningWithTheAlert)
{
    const std::pair<const char*, std::string> files[] = {
        { "version 2", "<VeltraceDrawShapePins version=\"2\"><Shape id=\"sine\"/></VeltraceDrawShapePins>" },
        { "broken XML", "<VeltraceDrawShapePins version=\"1\"><Shape id=\"sine\">" },
        { "invalid UTF-8",
          "<VeltraceDrawShapePins version=\"1\"><Shape id=\"si\xC3\x28ne\"/></VeltraceDrawShapePins>" },
        { "a document type", "<!DOCTYPE VeltraceDrawShapePins [<!ENTITY e \"sine\">]><VeltraceDrawShapePins "
                             "version=\"1\"><Shape id=\"&e;\"/></VeltraceDrawShapePins>" },
    };
    // The files are written directly here, so the folder has to exist beforehand.
    ASSERT_TRUE (pinsFile.getParentDirectory().createDirectory().wasOk());

    for (const auto& [what, bytes] : files)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (pinsFile.replaceWithData (bytes.data(), bytes.size()));
        // Resets the counter for every file, so the check for exactly one alert does not add up
        // over the loop.
        alerts = 0;
        auto& b = makeBrowser (pinsFile);
        EXPECT_TRUE (b.getPinnedIds().isEmpty());
        EXPECT_FALSE (b.getTile (5).pinButton.getToggleState()) << "nothing pinned";

        // The refused click must leave everything as it was: toggle, tooltip, tile order and the
        // file's bytes. Overwriting would destroy content that this browser could not read.
        press (b.getTile (20).pinButton);
        EXPECT_EQ (alerts, 1);
        EXPECT_FALSE (b.getTile (20).pinButton.getToggleState());
        EXPECT_EQ (b.getTile (20).pinButton.getTooltip(), "Pin " + juce::String (factoryShapes()[20].name));
        EXPECT_EQ (b.getVisibleOrder(), tableOrder (0, 100));
        EXPECT_EQ (readBytes (pinsFile), bytes);
    }
}

TEST_F (DrawPresetBrowserTest, AFailedWriteKeepsTheOldFileAndTheTiles)
{
    // The default writer creates a valid file with shape 30 pinned, the state that the failing
    // writer below must preserve.
    makeBrowser (pinsFile);
    press (browser->getTile (30).pinButton);
    const auto before = readBytes (pinsFile);
    // readBytes returns an empty string on failure, so without this check two failed reads would
    // compare as equal at the end.
    ASSERT_FALSE (before.empty());

    auto& b = makeBrowser (pinsFile, [] (const juce::File&, const juce::XmlElement&) { return false; });
    press (b.getTile (31).pinButton);
    // The first press tries to add a pin and this one to remove a pin. Both writes fail, which
    // gives two alerts, and 30 stays pinned while 31 does not.
    press (b.getTile (30).pinButton);
    EXPECT_EQ (alerts, 2);
    EXPECT_TRUE (b.getTile (30).pinButton.getToggleState());
    EXPECT_FALSE (b.getTile (31).pinButton.getToggleState());
    EXPECT_EQ (b.getVisibleOrder().front(), 30);
    EXPECT_EQ (b.getVisibleOrder()[1], 0);
    EXPECT_EQ (readBytes (pinsFile), before);
}

TEST_F (DrawPresetBrowserTest, WithoutAFileThePinsLastAsLongAsTheBrowser)
{
    auto& b = makeBrowser();
    press (b.getTile (99).pinButton);
    EXPECT_EQ (b.getVisibleOrder().front(), 99);
    EXPECT_EQ (alerts, 0);
    // The pin works in memory only: no file is written and, as nothing failed, no alert is raised.
    EXPECT_FALSE (pinsFile.exists());
}

TEST_F (DrawPresetBrowserTest, TheScrollBarIsANarrowRoundedThumb)
{
    QLDrawPresetBrowser::BrowserLook look;
    EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xFF8F99A6));

    juce::ScrollBar bar (true);
    bar.setBounds (0, 0, 48, 200);
    bar.setLookAndFeel (&look);
    const juce::ScopeGuard noLook { [&bar] { bar.setLookAndFeel (nullptr); } };
    // With no component ID the minimum is twice the shorter side, 2 x 48 = 96. The browser's own
    // ID lowers it to 20, so the look distinguishes bars by that ID.
    EXPECT_EQ (look.getMinimumScrollbarThumbSize (bar), 96);
    bar.setComponentID ("drawShapesScrollBar");
    EXPECT_EQ (look.getMinimumScrollbarThumbSize (bar), 20);

    uitest::Canvas normal (48, 200), over (48, 200);
    // The thumb starts at 50 and is 80 long, so it covers y 50 to 130. Drawn 10 px wide in the
    // middle of 48, it spans x 19 to 29; the transparent areas checked below lie beside and above
    // it.
    look.drawScrollbar (normal.g, bar, 0, 0, 48, 200, true, 50, 80, false, false);
    look.drawScrollbar (over.g, bar, 0, 0, 48, 200, true, 50, 80, true, false);

    EXPECT_EQ (normal.maxAlpha ({ 0, 0, 19, 200 }), 0) << "the track is not drawn";
    EXPECT_EQ (normal.maxAlpha ({ 29, 0, 19, 200 }), 0);
    EXPECT_EQ (normal.maxAlpha ({ 19, 0, 10, 50 }), 0);
    EXPECT_EQ (normal.at (24, 90), juce::Colour (0xFF8F99A6));

    // Lightened channel by channel while the mouse is over it.
    EXPECT_EQ (over.at (24, 90),
               juce::Colour ((juce::uint8) (255 - 0.8 * (255 - 0x8F)), (juce::uint8) (255 - 0.8 * (255 - 0x99)),
                             (juce::uint8) (255 - 0.8 * (255 - 0xA6))));
}
