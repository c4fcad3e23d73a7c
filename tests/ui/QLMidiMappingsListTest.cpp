/*
 * Checks the MIDI mappings list and a single row of it, mostly against a real processor. The
 * fixture resets the mappings manager, builds the list and paints it once; tests then click and
 * select in a row and read the manager, or change the manager and read the row. List rows and
 * mapping indices are separate numbers, with rowOf and indexOf leading from a control id to each.
 * Items exist just for rows near the visible part, so they are fetched through item, which scrolls
 * first.
 */
#include "ui/panels/QLMidiMappingsList.h"
#include "core/QLManager.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLProcessor.h"
#include "core/QLUndoHistory.h"
#include "ui/foundation/QLFonts.h"
#include "ui/panels/MidiMappingsListItem.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"
#include "widgets/QLWidgetTestSupport.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
    constexpr int unassigned = QLMidiMapping::unassigned;

    // The list works on a manager that belongs to the processor, so the processor has to be built
    // first and destroyed last.
    class MidiMappingsListTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<QLProcessor>();
            mappings = &processor->getManager().getMidiMappingsManager();
            // Leaves the controls unassigned and in CC mode, which the tests below take as their
            // start. The undo count is taken afterwards, so the reset cannot pass for a step made
            // by a test.
            mappings->resetMappingsList();
            undoEntries = processor->getManager().getUndoHistory().getNumEntries();

            list = std::make_unique<QLMidiMappingsList> (*mappings);
            // The outline and scroll bar checks derive from this size. At 29 pixels a row, fewer
            // than 19 of the 72 rows fit, so lower ones must be scrolled to.
            list->setSize (457, 543);
            list->getListBox().setRowHeight (29);
            uitest::render (*list); // the list box builds its rows when first painted
        }

        // Runs after each test of the fixture, so each also checks that its edits left the undo
        // history as it was.
        void TearDown() override
        {
            auto& undo = processor->getManager().getUndoHistory();
            EXPECT_EQ (undo.getNumEntries(), undoEntries) << "list edits are no undo steps";
            EXPECT_FALSE (undo.isTransactionOpen());

            // The list goes first because it was built on the processor's mappings manager.
            list.reset();
            processor.reset();
            qltest::MessageThreadTest::TearDown();
        }

        // Linear search in the list's own order, -1 when the control has no row. The result is a
        // list position; calls on the manager need indexOf instead.
        int rowOf (const juce::String& controlId) const
        {
            const auto& indices = list->getControlIndices();
            for (size_t row = 0; row < indices.size(); ++row)
                if (QLMidiMappingsManager::getControlId (indices[row]) == controlId)
                    return (int) row;
            return -1;
        }

        // The id must belong to a row: a -1 from rowOf would become a huge size_t here.
        int indexOf (const juce::String& controlId) const
        {
            return list->getControlIndices()[(size_t) rowOf (controlId)];
        }

        /** The row's item, scrolled into view first. */
        MidiMappingsListItem& item (int row)
        {
            // JUCE's list box holds components just for rows on or near the screen, so without
            // this a lower row would give null. Scrolling can also hand an earlier item to another
            // row, so a reference is good only while its row stays in view.
            list->getListBox().scrollToEnsureRowIsOnscreen (row);
            auto* found = dynamic_cast<MidiMappingsListItem*> (list->getListBox().getComponentForRowNumber (row));
            // ASSERT needs a void function, which this is not; the exception stops the test before
            // a null item is used.
            if (found == nullptr)
                throw std::runtime_error ("no item for row " + std::to_string (row)); // fails the test
            return *found;
        }

        MidiMappingsListItem& item (const juce::String& controlId) { return item (rowOf (controlId)); }

        // Synchronous notification runs the change handler before the call returns, so the manager
        // can be read on the next line without pumping messages.
        static void select (juce::ComboBox& box, int itemId) { box.setSelectedId (itemId, juce::sendNotificationSync); }

        std::unique_ptr<QLProcessor> processor;
        QLMidiMappingsManager* mappings = nullptr;
        std::unique_ptr<QLMidiMappingsList> list;
        int undoEntries = 0;
    };
} // namespace

