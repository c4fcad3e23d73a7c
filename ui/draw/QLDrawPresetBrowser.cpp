/*
 * Builds one tile per built-in shape up front and afterwards only toggles, hides and moves them. A
 * layout starts in resized(), which sizes the family list and the viewport, and ends in
 * rebuildTiles(), which also runs after a family or pin change and leaves visibleOrder for the
 * arrow keys. A pick goes out through onSelect and comes back through currentIndex, polled by
 * refreshSelection(), so the lit tile follows the actual curve rather than the last click. Hiding
 * goes through hideAndNotify(), whose callers test isVisible() first so that onClose fires once
 * per showing.
 */
#include "ui/draw/QLDrawPresetBrowser.h"

#include "resources/QLBinaryDataImages.h"
#include "ui/draw/QLDrawFactoryShapes.h"
#include "ui/draw/QLDrawShapeSampler.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The colour createPinImage() searches for; replaceColour() acts on exact matches, so it must
    // equal the one in the embedded icon for the tint to take effect.
    const juce::Colour iconColour { 0xFF313646 };
    const juce::Colour dimColour { 0xFF8F99A6 };
    const juce::Colour lightColour { 0xFFFDF9BC };
    const juce::Colour textColour { 0xFFE5E5E6 };
    const juce::Colour tileColour { 0xFF474757 };
    const juce::Colour activeColour { 0xFF505064 };

    constexpr int margin = 28;
    constexpr int tileGap = 12;
    constexpr int minTileHeight = 128;
    constexpr int maxColumns = 4;
    constexpr float familyFontHeight = 16.1f;

    // The index is not range-checked, so callers must pass 0..99; a negative one would turn into a
    // huge size_t.
    const QLDraw::ShapePreset& shapeAt (int index)
    {
        return QLDraw::factoryShapes()[(size_t) index];
    }

    /** The embedded pin icon in one colour, its bounds reset to its content. */
    std::unique_ptr<juce::Drawable> createPinImage (juce::Colour colour)
    {
        auto image = juce::Drawable::createFromImageData (QLBinaryDataImages::DrawShapePin_svg,
                                                          (size_t) QLBinaryDataImages::DrawShapePin_svgSize);
        // An empty drawable replaces an icon that cannot be decoded, so callers can dereference
        // the result without a test.
        if (image == nullptr)
            return std::make_unique<juce::DrawableComposite>();

        if (auto* composite = dynamic_cast<juce::DrawableComposite*> (image.get()))
            composite->resetBoundingBoxToContentArea();

        image->replaceColour (iconColour, colour);
        return image;
    }

    /** The shape's curve, 24 lines a segment, mapped into the plot area (value 1 at its top). */
    juce::Path createCurvePath (const QLDraw::Shape& shape, juce::Rectangle<float> plot)
    {
        QLDraw::ShapeSampler sampler;
        sampler.setShape (shape);
        // The points are read back from the sampler so that the x positions walked below and the
        // values looked up belong to the same stored shape.
        const auto& s = sampler.getShape();

        const auto toPoint = [&] (double x)
        {
            x = std::isfinite (x) ? std::clamp (x, 0.0, 1.0) : 0.0;
            return juce::Point<float> (plot.getX() + (float) x * plot.getWidth(),
                                       plot.getBottom() - sampler.valueAt (x) * plot.getHeight());
        };

        juce::Path path;
        path.startNewSubPath (toPoint (0.0));

        for (int k = 0; k < s.numPoints - 1; ++k)
        {
            const double x0 = s.points[(size_t) k].x;
            const double x1 = s.points[(size_t) k + 1].x;

            // Starting at 1 avoids repeating the point shared with the previous segment, and i =
            // 24 lands on the next point's x. 12 points give 11 segments and so 264 lines.
            for (int i = 1; i <= 24; ++i)
                path.lineTo (toPoint (x0 + (x1 - x0) * i / 24.0));
        }

        return path;
    }
} // namespace

//==============================================================================
QLDrawPresetBrowser::Tile::Tile (int shapeIndex)
    : juce::Button (juce::String::fromUTF8 (shapeAt (shapeIndex).name))
    , index (shapeIndex)
    , pinButton ("Pin shape", juce::DrawableButton::ImageFitted)
{
    addAndMakeVisible (pinButton);
}

QLDrawPresetBrowser::Tile::~Tile() = default;

