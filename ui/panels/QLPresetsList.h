#pragma once

#include "presets/QLLibraryManager.h"
#include "ui/panels/QLPresetFavoriteCache.h"
#include "ui/panels/QLTextButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <unordered_set>

/** The preset browser of the library panel: four filter buttons ("All", "Factory", "User",
    "Favorite") and the names passing the filter in two columns that scroll together (the first half
    down the left column, the rest down the right). A double click or Return loads a preset; rename,
    delete and favourite act from the row's buttons. The rows follow the library's listener calls.
    [message thread] */
class QLPresetsList : public juce::Component, public QLLibraryManager::Listener
{
public:
    /** Registers with the library manager and fills the rows. */
    explicit QLPresetsList (QLLibraryManager& libraryManager);
    ~QLPresetsList() override;

    /** Rebuilds the rows; selects the loaded preset when asked, otherwise keeps the selected name when
        it still passes the filter, else selects the loaded preset when it does. */
    void refreshRows (bool useLoadedPreset);

    /** Row font height, px (set by the library panel before it lays the list out). */
    float rowFontHeight = 17.25f;
    /** Gap between the right column and the panel edge that the scroll bar reaches into, px. */
    int scrollbarGap = 0;

    /** The active filter: 0 All, 1 Factory, 2 User, 3 Favorite. */
    int getFilter() const noexcept { return filter; }
    /** The names shown, in the library's order. */
    const juce::StringArray& getFilteredNames() const noexcept { return filteredNames; }
    /** Rows per column: (names + 1) / 2. */
    int getRowsPerColumn() const noexcept { return (filteredNames.size() + 1) / 2; }

    juce::TextButton& getFilterButton (int index) { return filterButtons[(size_t) index]; }
    juce::ListBox& getLeftList() noexcept { return leftList; }
    juce::ListBox& getRightList() noexcept { return rightList; }

    /** Left and right arrows move the selection between the columns. */
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void presetListChanged() override { refreshRows (false); }
    void loadedPresetChanged (const juce::String&) override { refreshRows (true); }
    void presetFavoriteChanged() override { refreshRows (false); }

    /** The thin rounded thumb of the right column's scroll bar. */
    class ScrollbarLook : public juce::LookAndFeel_V4
    {
    public:
        /** Horizontal offset of the thumb from the bar's centre, px. */
        float thumbOffsetX = 0.0f;

        void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                            int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
        int getMinimumScrollbarThumbSize (juce::ScrollBar&) override { return 20; }
    };

    /** The model of one column. */
    class ColumnModel : public juce::ListBoxModel
    {
    public:
        ColumnModel (QLPresetsList& owner, int column);

        int getNumRows() override;
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { loadRow (row); }
        void selectedRowsChanged (int lastRowSelected) override;
        void returnKeyPressed (int lastRowSelected) override { loadRow (lastRowSelected); }
        void listWasScrolled() override;

        /** Loads the preset of a row of this column, when it has one. */
        void loadRow (int row);

    private:
        QLPresetsList& owner;
        const int column;
    };

private:
    friend class ColumnModel;

    juce::String nameAt (int column, int row) const;
    juce::ListBox& listOf (int column) noexcept { return column == 0 ? leftList : rightList; }
    bool isFactoryName (const juce::String& name) const;
    void readFactoryNames();

    QLLibraryManager& libraryManager;
    int filter = 0;
    juce::StringArray filteredNames;
    QLTextButtonLAF filterLook;
    ScrollbarLook scrollbarLook;
    std::array<juce::TextButton, 4> filterButtons;
    ColumnModel leftModel { *this, 0 }, rightModel { *this, 1 };
    juce::ListBox leftList { "Presets Left", &leftModel }, rightList { "Presets Right", &rightModel };
    bool syncingScroll = false;

    // Read once per refresh: the factory names (letter case ignored, trimmed) and the favourite marks.
    std::unordered_set<juce::String> factoryNames;
    QLPresetFavoriteCache favorites;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLPresetsList)
};
