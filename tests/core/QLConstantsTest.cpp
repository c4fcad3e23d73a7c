/*
 * Pins the control identifier table, the effect control arrays, the stored tags and lists and the
 * colour palette to literal values, so that an accidental edit to a constant fails here. The first
 * test walks the identifier table in order and collects its mapping rows and parameter indices in
 * two sets. The effect control arrays then add theirs to the same sets, which exposes clashes
 * between the two sources. The later tests compare the named constants, effect arrays, lists and
 * colours one by one. No expected value is computed from the constants under test, so a deliberate
 * change has to be made in both places.
 */
#include "core/QLConstants.h"
#include "core/QLColours.h"

#include <gtest/gtest.h>

#include <set>

// Expected texts as the stored formats, hosts and mapping tables know them, written out by hand.

TEST (ConstantsTest, ControlIdentifiersTable)
{
    // One expected table entry. Mapping row and parameter index are separate numberings in which
    // -1 stands for none: Dry_Wet has row 24 but parameter 0, while Undo has row 8 and no
    // parameter. Neither follows the position in the table, as Sequence_End with row 67 stands
    // before Sequence_Start with row 66.
    struct Row
    {
        const char* identifier;
        // Rows 68 to 81 do not occur in this table because the effect controls hold them. That
        // leaves 71 of the 90 entries with a row and 19 with -1.
        int mapping;
        // In this table a control with a parameter also has a mapping row, but not the reverse.
        // The order can differ within a group: Drive1_State, Drive1_Value and Drive1_Wet have rows
        // 32, 33 and 34 but parameters 20, 18 and 19.
        int parameter;
        // Among the sixteen quick presets only Quick_Preset_1 has this set.
        bool tooltip;
    };

    // clang-format off
    const Row expected[] = {
        { "Info", -1, -1, true },
        { "Settings", -1, -1, true },
        { "Bypass", 0, 14, true },
        { "Freeze", 82, 56, true },
        { "Filter Position", 83, 57, true },
        { "Filter Depth", 84, 58, true },
        { "Temporal_Bypass", -1, -1, true },
        { "Generate_Random_Word", -1, -1, true },
        { "Transport_Sync", 1, -1, true },
        { "Transport_Play", 2, -1, true },
        { "Transport_Bpm", 3, -1, true },
        { "Decrement_Preset", 4, -1, true },
        { "Increment_Preset", 5, -1, true },
        { "Save", 7, -1, true },
        { "Open_Library_Panel", -1, -1, true },
        { "Undo", 8, -1, true },
        { "Redo", 9, -1, true },
        { "Stereo_Sequencers", 10, 12, true },
        { "Lock_Steps_Active", 11, 13, true },
        { "Reset_Lock_Steps", 12, -1, true },
        { "Complexity", 13, 3, true },
        { "Infinity_Steps", 14, 7, true },
        { "Global_Random", 15, -1, true },
        { "Random_Mode", 16, 32, true },
        { "Remix_Mode", 17, -1, true },
        { "Instant", 18, -1, false },
        { "Infinity_Active", 19, 8, true },
        { "Flow_Mode", 20, 31, true },
        { "Sequence_Length", 21, 4, true },
        { "Sequence_Quantization", 22, 5, true },
        { "Motion", 23, 6, true },
        { "Gate", -1, -1, true },
        { "Dry_Wet", 24, 0, true },
        { "Move_Sequence_To_Right", 25, -1, true },
        { "Move_Sequence_To_Left", 26, -1, true },
        { "Sequence_End", 67, -1, false },
        { "Sequence_Start", 66, -1, false },
        { "Sequence_Range_Bar", -1, -1, true },
        { "Clear_Quick_Preset", -1, -1, true },
        { "Clear_All_Quick_Presets", 44, -1, true },
        { "Delete_Preset", -1, -1, true },
        { "Rename_Preset", -1, -1, true },
        { "Favorite_Preset", -1, -1, true },
        { "Save_Preset", -1, -1, true },
        { "Import_Presets", -1, -1, false },
        { "Export_Presets", -1, -1, false },
        { "StepSliderPosition_Filter_Frequency", 27, -1, true },
        { "Min_Frequency_Filter", 28, 15, true },
        { "Max_Frequency_Filter", 29, 16, true },
        { "Resonance", 31, 17, true },
        { "Filter_Type", 30, 30, true },
        { "Quick_Preset_1", 45, -1, true },
        { "Quick_Preset_2", 46, -1, false },
        { "Quick_Preset_3", 47, -1, false },
        { "Quick_Preset_4", 48, -1, false },
        { "Quick_Preset_5", 49, -1, false },
        { "Quick_Preset_6", 50, -1, false },
        { "Quick_Preset_7", 51, -1, false },
        { "Quick_Preset_8", 52, -1, false },
        { "Quick_Preset_9", 53, -1, false },
        { "Quick_Preset_10", 54, -1, false },
        { "Quick_Preset_11", 55, -1, false },
        { "Quick_Preset_12", 56, -1, false },
        { "Quick_Preset_13", 57, -1, false },
        { "Quick_Preset_14", 58, -1, false },
        { "Quick_Preset_15", 59, -1, false },
        { "Quick_Preset_16", 60, -1, false },
        { "Shuffle", 61, 1, true },
        { "Smoother", 62, 2, true },
        { "Dis_Enabled", 63, 9, true },
        { "Dis_Grow_Enabled", 64, 10, true },
        { "Dis_Grow_Steps", 65, 11, true },
        { "Reset_Midi_Maps", -1, -1, false },
        { "Reset_Sequencer", 6, -1, true },
        { "Drive1_State", 32, 20, true },
        { "Drive1_Value", 33, 18, true },
        { "Drive1_Wet", 34, 19, true },
        { "Drive1_PrePost", 35, 21, true },
        { "Drive1_Stereo", 36, 22, true },
        { "Drive1_Link", 37, 23, true },
        { "Drive2_State", 38, 26, true },
        { "Drive2_Value", 39, 24, true },
        { "Drive2_Wet", 40, 25, true },
        { "Drive2_PrePost", 41, 27, true },
        { "Drive2_Stereo", 42, 28, true },
        { "Drive2_Link", 43, 29, true },
        { "Shift_Left_Button", -1, -1, true },
        { "Shift_Right_Button", -1, -1, true },
        { "Preset_List_Button", -1, -1, true },
        { "Step_Bypass_Button", -1, -1, true },
    };
    // clang-format on

    ASSERT_EQ (std::size (expected), QLControlIDs::table.size());
    // Both sets outlive the loop because the effect controls further down insert into them too.
    // Inserting a number that is already there returns false in the second member of the result,
    // which is what the checks look at.
    std::set<int> mappingRows, parameters;

    // The size check above is an ASSERT, which leaves the test on a mismatch, so the index stays
    // inside both arrays here. Entries are compared by position: swapping two of them fails even
    // when their contents are right.
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        const auto& t = QLControlIDs::table[i];
        // A failure prints the position, since the identifier itself may be what differs; the
        // checks after it print the expected identifier.
        EXPECT_STREQ (t.identifier, e.identifier) << i;
        EXPECT_EQ (t.mappingRow, e.mapping) << e.identifier;
        EXPECT_EQ (t.parameterIndex, e.parameter) << e.identifier;
        EXPECT_EQ (t.tooltip, e.tooltip) << e.identifier;

        // Entries without a row must stay out of the set, or the second -1 would be reported as a
        // duplicate.
        if (t.mappingRow >= 0)
        {
            EXPECT_TRUE (mappingRows.insert (t.mappingRow).second) << e.identifier;
        }
        if (t.parameterIndex >= 0)
        {
            EXPECT_TRUE (parameters.insert (t.parameterIndex).second) << e.identifier;
        }
    }

    // Two slots of seven controls add 14 numbers to each set, giving 71 + 14 = 85 rows and 36 + 14
    // = 50 parameters.
    for (int slot = 0; slot < 2; ++slot)
        for (int c = 0; c < 7; ++c)
        {
            EXPECT_TRUE (mappingRows.insert (QLControlIDs::effectControlMappingRows[size_t (slot)][size_t (c)]).second);
            EXPECT_TRUE (
                parameters.insert (QLControlIDs::effectControlParameterIndices[size_t (slot)][size_t (c)]).second);
        }

    // 85 mapping rows 0..84; the control parameters leave 59 - 36 - 14 = 9 indices to the rest.
    EXPECT_EQ (mappingRows.size(), 85u);
    // With 85 distinct rows, a smallest of 0 and a largest of 84 leave no room for a gap. Adding a
    // row 85 therefore means raising both the count and the largest value by one.
    EXPECT_EQ (*mappingRows.begin(), 0);
    EXPECT_EQ (*mappingRows.rbegin(), 84);
    // Parameter indices do have gaps, so a first and last check like the one for rows would prove
    // nothing about them: 33 to 35 and 44 to 49 appear neither in the table nor in the effect
    // arrays.
    EXPECT_EQ (parameters.size(), 50u);
}