TEST_F (MidiMappingsListTest, RowsAreTheMappableControlsInTableOrder)
{
    juce::StringArray expected { "Bypass",
                                 "Transport_Sync",
                                 "Transport_Play",
                                 "Transport_Bpm",
                                 "Decrement_Preset",
                                 "Increment_Preset",
                                 "Reset_Sequencer",
                                 "Save",
                                 "Undo",
                                 "Redo",
                                 "Stereo_Sequencers",
                                 "Lock_Steps_Active",
                                 "Reset_Lock_Steps",
                                 "Complexity",
                                 "Infinity_Steps",
                                 "Global_Random",
                                 "Random_Mode",
                                 "Remix_Mode",
                                 "Instant",
                                 "Infinity_Active",
                                 "Flow_Mode",
                                 "Sequence_Length",
                                 "Sequence_Quantization",
                                 "Motion",
                                 "Dry_Wet",
                                 "Move_Sequence_To_Right",
                                 "Move_Sequence_To_Left",
                                 "StepSliderPosition_Filter_Frequency",
                                 "Min_Frequency_Filter",
                                 "Max_Frequency_Filter",
                                 "Filter_Type",
                                 "Resonance",
                                 "Drive1_State",
                                 "Drive1_Value",
                                 "Drive1_Wet",
                                 "Drive1_PrePost",
                                 "Drive1_Stereo",
                                 "Drive1_Link",
                                 "Clear_All_Quick_Presets" };
    // 39 names stand before the 16 quick presets and 17 after them, which makes the 72 rows
    // checked below.
    for (int i = 1; i <= 16; ++i)
        expected.add ("Quick_Preset_" + juce::String (i));
    expected.addArray ({ "Shuffle", "Smoother", "Dis_Enabled", "Dis_Grow_Enabled", "Dis_Grow_Steps", "Sequence_Start",
                         "Sequence_End", "Effect1_Comb_Center", "Effect1_Comb_Feedback", "Effect1_Ring_Frequency",
                         "Effect1_Ring_Shape", "Effect1_Density_High_Pass", "Effect1_Drive_Tone", "Effect1_Crush_Depth",
                         "Freeze", "Filter Position", "Filter Depth" });

    juce::StringArray shown;
    for (auto index : list->getControlIndices())
        shown.add (QLMidiMappingsManager::getControlId (index));

    EXPECT_EQ (list->getNumRows(), 72);
    EXPECT_EQ (shown, expected);
    EXPECT_EQ (list->getListBox().getName(), "Midi Mappings List");
    // 0.03 x 543 is 16.29 and rounds down; 0.03 x 457 is 13.71 and rounds up. The outline follows
    // the height, the scroll bar the width.
    EXPECT_EQ (list->getListBox().getOutlineThickness(), 16) << "rnd(0.03 x 543)";
    EXPECT_EQ (list->getListBox().getViewport()->getScrollBarThickness(), 14) << "rnd(0.03 x 457)";
    EXPECT_EQ (list->refreshComponentForRow (72, false, nullptr), nullptr);
    // By JUCE's contract the model takes over the component passed in and must delete it when it
    // returns something else, so a bare new is handed over here.
    EXPECT_EQ (list->refreshComponentForRow (-1, false, new MidiMappingsListItem()), nullptr);
}

TEST_F (MidiMappingsListTest, RowsShowTheDisplayNames)
{
    // Underscores become spaces, but the two Ring ids show as Lo-Fi Rate and Lo-Fi Tone. An id
    // that already has a space stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        { "Bypass", "Bypass" },
        { "Quick_Preset_16", "Quick Preset 16" },
        { "StepSliderPosition_Filter_Frequency", "StepSliderPosition Filter Frequency" },
        { "Effect1_Ring_Frequency", "Effect1 Lo-Fi Rate" },
        { "Effect1_Ring_Shape", "Effect1 Lo-Fi Tone" },
        { "Filter Depth", "Filter Depth" },
    };

    for (const auto& [id, name] : cases)
    {
        auto& row = item (id);
        EXPECT_EQ (row.mappingNameLabel->getText(), juce::String (name)) << id;
        EXPECT_TRUE (row.mappingNameLabel->isVisible());
        EXPECT_EQ (row.mappingNameLabel->getComponentID(), "mappingName");
    }
}

TEST_F (MidiMappingsListTest, BoxSelectionsWriteTheMappingsManager)
{
    struct Case
    {
        const char* control;
        bool keyBox;
        int itemId;
        int expected;
    };

    // An item's id is the MIDI number plus one, because JUCE keeps id 0 for no selection: id 43 is
    // CC 42, and ids 1 and 128 are the ends 0 and 127. The unassigned entry has an id of its own.
    const Case cases[] = {
        { "Motion", false, 1, 0 },
        { "Motion", false, 128, 127 },
        { "Motion", false, 43, 42 },
        { "Motion", false, MidiMappingsListItem::unassignedItemId, unassigned },
        { "Freeze", true, 61, 60 },
        { "Freeze", true, 1, 0 },
        { "Freeze", true, MidiMappingsListItem::unassignedItemId, unassigned },
    };

    for (const auto& c : cases)
    {
        auto& row = item (c.control);
        // The first Freeze case clicks over to KEY to show the key box. The next two find the
        // button off and must not click, or they would return to CC.
        if (c.keyBox && row.mappingTypeButton->getToggleState())
            widgettest::click (*row.mappingTypeButton, widgettest::leftButton);

        auto& box = c.keyBox ? *row.mappingKeyBox : *row.mappingCCBox;
        ASSERT_TRUE (box.isVisible()) << c.control;
        select (box, c.itemId);

        const auto mapping = mappings->getMapping (indexOf (c.control));
        EXPECT_EQ (c.keyBox ? mapping.note : mapping.cc, c.expected) << c.control << " item " << c.itemId;
        // Picking an entry, even the unassigned one, must not change the mode.
        EXPECT_EQ (mapping.ccMode, ! c.keyBox);
    }
}