void QLDrawPresetBrowser::Tile::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void QLDrawPresetBrowser::Tile::resized()
{
    pinButton.setBounds (getWidth() - 32, 0, 32, 32);
}

void QLDrawPresetBrowser::Tile::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int W = getWidth();
    const int H = getHeight();
    const int w = std::max (0, W - 16);
    const int h = std::max (0, H - 16);

    // Focus on a child counts too, so the tile also lights up while its pin button has the
    // keyboard focus.
    const bool active = highlighted || down || getToggleState() || hasKeyboardFocus (true);
    g.setColour (active ? activeColour : tileColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);

    const int nh = std::min (h, 18);
    g.setFont (getRegularFont (11.0f, 0.1f));
    g.setColour (dimColour);
    g.drawText (juce::String (index + 1).paddedLeft ('0', 3), 8, 8, w, nh, juce::Justification::centredLeft, true);

    // The name gets at most 30 px at the bottom and the curve what is left between it and the
    // number. For a 199 x 170 tile, h is 154 and G is 154 - 18 - 30 - 12 = 94. The plot then keeps
    // 7.5 % free on each side and is about 80 px high.
    const int mh = std::min (h - nh, 30);
    g.setFont (getRegularFont (12.0f, 0.1f));
    g.setColour (getToggleState() ? lightColour : textColour);
    g.drawFittedText (getButtonText(), 8, 8 + h - mh, w, mh, juce::Justification::centred, 2);

    const auto F = (float) std::max (0, W - 30);
    const auto G = (float) std::max (0, h - nh - mh - 12);
    const juce::Rectangle<float> plot (15.0f + 0.075f * F, (float) (nh + 14) + 0.075f * G, 0.85f * F, 0.85f * G);

    g.setColour (lightColour);
    g.strokePath (createCurvePath (shapeAt (index).shape, plot),
                  juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
QLDrawPresetBrowser::BrowserLook::BrowserLook()
{
    setColour (juce::ScrollBar::thumbColourId, dimColour);
}

void QLDrawPresetBrowser::BrowserLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                                      int height, bool vertical, int thumbStart, int thumbSize,
                                                      bool mouseOver, bool)
{
    // The tile view's bar is laid out about 48 px wide to fill the space beside the tiles, but its
    // thumb stays slim: 48 px gives an offset of 19 and a width of 10, of which 8 are painted
    // after the 1 px inset below. Other bars keep their full width.
    if (vertical && bar.getComponentID() == scrollBarId)
    {
        x += (width - 10) / 2;
        width = 10;
    }

    const auto thumb = vertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                                : juce::Rectangle<int> (thumbStart, y, thumbSize, height);

    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);

    if (mouseOver)
    {
        // Moves a channel a fifth of the way to white: 143 becomes 255 - 0.8 * 112 = 165.
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - 0.8f * (float) (255 - c)); };
        colour = juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()),
                               colour.getAlpha());
    }

    g.setColour (colour);
    g.fillRoundedRectangle ((float) thumb.getX() + 1.0f, (float) thumb.getY() + 1.0f,
                            (float) std::max (0, thumb.getWidth() - 2), (float) std::max (0, thumb.getHeight() - 2),
                            4.0f);
}

int QLDrawPresetBrowser::BrowserLook::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    if (bar.getComponentID() == scrollBarId)
        return 20;

    return 2 * std::min (bar.getWidth(), bar.getHeight());
}

//==============================================================================
bool QLDrawPresetBrowser::TileKeyForwarder::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return browser.keyPressed (key);
}

