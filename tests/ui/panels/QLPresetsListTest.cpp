#include "ui/panels/QLPresetsList.h"
#include "ui/panels/QLPresetItem.h"

#include "../../presets/QLPresetsTestSupport.h"
#include "../QLEditorTestSupport.h"
#include "../QLUiTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    /** A library of the three standard factory presets plus user presets, and a list over it. */
    class PresetsListTest : public presettest::LibraryTest
    {
    protected:
        QLPresetsList& makeList (const juce::StringArray& userNames, const juce::StringArray& favourites = {})
        {
            for (const auto& n : userNames)
                presettest::writeUserPreset (userFile (n), n, favourites.contains (n));

            auto& lib = makeLibrary (group.get());
            lib.updatePresetList();
            list = std::make_unique<QLPresetsList> (lib);
            list->scrollbarGap = 16;
            list->setBounds (0, 0, 939, 603);
            return *list;
        }

        void TearDown() override
        {
            list.reset();
            presettest::LibraryTest::TearDown();
        }

        static int selectedRow (juce::ListBox& box)
        {
            return box.getSelectedRows().isEmpty() ? -1 : box.getSelectedRows()[0];
        }

        /** The item shown for a row of a column, or null. */
        QLPresetItem* item (int column, int row)
        {
            auto& box = column == 0 ? list->getLeftList() : list->getRightList();
            return dynamic_cast<QLPresetItem*> (box.getComponentForRowNumber (row));
        }

        std::unique_ptr<QLPresetsList> list;
    };
} // namespace

