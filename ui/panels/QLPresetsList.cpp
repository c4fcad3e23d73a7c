/*
 * Shows the library's presets as one filtered list of names, split over two list boxes that scroll
 * together and share a single selection. refreshRows() rebuilds the names, updates both boxes and
 * restores the selection; the boxes then ask their ColumnModel for rows, and nameAt() maps a
 * column and row to a name. Row buttons hand their changes to the library in a later message, as a
 * refresh may delete the row being clicked. resized() sizes both columns alike and gives the rest
 * of the right box to the scroll bar that serves them both.
 */
#include "ui/panels/QLPresetsList.h"

#include "ui/foundation/QLFonts.h"
#include "ui/panels/QLFileNameFilter.h"
#include "ui/panels/QLPresetItem.h"

namespace
{
    // The order is the meaning of the filter index that refreshRows() tests: 1 factory, 2 user, 3
    // favourite, anything else all. Each filter button needs an entry.
    const char* const filterTexts[] = { "All", "Factory", "User", "Favorite" };

    // Factory names are compared without regard to case or outer spaces: " Warm Pad" and "warm
    // pad" give the same key.
    juce::String factoryKey (const juce::String& name)
    {
        return name.trim().toLowerCase();
    }
} // namespace

//==============================================================================
void QLPresetsList::ScrollbarLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                                  int height, bool vertical, int thumbStart, int thumbSize,
                                                  bool mouseOver, bool)
{
    juce::Rectangle<int> thumb;

    if (vertical)
    {
        // Nothing is drawn when all rows fit, although the bar itself stays in place and keeps its
        // width.
        if (bar.getCurrentRangeSize() >= bar.getMaximumRangeLimit() - bar.getMinimumRangeLimit())
            return;

        // The 10 px thumb is centred, shifted by thumbOffsetX and kept inside the bar: with width
        // 30 and shift 4 it starts at 10 + 4 = 14, and it can't go past 20.
        const auto offset =
            juce::jlimit (0, juce::jmax (0, width - 10), juce::roundToInt ((float) (width - 10) * 0.5f + thumbOffsetX));
        thumb = { x + offset, thumbStart, 10, thumbSize };
    }
    else
    {
        thumb = { thumbStart, y, thumbSize, height };
    }

    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);

    if (mouseOver)
    {
        // Moves a channel a fifth of the way to white: 143 becomes 255 - 0.8 * 112 = 165.
        const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255.0f - 0.8f * (255.0f - (float) v)); };
        colour =
            juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
    }

    g.setColour (colour);
    g.fillRoundedRectangle (thumb.toFloat().withSizeKeepingCentre ((float) juce::jmax (0, thumb.getWidth() - 2),
                                                                   (float) juce::jmax (0, thumb.getHeight() - 2)),
                            4.0f);
}

//==============================================================================
QLPresetsList::ColumnModel::ColumnModel (QLPresetsList& o, int c)
    : owner (o)
    , column (c)
{
}

// Both columns report the same count, so they have the same scroll range even if the right one
// runs out of names earlier.
int QLPresetsList::ColumnModel::getNumRows()
{
    return owner.getRowsPerColumn();
}