//==============================================================================
QLDrawPresetBrowser::QLDrawPresetBrowser (std::function<void (int)> selectCallback,
                                          std::function<int()> currentIndexCallback, juce::File pinsFile,
                                          QLDrawShapePins::Alert pinsAlert, QLDrawShapePins::Writer pinsWriter)
    : pins (pinsFile,
            pinsAlert ? std::move (pinsAlert)
                      : QLDrawShapePins::Alert ([this] { QLDrawShapePins::showFailureAlert (this); }),
            std::move (pinsWriter))
    , closeButton ("Close shapes", juce::DrawableButton::ImageFitted)
    , onSelect (std::move (selectCallback))
    , currentIndex (std::move (currentIndexCallback))
{
    setComponentID ("drawShapeBrowser");
    setName ("Draw shapes");
    // look is the first member declared and so the last destroyed, but the Component base outlives
    // it, which is why the destructor detaches it.
    setLookAndFeel (&look);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    const auto& shapes = QLDraw::factoryShapes();
    // This name must stay at row 0: rebuildTiles() takes selectedFamily 0 to mean no filter.
    families.add (allShapesName);
    for (const auto& shape : shapes)
        families.addIfNotAlreadyThere (juce::String::fromUTF8 (shape.family));

    familyList.setName ("Shape categories");
    familyList.setComponentID ("drawShapeFamilies");
    familyList.setModel (this);
    familyList.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    familyList.setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    familyList.setOutlineThickness (0);
    familyList.setRowHeight (41);
    // Passing true also delivers the events of the nested row components, where the mouse really
    // is while it hovers over the list. Their positions are relative to those children, so
    // updateHoverRow() converts them.
    familyList.addMouseListener (this, true);
    familyList.getViewport()->setScrollBarsShown (true, false);
    familyList.getViewport()->setScrollBarThickness (6);
    addAndMakeVisible (familyList);

    auto& images = QLImageCache::getInstance();
    closeButton.setImages (images.close.get(), nullptr, images.closeDown.get());
    closeButton.setEdgeIndent (8);
    closeButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    closeButton.setTooltip ("Close shapes");
    closeButton.setComponentID ("drawShapesClose");
    closeButton.onClick = [this]
    {
        if (isVisible())
            hideAndNotify();
    };
    addAndMakeVisible (closeButton);

    viewport.setComponentID ("drawShapesViewport");
    // false leaves the ownership with the browser; content is a member and must not be deleted by
    // the viewport.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (48);
    viewport.getVerticalScrollBar().setComponentID (scrollBarId);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::nonHover);
    viewport.addKeyListener (&tileKeys);
    addAndMakeVisible (viewport);

    // setImages() keeps its own copies, so this one pair serves all the tiles and may go when the
    // constructor ends.
    const auto pinNormal = createPinImage (dimColour);
    const auto pinLit = createPinImage (lightColour);

    for (int k = 0; k < QLDraw::numFactoryShapes; ++k)
    {
        const auto& shape = shapes[(size_t) k];
        auto tile = std::make_unique<Tile> (k);
        tile->setComponentID ("drawShape" + juce::String (k));
        tile->setTooltip (juce::String::fromUTF8 (shape.family) + ": " + juce::String::fromUTF8 (shape.description));
        tile->setMouseCursor (juce::MouseCursor::PointingHandCursor);

        auto& pin = tile->pinButton;
        pin.setImages (pinNormal.get(), nullptr, pinLit.get(), nullptr, pinLit.get());
        pin.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
        pin.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
        pin.setEdgeIndent (8);
        pin.setComponentID ("drawShapePin" + juce::String (k));
        pin.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        pin.onClick = [this, k] { togglePin (k); };

        tile->onClick = [this, k]
        {
            // Releasing a drag over a tile can look like a click, and scrolling must not apply a
            // shape.
            if (viewport.isCurrentlyScrollingOnDrag())
                return;

            if (onSelect)
                onSelect (k);

            // Lights the tile at once instead of leaving it to the next timer tick, up to 250 ms
            // later.
            refreshSelection();
        };

        tile->onDoubleClick = [this, k]
        {
            if (viewport.isCurrentlyScrollingOnDrag())
                return;

            // The clicks of the double-click have already applied it.
            if (k != selectedIndex)
            {
                if (onSelect)
                    onSelect (k);

                refreshSelection();
            }

            if (isVisible())
                hideAndNotify();
        };

        content.addAndMakeVisible (*tile);
        tiles.push_back (std::move (tile));
    }

    // Selecting a row runs selectedRowsChanged() and with it rebuildTiles(), so the families and
    // tiles must exist by now. The viewport has no size yet; setSize() below repeats the layout
    // with real bounds.
    familyList.selectRow (0);
    refreshPinState();
    refreshSelection();
    setSize (900, 600);
    startTimer (250);
}

QLDrawPresetBrowser::~QLDrawPresetBrowser()
{
    stopTimer();

    // Done before anything is taken apart, so onClose still finds a complete browser.
    if (isVisible())
        hideAndNotify();

    // tileKeys is declared after viewport and is destroyed before it, so the viewport must let go
    // of the listener here.
    viewport.removeKeyListener (&tileKeys);
    familyList.removeMouseListener (this);
    familyList.setModel (nullptr);
    setLookAndFeel (nullptr);
}