TEST_F (PresetsListTest, SevenPresetsFillFourRowsPerColumnAndTheEmptyRowTakesNoSelection)
{
    auto& l = makeList ({ "A user", "B user", "C user", "D user" });
    ASSERT_EQ (l.getFilteredNames().size(), 7);
    EXPECT_EQ (l.getLeftList().getModel()->getNumRows(), 4);
    EXPECT_EQ (l.getRightList().getModel()->getNumRows(), 4);

    // Names run down the left column and continue at the top of the right one.
    ASSERT_NE (item (0, 0), nullptr);
    EXPECT_EQ (item (0, 0)->nameLabel->getText(), l.getFilteredNames()[0]);
    ASSERT_NE (item (1, 0), nullptr);
    EXPECT_EQ (item (1, 0)->nameLabel->getText(), l.getFilteredNames()[4]);
    EXPECT_EQ (item (1, 3), nullptr);

    // One selection across both columns; the empty row clears its column's.
    l.getLeftList().selectRow (1);
    l.getRightList().selectRow (0);
    EXPECT_EQ (selectedRow (l.getLeftList()), -1);
    EXPECT_EQ (selectedRow (l.getRightList()), 0);
    l.getRightList().selectRow (3);
    EXPECT_EQ (selectedRow (l.getRightList()), -1);

    // Right arrow from a row whose neighbour is empty keeps the selection; left always has a name.
    l.getLeftList().selectRow (3);
    EXPECT_TRUE (l.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (selectedRow (l.getLeftList()), 3);
    EXPECT_EQ (selectedRow (l.getRightList()), -1);
    l.getLeftList().selectRow (2);
    EXPECT_TRUE (l.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (selectedRow (l.getRightList()), 2);
    EXPECT_EQ (selectedRow (l.getLeftList()), -1);
    EXPECT_TRUE (l.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (selectedRow (l.getLeftList()), 2);
    EXPECT_FALSE (l.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
}

TEST_F (PresetsListTest, FiltersKeepTheSelectionThenTheLoadedPresetThenNothing)
{
    auto& l = makeList ({ "Mine", "Yours" }, { "Yours" });
    const auto factoryName = l.getFilteredNames()[0];
    ASSERT_TRUE (library->isFactoryPreset (factoryName));
    presettest::setLoadedName (*library, "Mine");
    l.refreshRows (true);

    struct Case
    {
        int filter;
        juce::StringArray names;
    };
    const Case cases[] = { { 2, { "Mine", "Yours" } }, { 3, { "Yours" } }, { 1, {} } };

    for (const auto& c : cases)
    {
        widgettest::click (l.getFilterButton (c.filter), widgettest::leftButton);
        qltest::pumpMessages (5);
        EXPECT_EQ (l.getFilter(), c.filter);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (l.getFilterButton (i).getToggleState(), i == c.filter);

        if (c.filter == 1)
        {
            EXPECT_EQ (l.getFilteredNames().size(), 3);
            EXPECT_EQ (selectedRow (l.getLeftList()), -1); // neither the last selection nor the loaded one
            EXPECT_EQ (selectedRow (l.getRightList()), -1);
            continue;
        }

        EXPECT_EQ (l.getFilteredNames(), c.names);
    }

    // User: "Mine" (loaded) selected; select "Yours", switch to Favorite: "Yours" stays selected.
    widgettest::click (l.getFilterButton (2), widgettest::leftButton);
    EXPECT_EQ (selectedRow (l.getLeftList()), 0);
    l.getRightList().selectRow (0);
    widgettest::click (l.getFilterButton (3), widgettest::leftButton);
    EXPECT_EQ (selectedRow (l.getLeftList()), 0);
    EXPECT_EQ (l.getFilteredNames()[0], "Yours");

    // A selection that does not pass falls back to the loaded preset.
    presettest::setLoadedName (*library, "Mine");
    widgettest::click (l.getFilterButton (0), widgettest::leftButton);
    l.getLeftList().selectRow (0);
    ASSERT_TRUE (library->isFactoryPreset (l.getFilteredNames()[0]));
    widgettest::click (l.getFilterButton (2), widgettest::leftButton);
    EXPECT_EQ (selectedRow (l.getLeftList()), 0);
    EXPECT_EQ (l.getFilteredNames()[0], "Mine");
    widgettest::click (l.getFilterButton (3), widgettest::leftButton);

    // Empty Favorite list: no rows, nothing selected.
    presettest::writeUserPreset (userFile ("Yours"), "Yours", false);
    l.refreshRows (false);
    EXPECT_EQ (l.getFilteredNames().size(), 0);
    EXPECT_EQ (l.getLeftList().getModel()->getNumRows(), 0);
    EXPECT_EQ (selectedRow (l.getLeftList()), -1);
}

TEST_F (PresetsListTest, TheFavoriteFilterSeesMarksAnotherInstanceWroteInAnOldOrAFreshFolder)
{
    // More presets than rows on screen, so the All filter leaves the last ones unread.
    juce::StringArray names;
    for (int i = 0; i < 40; ++i)
        names.add ("P" + juce::String (i).paddedLeft ('0', 2));

    auto& l = makeList (names, { "P00" });
    const auto showFilter = [&] (int filter)
    {
        widgettest::click (l.getFilterButton (filter), widgettest::leftButton);
        return l.getFilteredNames();
    };
    // A folder last changed long ago, as the cache trusts it.
    const auto ageFolder = [&] (int minutes)
    {
        ASSERT_TRUE (
            folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutes)));
    };

    ageFolder (60);
    EXPECT_EQ (showFilter (3), juce::StringArray ({ "P00" }));
    EXPECT_EQ (showFilter (3), juce::StringArray ({ "P00" }));

    // Marked elsewhere while the list showed All and never read "P39"; the folder's stamp is old again.
    presettest::writeUserPreset (userFile ("P39"), "P39", true);
    ageFolder (30);
    EXPECT_EQ (showFilter (0).size(), names.size() + 3);
    ASSERT_EQ (item (1, l.getFilteredNames().indexOf ("P39") - l.getRowsPerColumn()), nullptr);
    EXPECT_EQ (showFilter (3), juce::StringArray ({ "P00", "P39" }));

    // Unmarked elsewhere a moment ago: the fresh folder stamp is not trusted.
    presettest::writeUserPreset (userFile ("P00"), "P00", false);
    EXPECT_EQ (showFilter (3), juce::StringArray ({ "P39" }));
    EXPECT_EQ (showFilter (3), juce::StringArray ({ "P39" }));
}

TEST_F (PresetsListTest, LayoutFollowsWidthAndTheColumnsScrollTogether)
{
    juce::StringArray names;
    for (int i = 0; i < 40; ++i)
        names.add ("User " + juce::String (i).paddedLeft ('0', 2));

    auto& l = makeList (names);
    l.resized();

    EXPECT_EQ (l.getFilterButton (0).getBounds(), juce::Rectangle<int> (0, 0, 140, 44));
    EXPECT_EQ (l.getFilterButton (3).getBounds(), juce::Rectangle<int> (0, 150, 140, 44));
    EXPECT_EQ (l.getLeftList().getBounds(), juce::Rectangle<int> (148, 0, 351, 603));
    EXPECT_EQ (l.getRightList().getBounds(), juce::Rectangle<int> (546, 0, 393, 603));
    EXPECT_EQ (l.getRightList().getViewport()->getScrollBarThickness(), 42);
    EXPECT_EQ (l.getLeftList().getRowHeight(), 44);

    // Narrow columns switch to two-line rows with the buttons under the name.
    l.setBounds (0, 0, 600, 603);
    EXPECT_EQ (l.getLeftList().getRowHeight(), 82);
    auto* row = item (0, 0);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->nameLabel->getHeight(), 82 - 52);
    EXPECT_GE (row->favoriteButton->getY(), 82 - 44);

    l.getRightList().getViewport()->setViewPosition (0, 300);
    EXPECT_EQ (l.getLeftList().getViewport()->getViewPositionY(), l.getRightList().getViewport()->getViewPositionY());
    l.getLeftList().getViewport()->setViewPosition (0, 120);
    EXPECT_EQ (l.getRightList().getViewport()->getViewPositionY(), 120);

    // Down to nothing: no negative sizes.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 5), juce::Point<int> (60, 40) })
    {
        l.setBounds (0, 0, size.x, size.y);
        for (auto* c : l.getChildren())
        {
            EXPECT_GE (c->getWidth(), 0);
            EXPECT_GE (c->getHeight(), 0);
        }
    }
}

TEST_F (PresetsListTest, RowButtonsActLaterThroughTheLibraryAndReturnLoads)
{
    auto& l = makeList ({ "Keep", "Gone", "Old" });
    const auto indexOf = [&] (const juce::String& n) { return l.getFilteredNames().indexOf (n); };
    const auto half = l.getRowsPerColumn();
    const auto itemFor = [&] (const juce::String& n)
    {
        const auto i = indexOf (n);
        return i < half ? item (0, i) : item (1, i - half);
    };

    // Factory rows have no rename or delete button.
    auto* factoryRow = itemFor (l.getFilteredNames()[0]);
    ASSERT_NE (factoryRow, nullptr);
    EXPECT_TRUE (factoryRow->factory);
    EXPECT_FALSE (factoryRow->deleteButton->isVisible());
    EXPECT_TRUE (itemFor ("Keep")->deleteButton->isVisible());

    // Delete: nothing inside the click, the preset gone once the call runs.
    widgettest::click (*itemFor ("Gone")->deleteButton, widgettest::leftButton);
    qltest::pumpMessages (5);
    EXPECT_FALSE (userFile ("Gone").existsAsFile());
    EXPECT_EQ (indexOf ("Gone"), -1);

    // Favourite: the mark in the file and on the rebuilt row.
    widgettest::click (*itemFor ("Keep")->favoriteButton, widgettest::leftButton);
    qltest::pumpMessages (5);
    EXPECT_TRUE (library->isPresetFavorite ("Keep"));
    EXPECT_TRUE (itemFor ("Keep")->favoriteButton->getToggleState());

    // Rename through the label's editor; a refused name shows the stored one again.
    struct RenameCase
    {
        juce::String typed, expectedName;
        bool renamed;
    };
    const RenameCase renames[] = { { "  New name ", "New name", true },
                                   { "", "New name", false },
                                   { "CON", "New name", false },
                                   { "com1", "New name", false } };
    juce::String current = "Old";

    for (const auto& c : renames)
    {
        auto* row = itemFor (current);
        ASSERT_NE (row, nullptr) << current;
        widgettest::click (*row->renameButton, widgettest::leftButton);
        ASSERT_TRUE (row->renameButton->getToggleState());
        auto* editor = row->nameLabel->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.typed, false);
        // Return commits (a click elsewhere while the label's editor is modal does the same).
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        qltest::pumpMessages (5);
        presettest::clearPopups (popups());

        EXPECT_EQ (indexOf (c.expectedName) >= 0, true) << c.typed;
        auto* after = itemFor (c.expectedName);
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (after->nameLabel->getText(), c.expectedName);
        EXPECT_FALSE (after->renameButton->getToggleState());
        current = c.expectedName;
    }
    EXPECT_FALSE (userFile ("Old").existsAsFile());
    EXPECT_TRUE (userFile ("New name").existsAsFile());
    EXPECT_FALSE (userFile ("CON").existsAsFile());

    // Return on a selected row loads it and marks it as loaded.
    const auto row = indexOf ("Keep");
    auto& box = row < half ? l.getLeftList() : l.getRightList();
    box.selectRow (row < half ? row : row - half);
    box.getModel()->returnKeyPressed (row < half ? row : row - half);
    EXPECT_EQ (library->getLoadedPreset(), "Keep");

    // After the load the loaded preset's row is the selected one, whatever was selected before.
    l.getLeftList().selectRow (0);
    qltest::pumpMessages (5);
    l.loadedPresetChanged ("Keep");
    const auto after = indexOf ("Keep");
    auto& afterBox = after < l.getRowsPerColumn() ? l.getLeftList() : l.getRightList();
    EXPECT_EQ (selectedRow (afterBox), after < l.getRowsPerColumn() ? after : after - l.getRowsPerColumn());
}

TEST_F (PresetsListTest, APostedRowActionAfterTheListIsGoneDoesNothing)
{
    auto& l = makeList ({ "Doomed" });
    const auto i = l.getFilteredNames().indexOf ("Doomed");
    auto* row = i < l.getRowsPerColumn() ? item (0, i) : item (1, i - l.getRowsPerColumn());
    ASSERT_NE (row, nullptr);
    widgettest::click (*row->deleteButton, widgettest::leftButton);
    widgettest::click (*row->favoriteButton, widgettest::leftButton);
    list.reset(); // the click's call is still queued
    qltest::pumpMessages (5);
    EXPECT_TRUE (userFile ("Doomed").existsAsFile());
    EXPECT_FALSE (library->isPresetFavorite ("Doomed"));
}