TEST (ConstantsTest, NamedIdentifiersMatchTheTable)
{
    // Pairs the address of each constant with its text, so the constants themselves are read and
    // no string is copied. The list has 74 names, the 90 table entries less the 16 quick presets,
    // which sit in an array and are sampled below. The spellings repeat those of the table test,
    // so the two tests together tie a constant to its entry.
    const std::pair<const juce::String*, const char*> named[] = {
        { &QLControlIDs::info, "Info" },
        { &QLControlIDs::settings, "Settings" },
        { &QLControlIDs::bypass, "Bypass" },
        { &QLControlIDs::freeze, "Freeze" },
        { &QLControlIDs::filterPosition, "Filter Position" },
        { &QLControlIDs::filterDepth, "Filter Depth" },
        { &QLControlIDs::temporalBypass, "Temporal_Bypass" },
        { &QLControlIDs::generateRandomWord, "Generate_Random_Word" },
        { &QLControlIDs::transportSync, "Transport_Sync" },
        { &QLControlIDs::transportPlay, "Transport_Play" },
        { &QLControlIDs::transportBpm, "Transport_Bpm" },
        { &QLControlIDs::decrementPreset, "Decrement_Preset" },
        { &QLControlIDs::incrementPreset, "Increment_Preset" },
        { &QLControlIDs::save, "Save" },
        { &QLControlIDs::openLibraryPanel, "Open_Library_Panel" },
        { &QLControlIDs::undo, "Undo" },
        { &QLControlIDs::redo, "Redo" },
        { &QLControlIDs::stereoSequencers, "Stereo_Sequencers" },
        { &QLControlIDs::lockStepsActive, "Lock_Steps_Active" },
        { &QLControlIDs::resetLockSteps, "Reset_Lock_Steps" },
        { &QLControlIDs::complexity, "Complexity" },
        { &QLControlIDs::infinitySteps, "Infinity_Steps" },
        { &QLControlIDs::globalRandom, "Global_Random" },
        { &QLControlIDs::randomMode, "Random_Mode" },
        { &QLControlIDs::remixMode, "Remix_Mode" },
        { &QLControlIDs::instant, "Instant" },
        { &QLControlIDs::infinityActive, "Infinity_Active" },
        { &QLControlIDs::flowMode, "Flow_Mode" },
        { &QLControlIDs::sequenceLength, "Sequence_Length" },
        { &QLControlIDs::sequenceQuantization, "Sequence_Quantization" },
        { &QLControlIDs::motion, "Motion" },
        { &QLControlIDs::gate, "Gate" },
        { &QLControlIDs::dryWet, "Dry_Wet" },
        { &QLControlIDs::moveSequenceToRight, "Move_Sequence_To_Right" },
        { &QLControlIDs::moveSequenceToLeft, "Move_Sequence_To_Left" },
        { &QLControlIDs::sequenceEnd, "Sequence_End" },
        { &QLControlIDs::sequenceStart, "Sequence_Start" },
        { &QLControlIDs::sequenceRangeBar, "Sequence_Range_Bar" },
        { &QLControlIDs::clearQuickPreset, "Clear_Quick_Preset" },
        { &QLControlIDs::clearAllQuickPresets, "Clear_All_Quick_Presets" },
        { &QLControlIDs::deletePreset, "Delete_Preset" },
        { &QLControlIDs::renamePreset, "Rename_Preset" },
        { &QLControlIDs::favoritePreset, "Favorite_Preset" },
        { &QLControlIDs::savePreset, "Save_Preset" },
        { &QLControlIDs::importPresets, "Import_Presets" },
        { &QLControlIDs::exportPresets, "Export_Presets" },
        { &QLControlIDs::stepSliderPositionFilterFrequency, "StepSliderPosition_Filter_Frequency" },
        { &QLControlIDs::minFrequencyFilter, "Min_Frequency_Filter" },
        { &QLControlIDs::maxFrequencyFilter, "Max_Frequency_Filter" },
        { &QLControlIDs::resonance, "Resonance" },
        { &QLControlIDs::filterType, "Filter_Type" },
        { &QLControlIDs::shuffle, "Shuffle" },
        { &QLControlIDs::smoother, "Smoother" },
        { &QLControlIDs::disEnabled, "Dis_Enabled" },
        { &QLControlIDs::disGrowEnabled, "Dis_Grow_Enabled" },
        { &QLControlIDs::disGrowSteps, "Dis_Grow_Steps" },
        { &QLControlIDs::resetMidiMaps, "Reset_Midi_Maps" },
        { &QLControlIDs::resetSequencer, "Reset_Sequencer" },
        { &QLControlIDs::drive1State, "Drive1_State" },
        { &QLControlIDs::drive1Value, "Drive1_Value" },
        { &QLControlIDs::drive1Wet, "Drive1_Wet" },
        { &QLControlIDs::drive1PrePost, "Drive1_PrePost" },
        { &QLControlIDs::drive1Stereo, "Drive1_Stereo" },
        { &QLControlIDs::drive1Link, "Drive1_Link" },
        { &QLControlIDs::drive2State, "Drive2_State" },
        { &QLControlIDs::drive2Value, "Drive2_Value" },
        { &QLControlIDs::drive2Wet, "Drive2_Wet" },
        { &QLControlIDs::drive2PrePost, "Drive2_PrePost" },
        { &QLControlIDs::drive2Stereo, "Drive2_Stereo" },
        { &QLControlIDs::drive2Link, "Drive2_Link" },
        { &QLControlIDs::shiftLeftButton, "Shift_Left_Button" },
        { &QLControlIDs::shiftRightButton, "Shift_Right_Button" },
        { &QLControlIDs::presetListButton, "Preset_List_Button" },
        { &QLControlIDs::stepBypassButton, "Step_Bypass_Button" },
    };

    for (const auto& [constant, text] : named)
        EXPECT_EQ (*constant, juce::String (text));

    // The array counts from 0 and the names from 1, without zero padding, so index 9 holds
    // Quick_Preset_10. The samples are the first name, the first with two digits and the last.
    EXPECT_EQ (QLControlIDs::quickPreset[0], "Quick_Preset_1");
    EXPECT_EQ (QLControlIDs::quickPreset[9], "Quick_Preset_10");
    EXPECT_EQ (QLControlIDs::quickPreset[15], "Quick_Preset_16");
    // Filter Position and Filter Depth contain a space where other identifiers of several words
    // use underscores. The space is part of the identifier, so tidying the spelling would break
    // the match.
    EXPECT_EQ (QLControlIDs::filterPosition, "Filter Position");
    EXPECT_EQ (QLControlIDs::stepSliderPositionFilterFrequency, "StepSliderPosition_Filter_Frequency");

    const char* effect[2][7] = {
        { "Effect1_Comb_Center", "Effect1_Comb_Feedback", "Effect1_Ring_Frequency", "Effect1_Ring_Shape",
          "Effect1_Density_High_Pass", "Effect1_Drive_Tone", "Effect1_Crush_Depth" },
        { "Effect2_Comb_Center", "Effect2_Comb_Feedback", "Effect2_Ring_Frequency", "Effect2_Ring_Shape",
          "Effect2_Density_High_Pass", "Effect2_Drive_Tone", "Effect2_Crush_Depth" }
    };
    // Columns follow the names above. The second slot is not a fixed distance from the first: its
    // first four controls lie 4 rows further on (68 to 72), its last three only 3 (76 to 79), so
    // one stride cannot produce both.
    const int effectRows[2][7] = { { 68, 69, 70, 71, 76, 77, 78 }, { 72, 73, 74, 75, 79, 80, 81 } };
    // Row minus parameter is 32 in the first four columns (68 - 36, 72 - 40) and 26 in the last
    // three (76 - 50, 79 - 53), so a single offset cannot turn one into the other either.
    const int effectParams[2][7] = { { 36, 37, 38, 39, 50, 51, 52 }, { 40, 41, 42, 43, 53, 54, 55 } };
    for (size_t s = 0; s < 2; ++s)
        for (size_t c = 0; c < 7; ++c)
        {
            EXPECT_EQ (QLControlIDs::effectControlIds[s][c], effect[s][c]);
            EXPECT_EQ (QLControlIDs::effectControlMappingRows[s][c], effectRows[s][c]);
            EXPECT_EQ (QLControlIDs::effectControlParameterIndices[s][c], effectParams[s][c]);
        }
}