juce::Component* QLPresetsList::ColumnModel::refreshComponentForRow (int row, bool isRowSelected,
                                                                     juce::Component* existing)
{
    // The list box hands over existing: it must be returned or deleted here. A slot past the last
    // name has no component.
    const auto name = owner.nameAt (column, row);

    if (name.isEmpty())
    {
        delete existing;
        return nullptr;
    }

    auto* item = dynamic_cast<QLPresetItem*> (existing);

    if (item == nullptr)
    {
        delete existing;
        item = new QLPresetItem();
    }

    item->fontHeight = owner.rowFontHeight;
    item->applyFont();

    // The handlers below are set again at every refresh, because a reused row may now stand for
    // another preset and they hold its name by value.
    juce::Component::SafePointer<QLPresetsList> list (&owner);
    auto& library = owner.libraryManager;
    auto* label = item->nameLabel.get();
    auto* rename = item->renameButton.get();

    // Rename, delete and favourite rebuild the rows, which deletes the button whose click is running:
    // they run later, and only while the list exists.
    rename->onClick = [label, rename]
    {
        // The button has toggled before this runs. Switching it off closes the editor and keeps
        // the typed text, so a second click confirms the rename.
        if (rename->getToggleState())
            label->showEditor();
        else
            label->hideEditor (false);
    };

    label->onEditorShow = [label, rename]
    {
        rename->setToggleState (true, juce::dontSendNotification);

        if (auto* editor = label->getCurrentTextEditor())
        {
            auto filter = std::make_unique<QLFileNameFilter>();
            filter->allowedCharacters = " -_()";
            // The editor takes ownership of the filter.
            editor->setInputFilter (filter.release(), true);
        }
    };

    // Editing can also end by key or loss of focus, so the button is switched off here and not
    // just by its own click.
    label->onEditorHide = [rename] { rename->setToggleState (false, juce::dontSendNotification); };

    label->onTextChange = [list, label, name, &library]
    {
        // Read now and copied, since the label may be gone when the message arrives.
        const auto newName = label->getText().trim();

        juce::MessageManager::callAsync (
            [list, newName, name, &library]
            {
                if (list == nullptr)
                    return;

                // An empty or unchanged name renames nothing, but the refresh still runs and puts
                // the stored name back in the label.
                if (newName.isNotEmpty() && newName != name)
                    library.renamePreset (name, newName);

                // Tested again in case the rename led to the list being deleted.
                if (list != nullptr)
                    list->refreshRows (false);
            });
    };

    item->deleteButton->onClick = [list, name, &library]
    {
        juce::MessageManager::callAsync (
            [list, name, &library]
            {
                if (list != nullptr)
                    library.removePreset (name);
            });
    };

    item->favoriteButton->onClick = [list, name, &library]
    {
        juce::MessageManager::callAsync (
            [list, name, &library]
            {
                if (list != nullptr)
                    library.setPresetFavorite (name);
            });
    };

    // Without notification, as a notified change would run the rename handler.
    label->setText (name, juce::dontSendNotification);
    // Has to be set before resized(), which leaves room for rename and delete by it. The layout is
    // called directly because a reused row may keep its size and would not be laid out again by
    // itself.
    item->factory = owner.isFactoryName (name);
    item->renameButton->setVisible (! item->factory);
    item->deleteButton->setVisible (! item->factory);
    item->resized();
    item->favoriteButton->setToggleState (owner.favorites.isFavorite (name), juce::dontSendNotification);

    if (item->selected != isRowSelected)
    {
        item->selected = isRowSelected;
        item->repaint();
    }

    return item;
}

void QLPresetsList::ColumnModel::selectedRowsChanged (int lastRowSelected)
{
    // Selecting a name clears the other column, so the two boxes act as one list. That clearing
    // reports -1 here and neither branch acts, which ends the exchange. An empty slot can't stay
    // selected.
    auto& other = owner.listOf (1 - column);

    if (lastRowSelected >= 0 && owner.nameAt (column, lastRowSelected).isNotEmpty())
        other.deselectAllRows();
    else if (lastRowSelected >= 0)
        owner.listOf (column).deselectAllRows();
}

void QLPresetsList::ColumnModel::listWasScrolled()
{
    // Moving the other viewport calls this method for that column too; the flag stops it from
    // writing the position back.
    if (owner.syncingScroll)
        return;

    owner.syncingScroll = true;
    auto& self = owner.listOf (column);
    auto& other = owner.listOf (1 - column);

    if (auto* from = self.getViewport())
        if (auto* to = other.getViewport())
            to->setViewPosition (0, from->getViewPositionY());

    owner.syncingScroll = false;
}