TEST_F (MidiMappingsListTest, UnassignedControlShowsAnEmptyBox)
{
    auto& row = item ("Dry_Wet");
    EXPECT_TRUE (row.mappingCCBox->isVisible());
    EXPECT_FALSE (row.mappingKeyBox->isVisible());
    EXPECT_EQ (row.mappingCCBox->getText(), juce::String());
    // JUCE reports id 0 when nothing is selected, which is not the same as having the "-" entry
    // selected.
    EXPECT_EQ (row.mappingCCBox->getSelectedId(), 0);

    // The change comes from the manager's side, and the row must follow within the call, as no
    // messages are pumped before the next check.
    mappings->setControllerCC (indexOf ("Dry_Wet"), 7);
    EXPECT_EQ (row.mappingCCBox->getText(), "CC7");
    select (*row.mappingCCBox, MidiMappingsListItem::unassignedItemId);
    EXPECT_EQ (mappings->getMapping (indexOf ("Dry_Wet")).cc, unassigned);
    EXPECT_EQ (row.mappingCCBox->getText(), juce::String()) << "refreshed to no text, not \"-\"";
}

TEST_F (MidiMappingsListTest, SwitchingBetweenCCAndKeyKeepsBothNumbers)
{
    const auto index = indexOf ("Shuffle");
    mappings->setControllerCC (index, 21);
    // Storing a note leaves the control in CC mode, so it now holds CC 21 and note 60 side by
    // side.
    mappings->setControllerNote (index, 60);
    auto& row = item ("Shuffle");
    ASSERT_TRUE (row.mappingTypeButton->getToggleState());
    EXPECT_EQ (row.mappingCCBox->getText(), "CC21");

    widgettest::click (*row.mappingTypeButton, widgettest::leftButton);
    auto mapping = mappings->getMapping (index);
    EXPECT_FALSE (mapping.ccMode);
    EXPECT_EQ (mapping.cc, 21);
    EXPECT_EQ (mapping.note, 60);
    EXPECT_FALSE (row.mappingCCBox->isVisible());
    EXPECT_TRUE (row.mappingKeyBox->isVisible());
    // 60 / 12 is 5, and counting middle C as octave 3 takes off 2, hence C3.
    EXPECT_EQ (row.mappingKeyBox->getText(), "C3") << "note 60 lies in octave 3";

    widgettest::click (*row.mappingTypeButton, widgettest::leftButton);
    mapping = mappings->getMapping (index);
    EXPECT_TRUE (mapping.ccMode);
    EXPECT_EQ (mapping.cc, 21);
    EXPECT_EQ (mapping.note, 60);
    EXPECT_TRUE (row.mappingCCBox->isVisible());
    EXPECT_FALSE (row.mappingKeyBox->isVisible());
}

TEST_F (MidiMappingsListTest, LearnAndResetShowInTheVisibleRowsAtOnce)
{
    // Both rows sit at the top of the list, so fetching the second does not scroll the first item
    // away.
    auto& bypass = item ("Bypass");
    auto& sync = item ("Transport_Sync");

    // Learning names the target first; the next number added goes to that control. The flag is
    // true for a CC and false for a note.
    mappings->startMidiLearn (indexOf ("Bypass"));
    mappings->addMappingToList (42, true);
    EXPECT_EQ (bypass.mappingCCBox->getText(), "CC42");

    mappings->startMidiLearn (indexOf ("Transport_Sync"));
    mappings->addMappingToList (36, false);
    // A learned note also switches the row to KEY, unlike one stored through setControllerNote.
    EXPECT_FALSE (sync.mappingTypeButton->getToggleState());
    EXPECT_TRUE (sync.mappingKeyBox->isVisible());
    EXPECT_EQ (sync.mappingKeyBox->getText(), juce::MidiMessage::getMidiNoteName (36, true, true, 3));

    mappings->resetMappingsList();
    EXPECT_EQ (bypass.mappingCCBox->getText(), juce::String());
    EXPECT_EQ (sync.mappingKeyBox->getText(), juce::String());
}