void QLDrawPresetBrowser::hideAndNotify()
{
    // The visible flag drops before the callback, so code reached from onClose finds the browser
    // already hidden and does not notify a second time.
    setVisible (false);

    if (onClose)
        onClose();
}

bool QLDrawPresetBrowser::loadPins (const juce::File& file, juce::StringArray& out)
{
    return QLDrawShapePins::loadPins (file, out);
}

//==============================================================================
void QLDrawPresetBrowser::refreshSelection()
{
    selectedIndex = currentIndex ? currentIndex() : -1;

    // An index of -1 matches no tile and clears them all. With a notification, lighting a tile
    // would run its click handler and apply the shape again.
    for (auto& tile : tiles)
        tile->setToggleState (tile->index == selectedIndex, juce::dontSendNotification);
}

void QLDrawPresetBrowser::refreshPinState()
{
    for (auto& tile : tiles)
    {
        // Pins are looked up by the shape's id, not by its position in the table.
        const bool pinned = pins.isPinned (juce::String::fromUTF8 (shapeAt (tile->index).id));
        tile->pinButton.setToggleState (pinned, juce::dontSendNotification);
        tile->pinButton.setTooltip ((pinned ? "Unpin " : "Pin ") + tile->getButtonText());
    }
}

// A click does not flip the pin button by itself; its state changes only in refreshPinState(), so
// after a failed change it still shows the real pin state.
void QLDrawPresetBrowser::togglePin (int shapeIndex)
{
    if (viewport.isCurrentlyScrollingOnDrag() || shapeIndex < 0 || shapeIndex >= QLDraw::numFactoryShapes)
        return;

    // A failure has shown the alert and left the pins as they were.
    if (! pins.toggle (juce::String::fromUTF8 (shapeAt (shapeIndex).id)))
        return;

    refreshPinState();
    rebuildTiles();
    viewport.setViewPosition (0, 0);
}

void QLDrawPresetBrowser::rebuildTiles()
{
    // Whole pixels throughout: the tiles sit on a pixel grid.
    const int vw = viewport.getWidth();
    // 49 is the smallest width that still gives a single tile 1 px: 49 - 36 - 12.
    const int b = std::max (vw, 49);
    // Each column needs at least 150 px plus the 12 px gap. A 669 px viewport gives 633 / 162 = 3
    // columns; from 684 px on there are 4.
    numColumns = vw < 198 ? 1 : std::min ((b - 36) / 162, maxColumns);

    const int tw = (b - 36 - tileGap * numColumns) / numColumns;
    const int cw = numColumns * (tw + tileGap) - tileGap;
    // The bar takes the width the tiles leave, including the rounding remainder. With 669 px and 3
    // columns, tw is 199, cw is 621 and the bar is 48 px; a remainder adds 1 to 3 px.
    viewport.setScrollBarThickness (b - cw);
    const int th = std::max (minTileHeight, juce::roundToInt ((float) tw * 0.85333335f));

    // Pinned shapes first; both groups keep table order.
    const auto& pinnedIds = pins.getPinnedIds();
    // Two passes over the table, pinned then unpinned: with shapes 7 and 2 pinned the order is 2,
    // 7, 0, 1, 3, whichever was pinned first.
    std::vector<int> order;
    order.reserve (tiles.size());
    for (const bool pinnedGroup : { true, false })
        for (int k = 0; k < (int) tiles.size(); ++k)
            if (pinnedIds.contains (juce::String::fromUTF8 (shapeAt (k).id)) == pinnedGroup)
                order.push_back (k);

    visibleOrder.clear();
    const auto& familyName = families[selectedFamily];

    for (const int k : order)
    {
        auto& tile = *tiles[(size_t) k];
        const bool shown = selectedFamily == 0 || familyName == juce::String::fromUTF8 (shapeAt (k).family);
        tile.setVisible (shown);

        if (! shown)
            continue;

        // Hidden tiles take no cell, so n counts only the shown ones. With 3 columns of 199 x 170
        // tiles, n = 4 sits in column 1 of row 1, at x 211 and y 182.
        const int n = (int) visibleOrder.size();
        tile.setBounds ((n % numColumns) * (tw + tileGap), (n / numColumns) * (th + tileGap), tw, th);
        // Focus orders start at 1 because JUCE reads 0 as no explicit order.
        tile.setExplicitFocusOrder (n + 1);
        visibleOrder.push_back (k);
    }

    // Rounds up, so 5 tiles in 3 columns need 2 rows. The last row has no gap below it, and the
    // content is never shorter than the viewport.
    const int rows = ((int) visibleOrder.size() + numColumns - 1) / numColumns;
    content.setSize (cw, std::max (viewport.getHeight(), rows * (th + tileGap) - tileGap));
}