void QLPresetsList::ColumnModel::loadRow (int row)
{
    if (row < 0)
        return;

    const auto name = owner.nameAt (column, row);

    if (name.isNotEmpty())
        owner.libraryManager.loadPresetWithName (name);
}

//==============================================================================
QLPresetsList::QLPresetsList (QLLibraryManager& manager)
    : libraryManager (manager)
    , favorites (manager)
{
    setComponentID ("presetBrowse");
    setWantsKeyboardFocus (true);

    filterLook.drawFill = true;
    filterLook.drawOutline = false;
    filterLook.fillOnColour = juce::Colour (0xFF444452);
    filterLook.fillOffColour = juce::Colour (0xFF373743);
    filterLook.textOffColour = juce::Colour (0xFFE5E5E6);
    filterLook.textOnColour = juce::Colour (0xFFFDF9BC);
    filterLook.fontPercent = 43.125f;
    scrollbarLook.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFF8F99A6));

    for (int i = 0; i < (int) filterButtons.size(); ++i)
    {
        auto& b = filterButtons[(size_t) i];
        b.setButtonText (filterTexts[i]);
        b.setComponentID ("presetFilter" + juce::String (i));
        b.setLookAndFeel (&filterLook);
        b.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // refreshRows() lights the button whose index equals filter, so the four act as a radio
        // group; self-toggling would let a second click switch the active one off.
        b.setClickingTogglesState (false);
        b.onClick = [this, i]
        {
            filter = i;
            refreshRows (false);
            // The names have changed, so the old scroll position means nothing; both columns
            // return to the top.
            for (auto* list : { &leftList, &rightList })
                if (auto* v = list->getViewport())
                    v->setViewPosition (0, 0);
        };
        addAndMakeVisible (b);
    }

    for (auto* list : { &leftList, &rightList })
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0xFF373743));
        list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        list->setOutlineThickness (0);
        list->setRowHeight (44);
        addAndMakeVisible (*list);
    }

    leftList.setComponentID ("presetListLeft");
    rightList.setComponentID ("presetListRight");

    // The left column shows no bar but may still be scrolled vertically, by the wheel for
    // instance; the right column's bar moves both.
    if (auto* v = leftList.getViewport())
        v->setScrollBarsShown (false, false, true, false);

    if (auto* v = rightList.getViewport())
    {
        v->setScrollBarsShown (true, false);
        auto& bar = v->getVerticalScrollBar();
        bar.setAutoHide (false);
        bar.setLookAndFeel (&scrollbarLook);
        bar.setComponentID ("presetListScrollBar");
    }

    libraryManager.addListener (this);
    refreshRows (false);
}

QLPresetsList::~QLPresetsList()
{
    // No callback may reach a list being torn down; the looks and models are then detached before
    // the members they refer to go away.
    libraryManager.removeListener (this);

    if (auto* v = rightList.getViewport())
        v->getVerticalScrollBar().setLookAndFeel (nullptr);

    leftList.setModel (nullptr);
    rightList.setModel (nullptr);

    for (auto& b : filterButtons)
        b.setLookAndFeel (nullptr);
}

// Names run down the left column and go on in the right. With 7 names and 4 rows per column, row 2
// of column 1 is index 6, while row 3 is index 7 and gives an empty string.
juce::String QLPresetsList::nameAt (int column, int row) const
{
    if (row < 0)
        return {};

    const auto index = row + column * getRowsPerColumn();
    return juce::isPositiveAndBelow (index, filteredNames.size()) ? filteredNames[index] : juce::String();
}

void QLPresetsList::readFactoryNames()
{
    // Gathered once per refresh, so testing a name is a set lookup rather than a search through
    // the factory list.
    factoryNames.clear();

    for (const auto& name : libraryManager.getFactoryPresetNames())
        factoryNames.insert (factoryKey (name));
}

bool QLPresetsList::isFactoryName (const juce::String& name) const
{
    return factoryNames.count (factoryKey (name)) > 0;
}