TEST (ConstantsTest, TagsAndLists)
{
    EXPECT_EQ (pluginStateTag, "quenlark.veltrace2_State");
    EXPECT_EQ (presetRootTag, "ZUrevuvediRed");
    // The extension is held without a leading dot.
    EXPECT_EQ (presetFileExtension, "vtrc");
    // String arrays are equal only when order and text both match, so this also fixes each
    // position: 1/1 is at 0, 1/16 at 7 and 1/64 at 11. A name inserted in the middle would shift
    // those after it.
    EXPECT_EQ (quantizationNames, juce::StringArray ({ "1/1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24",
                                                       "1/32", "1/48", "1/64" }));
    // One entry for OMNI and one for each of 16 channels. With OMNI at 0, the index equals the
    // channel number, so channel 10 is at index 10.
    ASSERT_EQ (midiChannelNames.size(), 17);
    EXPECT_EQ (midiChannelNames[0], "OMNI");
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ (midiChannelNames[i], juce::String (i));
}

TEST (ConstantsTest, Palette)
{
    // Several names share a value, for example iconGrey, settingsText, linkText, quickPresetText
    // and infinityOffGrey. Each has its own line, so one can change without the others.
    const std::pair<juce::Colour, juce::uint32> palette[] = {
        { QLColours::controlPanelBlue, 0xffb0d7ffu },
        { QLColours::darkBackground, 0xff373743u },
        { QLColours::backgroundShadeLight, 0xff5f5f72u },
        { QLColours::backgroundShadeDark, 0xff42424fu },
        { QLColours::presetItemBackground, 0xff444452u },
        { QLColours::fontSelectorBackground, 0xff3d3d49u },
        { QLColours::menuItemBackground, 0xff484857u },
        { QLColours::controlTextGrey, 0xffb7c0ceu },
        { QLColours::controlPanelHighlight, 0xffe3e9f1u },
        { QLColours::iconGrey, 0xffb6c1cfu },
        { QLColours::accentYellow, 0xfffdf9bcu },
        { QLColours::paleYellow, 0xffe6e196u },
        { QLColours::creamText, 0xfffffee1u },
        { QLColours::quickPresetOlive, 0xffabaa93u },
        { QLColours::quickPresetGrey, 0xff5f5e5bu },
        { QLColours::stepAlertRed, 0xffff9494u },
        { QLColours::headerPink, 0xffffb1b1u },
        { QLColours::panelBackground, 0xff3e3e4au },
        { QLColours::sectionOutline, 0xff5c5c6eu },
        { QLColours::controlBackground, 0xff474757u },
        { QLColours::textLight, 0xffe5e5e6u },
        { QLColours::textMuted, 0xff8f99a6u },
        { QLColours::settingsText, 0xffb6c1cfu },
        { QLColours::linkText, 0xffb6c1cfu },
        { QLColours::diceShade1, 0xff474756u },
        { QLColours::diceShade2, 0xff2d2d37u },
        { QLColours::diceShade3, 0xff5c5c70u },
        { QLColours::diceShade4, 0xff424251u },
        { QLColours::comboBoxBlue, 0xff2d88a7u },
        { QLColours::menuHighlightBlue, 0xff56bcd1u },
        { QLColours::menuBackground, 0xff3e3e4au },
        { QLColours::scrollbarLight, 0xffe9eaebu },
        { QLColours::actionButtonBlue, 0xff2d88a7u },
        { QLColours::actionButtonBlueLight, 0xff56bcd1u },
        { QLColours::quickPresetText, 0xffb6c1cfu },
        { QLColours::scrollbarDark, 0xff3e3e4au },
        { QLColours::scrollbarLightAlt, 0xffe9ecefu },
        { QLColours::complexityAccent, 0xfffdf9bcu },
        { QLColours::drawCanvasBackground, 0xff1b1c1fu },
        { QLColours::white, 0xffffffffu },
        { QLColours::infinityOnPink, 0xffff8694u },
        { QLColours::infinityOffGrey, 0xffb6c1cfu },
        { QLColours::libraryAccent, 0xfffef8b8u },
        { QLColours::libraryBackground, 0xff373744u },
    };

    for (const auto& [colour, argb] : palette)
    {
        EXPECT_EQ (colour.getARGB(), argb);
        // Still fails if both the constant and its expected value are edited to a translucent
        // colour, which the comparison above would accept.
        EXPECT_TRUE (colour.isOpaque());
    }
    // The two differ only in the last step of blue, 0x43 against 0x44, and must not be merged into
    // one.
    EXPECT_NE (QLColours::darkBackground, QLColours::libraryBackground);
}