//==============================================================================
void QLDrawPresetBrowser::resized()
{
    // Row heights and positions may change below, so the old hover row may no longer lie under the
    // mouse.
    setHoverRow (-1);

    const int W = getWidth();
    const int H = getHeight();
    const int iw = std::max (0, W - 2 * margin);
    const int ih = std::max (0, H - 2 * margin);

    const int cw = std::min (iw, 32);
    const int ch = std::min (ih, 32);
    closeButton.setBounds (margin + iw - cw, margin, cw, ch);
    const int g = std::min (ih - ch, 14);

    // Below 496 px the base is a fixed 88 px, which is also what iw / 5 gives at 496, so the list
    // does not jump there. At 900 px the base is capped at 156 and the list is at least 179 px
    // wide.
    const int minimumWidth = juce::roundToInt (1.15f * (float) (W - 56 >= 440 ? std::min (iw / 5, 156) : 88));

    const auto font = getExtraBoldFont (familyFontHeight);
    // The list is at least as wide as the longest single word, so a family name wraps only between
    // words. The 18 px cover the 12 px that paintListBoxItem() takes off, plus 6 to spare; both
    // must use the same font.
    int widestWord = 0;
    for (const auto& family : families)
        for (const auto& word : juce::StringArray::fromTokens (family, " \r\n\t", ""))
            if (word.isNotEmpty())
                widestWord = std::max (widestWord, (int) std::ceil (font.getStringWidthFloat (word)) + 18);

    const int lw = std::min (iw, std::max (minimumWidth, widestWord));
    const int listY = margin + ch + g;
    const int listH = ih - ch - g;
    familyList.setBounds (margin, listY, lw, listH);
    // The rows share the list's height when it is tall enough. At 600 px the list is 498 px high,
    // and 21 rows would get 23 px each, so the minimum of 41 applies and the list scrolls.
    familyList.setRowHeight (std::max (41, listH / std::max (1, families.size())));

    // The tile view runs on to 12 px from the right edge, past the inner margin, and the gap to
    // the list shrinks before the view's width would go negative.
    const int vx = std::min (margin + lw + std::min (12, iw - lw), W - 12);
    viewport.setBounds (vx, listY, std::max (0, W - 12 - vx), listH);

    rebuildTiles();
}

void QLDrawPresetBrowser::paint (juce::Graphics& g)
{
    look.drawPopupMenuBackground (g, getWidth(), getHeight());
}

// A panel of 24 px or less in either direction has no clickable area: both limits become 12 and
// the range is empty. At 900 px wide, x from 12 to 887 counts as inside.
bool QLDrawPresetBrowser::hitTest (int x, int y)
{
    // The shadow margin lets clicks through to the overlay below.
    const int right = getWidth() < 25 ? 12 : getWidth() - 12;
    const int bottom = getHeight() <= 24 ? 12 : getHeight() - 12;
    return x >= 12 && y >= 12 && x < right && y < bottom;
}