void QLPresetsList::refreshRows (bool useLoadedPreset)
{
    // The old selection must be turned into a name before the list is refilled, since its row
    // numbers mean nothing afterwards. This split belongs to the old names.
    const auto half = getRowsPerColumn();
    juce::String target;

    if (! useLoadedPreset)
    {
        if (const auto r = leftList.getSelectedRows().isEmpty() ? -1 : leftList.getSelectedRows()[0]; r >= 0)
            target = nameAt (0, r);

        if (target.isEmpty())
            if (const auto r = rightList.getSelectedRows().isEmpty() ? -1 : rightList.getSelectedRows()[0]; r >= 0)
                target = juce::isPositiveAndBelow (r + half, filteredNames.size()) ? filteredNames[r + half]
                                                                                   : juce::String();
    }

    const auto loaded = libraryManager.getLoadedPreset();

    if (target.isEmpty())
        target = loaded;

    readFactoryNames();
    // One pass covers the filtering and the row updates below, so a preset file already checked
    // for the favourites filter isn't checked again for its star.
    favorites.beginPass();
    filteredNames.clearQuick();

    for (const auto& name : libraryManager.getPresetList())
    {
        const auto pass = filter == 1   ? isFactoryName (name)
                          : filter == 2 ? ! isFactoryName (name)
                          : filter == 3 ? favorites.isFavorite (name)
                                        : true;
        if (pass)
            filteredNames.add (name);
    }

    for (int i = 0; i < (int) filterButtons.size(); ++i)
        filterButtons[(size_t) i].setToggleState (i == filter, juce::dontSendNotification);

    // Cleared before the update, or the old row numbers would select whatever names now stand
    // there.
    leftList.deselectAllRows();
    rightList.deselectAllRows();
    leftList.updateContent();
    rightList.updateContent();

    // A selection the filter hides gives way to the loaded preset.
    auto j = target.isEmpty() ? -1 : filteredNames.indexOf (target, false);

    if (j < 0 && loaded.isNotEmpty())
        j = filteredNames.indexOf (loaded, false);

    if (j >= 0)
    {
        // Read again for the refilled list, so it matches the split nameAt() now uses: with 4 rows
        // per column, index 5 is row 1 on the right. The first true keeps selectRow() from
        // scrolling; the selection doesn't load the preset.
        const auto newHalf = getRowsPerColumn();

        if (j < newHalf)
            leftList.selectRow (j, true, true);
        else
            rightList.selectRow (j - newHalf, true, true);
    }

    repaint();
}

// Left and right move the selection to the same row of the other column. The key counts as used
// even when nothing moves, as with an empty slot opposite or a selection already on that side.
bool QLPresetsList::keyPressed (const juce::KeyPress& key)
{
    const auto right = key.getKeyCode() == juce::KeyPress::rightKey;
    const auto left = key.getKeyCode() == juce::KeyPress::leftKey;

    if (! right && ! left)
        return false;

    auto& from = right ? leftList : rightList;
    auto& to = right ? rightList : leftList;
    const auto r = from.getSelectedRows().isEmpty() ? -1 : from.getSelectedRows()[0];

    if (r >= 0 && nameAt (right ? 1 : 0, r).isNotEmpty())
    {
        to.selectRow (r);
        to.grabKeyboardFocus();
    }

    return true;
}