TEST_F (MidiMappingsListTest, AReusedRowActsOnTheControlItShowsNow)
{
    auto& listBox = list->getListBox();
    auto* first = &item (0);

    listBox.scrollToEnsureRowIsOnscreen (list->getNumRows() - 1);
    ASSERT_EQ (listBox.getComponentForRowNumber (0), nullptr) << "row 0 scrolled away";

    int reusedRow = -1;
    // Compares addresses without touching the item. If the list had dropped it, no row would match
    // and the assertion would stop the test before first is used.
    for (int row = 0; row < list->getNumRows(); ++row)
        if (listBox.getComponentForRowNumber (row) == first)
            reusedRow = row;
    ASSERT_GT (reusedRow, 0) << "the framework hands the item to another row";

    const auto index = list->getControlIndices()[(size_t) reusedRow];
    EXPECT_EQ (first->mappingNameLabel->getText(),
               QLMidiMappingsManager::getControlDisplayName (QLMidiMappingsManager::getControlId (index)));

    // Id 100 is CC 99. An item that still remembered its first control would write it to row 0's
    // mapping instead.
    select (*first->mappingCCBox, 100);
    EXPECT_EQ (mappings->getMapping (index).cc, 99);
    EXPECT_EQ (mappings->getMapping (0).cc, unassigned) << "the row's first control is left alone";

    widgettest::click (*first->mappingTypeButton, widgettest::leftButton);
    EXPECT_FALSE (mappings->getMapping (index).ccMode);
    EXPECT_TRUE (mappings->getMapping (0).ccMode);
}

TEST (MidiMappingsListItem, RowLayoutAndControls)
{
    MidiMappingsListItem item;
    item.setBounds (0, 0, 400, 30);

    // inset 3, row height 24; right margin rnd(21.28) = 21; the box fits "CC127" beside a square.
    const auto sample = (int) std::ceil (getExtraBoldFont (6.0f * 1.15f, 0.1f).getStringWidthFloat ("CC127"));
    // With the floor of 64, boxX would be 315, typeX 315 - 16 - 101 = 198, and the name label 189
    // wide, filling what is left.
    const auto boxW = std::max (64, 24 + sample + 8);
    const auto boxX = 379 - boxW;
    EXPECT_EQ (item.mappingCCBox->getBounds(), juce::Rectangle<int> (boxX, 3, boxW, 24));
    // The boxes share one place, since just one of them is visible at a time.
    EXPECT_EQ (item.mappingKeyBox->getBounds(), item.mappingCCBox->getBounds());
    const auto typeX = boxX - 16 - 101;
    EXPECT_EQ (item.mappingTypeButton->getBounds(), juce::Rectangle<int> (typeX, 3, 101, 24));
    EXPECT_EQ (item.mappingNameLabel->getBounds(), juce::Rectangle<int> (9, 3, typeX - 9, 24));
    EXPECT_FLOAT_EQ (item.mappingNameLabel->getFont().getHeight(), getExtraBoldFont (11.0f * 1.1f, 0.1f).getHeight());

    // One unassigned entry plus 128 numbers, so index 128 holds 127. As a key, 127 / 12 - 2 is
    // octave 8 with remainder 7, G8; note 0 at index 1 gives C-2.
    EXPECT_EQ (item.mappingCCBox->getNumItems(), 129);
    EXPECT_EQ (item.mappingCCBox->getItemText (0), "-");
    EXPECT_EQ (item.mappingCCBox->getItemText (128), "CC127");
    EXPECT_EQ (item.mappingKeyBox->getItemText (1), "C-2");
    EXPECT_EQ (item.mappingKeyBox->getItemText (128), "G8");
    EXPECT_EQ (item.mappingCCBox->findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff3e3e4a));
    EXPECT_EQ (&item.mappingCCBox->getLookAndFeel(), &item.ccBoxLook);
    EXPECT_FLOAT_EQ (item.ccBoxLook.fontScale, 1.15f);
    EXPECT_FLOAT_EQ (item.keyBoxLook.fontScale, 1.1f);
    EXPECT_EQ (item.mappingTypeButton->getTitle(), "MIDI mapping type: CC or KEY");
    EXPECT_EQ (item.mappingTypeButton->getTooltip(), "CC: MIDI control changes. KEY: MIDI notes.");
    EXPECT_EQ (item.mappingTypeButton->getComponentID(), "mappingType");

    item.setName ("Dry Wet");
    EXPECT_EQ (item.mappingNameLabel->getText(), "Dry Wet");
    EXPECT_EQ (item.getName(), juce::String()) << "the component keeps its own name";
}