bool QLDrawPresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (isVisible())
            hideAndNotify();

        return true;
    }

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // The family list handles its own arrow keys, so the key is passed on unhandled.
    if (focused != nullptr && (focused == &familyList || familyList.isParentOf (focused)))
        return false;

    int step = 0;
    if (key.isKeyCode (juce::KeyPress::upKey))
        step = -numColumns;
    else if (key.isKeyCode (juce::KeyPress::downKey))
        step = numColumns;
    else if (key.isKeyCode (juce::KeyPress::leftKey))
        step = -1;
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        step = 1;
    else
        return false;

    if (visibleOrder.empty())
        return false;

    const int count = (int) visibleOrder.size();
    // Without a focused tile the step counts from the first one. Focus on a pin button counts as
    // focus on its tile.
    int start = 0;
    for (int n = 0; n < count; ++n)
    {
        auto& tile = *tiles[(size_t) visibleOrder[(size_t) n]];
        if (focused != nullptr && (focused == &tile || tile.isParentOf (focused)))
        {
            start = n;
            break;
        }
    }

    // Steps past either end stop at the first or last tile: with 10 tiles in 3 columns, Down from
    // position 8 goes to 9, not 11.
    auto& target = *tiles[(size_t) visibleOrder[(size_t) std::clamp (start + step, 0, count - 1)]];

    // Scroll just enough to show the target tile.
    const int viewY = viewport.getViewPositionY();
    // m is the smallest scroll position that shows the target's bottom edge: a tile ending at 534
    // in a 400 px view needs at least 134. A tile above the view is instead aligned to the top.
    const int m = std::max (0, target.getBottom() - viewport.getHeight());
    const int newY = viewY < m ? m : (target.getY() < viewY ? target.getY() : viewY);
    viewport.setViewPosition (0, newY);

    target.grabKeyboardFocus();
    return true;
}

//==============================================================================
void QLDrawPresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    updateHoverRow (e);
}

void QLDrawPresetBrowser::mouseEnter (const juce::MouseEvent& e)
{
    updateHoverRow (e);
}

void QLDrawPresetBrowser::mouseExit (const juce::MouseEvent&)
{
    setHoverRow (-1);
}

void QLDrawPresetBrowser::updateHoverRow (const juce::MouseEvent& e)
{
    // The event may come from a row, a scroll bar or the browser itself, so its position is first
    // brought into the list's coordinates.
    const auto position = e.getEventRelativeTo (&familyList).getPosition();
    int row = -1;

    if (auto* listView = familyList.getViewport())
    {
        const juce::Rectangle<int> visibleArea (listView->getX(), listView->getY(), listView->getMaximumVisibleWidth(),
                                                listView->getMaximumVisibleHeight());

        // The area leaves out the list's scroll bar. Adding the scroll position gives the row: y
        // 50 with the list scrolled by 82 and 41 px rows is 132 / 41 = 3.
        if (visibleArea.contains (position) && familyList.getRowHeight() > 0)
            row = (position.y + listView->getViewPositionY() - listView->getY()) / familyList.getRowHeight();
    }

    // The space below the last row belongs to no family.
    setHoverRow (row >= families.size() ? -1 : row);
}

void QLDrawPresetBrowser::setHoverRow (int row)
{
    if (row == hoverRow)
        return;

    // Only the row that loses the highlight and the one that gains it are repainted.
    const int old = hoverRow;
    hoverRow = row;
    familyList.repaintRow (old);
    familyList.repaintRow (row);
}

//==============================================================================
int QLDrawPresetBrowser::getNumRows()
{
    return families.size();
}

juce::MouseCursor QLDrawPresetBrowser::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void QLDrawPresetBrowser::listWasScrolled()
{
    // Scrolling moves the rows under a resting mouse, so the highlight is dropped until the next
    // mouse event sets it again.
    setHoverRow (-1);
}

void QLDrawPresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= families.size())
        return;

    if (selected || row == hoverRow)
    {
        g.setColour (activeColour);
        // The 2 px left free above and below put a 4 px gap between neighbouring highlights.
        g.fillRoundedRectangle (0.0f, 2.0f, (float) width, (float) std::max (0, height - 4), 6.0f);
    }

    g.setFont (getExtraBoldFont (familyFontHeight));
    g.setColour (selected ? lightColour : textColour);
    // Up to two lines, and a minimum scale of 1 keeps the letters from being squeezed.
    g.drawFittedText (families[row], 6, 2, std::max (0, width - 12), std::max (0, height - 4),
                      juce::Justification::centredLeft, 2, 1.0f);
}

void QLDrawPresetBrowser::selectedRowsChanged (int row)
{
    // A cleared selection reports -1; the last family then stays in force.
    if (row < 0 || row >= families.size())
        return;

    selectedFamily = row;
    rebuildTiles();
    viewport.setViewPosition (0, 0);
}

void QLDrawPresetBrowser::timerCallback()
{
    // The curve can change outside the browser, so the lit tile is checked on each tick, but not
    // while nobody can see it.
    if (isShowing())
        refreshSelection();
}