void QLPresetsList::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto f = rowFontHeight;
    const auto gap = scrollbarGap;
    const auto icon = [] (int width) { return QLPresetItem::iconSize (width); };

    const auto fw = (int) std::ceil (getExtraBoldFont (f, 0.1f).getStringWidthFloat ("Favorites")) + 12;
    // From 504 px the filter column takes a sixth of the width, up to 140; 504 / 6 is 84, so it
    // joins the narrow value without a jump. It is never narrower than its longest text plus 12
    // unless the whole panel is.
    const auto filterW = juce::jmin (w, juce::jmax (fw, w >= 504 ? juce::jmin (w / 6, 140) : 84));
    // The 18 are three gaps of 6 px. At height 114 the formula gives 24, the value used below it.
    // At height 80 the gaps drop to 0 and the buttons get 24, 24, 24 and 8 px.
    const auto btnH = h >= 114 ? juce::jmin ((h - 18) / 4, 44) : 24;
    const auto vgap = juce::jmax (0, juce::jmin (6, (h - 4 * btnH) / 3));

    // The look takes the font as a percentage of button height, so this keeps the text at
    // rowFontHeight: 17.25 px in a 44 px button is 39.2 percent.
    filterLook.fontPercent = btnH > 0 ? f * 100.0f / (float) btnH : 0.0f;

    auto rest = juce::jmax (0, h);
    auto y = 0;

    for (size_t i = 0; i < filterButtons.size(); ++i)
    {
        const auto bh = juce::jmin (rest, btnH);
        filterButtons[i].setBounds (0, y, juce::jmax (0, filterW), bh);
        y += bh;
        rest -= bh;

        if (i + 1 < filterButtons.size())
        {
            const auto g = juce::jmin (rest, vgap);
            y += g;
            rest -= g;
        }
    }

    auto a = w - filterW;
    const auto g = juce::jmin (8, a);
    a -= g;
    const auto listX = filterW + g;

    // Picks the width both name columns start from. For a panel 700 wide with a 116 px filter
    // column, a is 576 and half 267; the icon rule gives 3 * 32 + 16 = 112, and 0.9 * 267 raises
    // base to 240.
    const auto half = (a - 42) / 2;
    auto base = a < 70 ? 16 : 3 * juce::jmin ((half - 16) / 3, 32) + 16;
    base = juce::jmax (base, juce::roundToInt (0.9 * half));

    // The strip left for the scroll bar if both columns were base wide: 576 - 267 - 240 - 10 = 59.
    const auto r = a - half - base - 10;
    const auto maxT = juce::jmax (0, r - 16);
    const auto yy = 0.7 * ((double) r + gap + 0.5 * (icon (base) - 14.280001) - 8.0) - gap;

    auto t = 0;

    // Half the strip's surplus over the wanted width z goes to each column, and maxT keeps at
    // least 16 px of a strip that had them. As z depends on the icon size and that on the column
    // width, the step is repeated; from 148 px on the icon stays at 44 and the first result
    // stands. With scrollbarGap 0, z is 39 and t is (59 - 39) / 2 = 10.
    for (int k = 0; k < 3; ++k)
    {
        const auto p = icon (base + t);
        const auto z = juce::roundToInt (yy + 8.0 - 0.5 * (p - 14.280001));
        t = r - z < 0 ? 0 : juce::jmin (maxT, r - z) / 2;
    }

    const auto leftW = base + t;
    const auto leftWidth = juce::jmax (0, juce::jmin (a, leftW));
    leftList.setBounds (listX, 0, leftWidth, juce::jmax (0, h));
    const auto gap2 = juce::jmin (a - leftWidth, half - base + 10);
    const auto rightX = listX + leftWidth + gap2;
    const auto rightW = juce::jmax (0, listX + a - rightX);
    rightList.setBounds (rightX, 0, rightW, juce::jmax (0, h));

    scrollbarLook.thumbOffsetX = (float) (0.5 * (gap - 0.5 * (icon (leftW) - 14.280001)));

    if (auto* v = leftList.getViewport())
        v->setScrollBarThickness (8);

    if (auto* v = rightList.getViewport())
    {
        // What the right box has beyond the left column's width becomes the bar, so names and
        // buttons get equal room on both sides: 289 - 250 = 39 in the example.
        v->setScrollBarThickness (juce::jmax (1, rightW - leftW));
        v->getVerticalScrollBar().repaint();
    }

    // Narrow columns use 82 px rows, where QLPresetItem puts the name above its buttons. Both
    // boxes need the same height, or equal scroll positions would show different rows.
    const auto rowH = leftW >= 288 ? 44 : 82;
    leftList.setRowHeight (rowH);
    rightList.setRowHeight (rowH);
}
