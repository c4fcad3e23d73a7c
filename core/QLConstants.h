/*
 * Holds the texts that name controls and actions, and the tables that tie them to MIDI mapping
 * rows and host parameter indices. Each control text stands twice, as a string constant and as a
 * literal in table, so a change to one must be made to the other. The effect controls of the two
 * slots are kept apart, in arrays indexed by slot and then control, with rows and parameter
 * indices in two arrays of the same shape. After the namespace come the tags and version for
 * stored data and the name lists, where the position of a name is its setting's index.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Program-wide control and action identifiers, stored-format tags and display lists.
    Every text reaches hosts, mapping tables or stored files, so each is fixed to the letter.
    Read-only after load: [any thread]. */
namespace QLControlIDs
{
    // Info and Settings have -1 for both numbers in the table, so they key tooltips and have
    // neither a mapping row nor a host parameter.
    inline const juce::String info { "Info" };
    inline const juce::String settings { "Settings" };
    // Mapping row 0 but host parameter 14: the two numberings are independent, and one cannot be
    // worked out from the other.
    inline const juce::String bypass { "Bypass" };
    // Freeze and the two filter identifiers after it hold mapping rows 82 to 84 and parameters 56
    // to 58, the highest of both, although they stand near the top. Position in this list says
    // nothing about either number.
    inline const juce::String freeze { "Freeze" };
    // This text and "Filter Depth" contain a space where the other multi-word identifiers use
    // underscores. A lookup with "Filter_Position" would not match.
    inline const juce::String filterPosition { "Filter Position" };
    inline const juce::String filterDepth { "Filter Depth" };
    // A separate identifier from Bypass: it has a tooltip but no mapping row and no host
    // parameter.
    inline const juce::String temporalBypass { "Temporal_Bypass" };
    inline const juce::String generateRandomWord { "Generate_Random_Word" };
    // The three transport identifiers take mapping rows 1 to 3 and have no host parameter index.
    inline const juce::String transportSync { "Transport_Sync" };
    inline const juce::String transportPlay { "Transport_Play" };
    inline const juce::String transportBpm { "Transport_Bpm" };
    inline const juce::String decrementPreset { "Decrement_Preset" };
    inline const juce::String incrementPreset { "Increment_Preset" };
    // Not interchangeable with savePreset below: "Save" owns mapping row 7, while "Save_Preset"
    // has no row.
    inline const juce::String save { "Save" };
    inline const juce::String openLibraryPanel { "Open_Library_Panel" };
    inline const juce::String undo { "Undo" };
    inline const juce::String redo { "Redo" };
    inline const juce::String stereoSequencers { "Stereo_Sequencers" };
    inline const juce::String lockStepsActive { "Lock_Steps_Active" };
    // An action with mapping row 12 and no parameter; the parameter 12 belongs to
    // Stereo_Sequencers, whose row is 10.
    inline const juce::String resetLockSteps { "Reset_Lock_Steps" };
    inline const juce::String complexity { "Complexity" };
    inline const juce::String infinitySteps { "Infinity_Steps" };
    inline const juce::String globalRandom { "Global_Random" };
    inline const juce::String randomMode { "Random_Mode" };
    // Has mapping row 17 but no host parameter, unlike its neighbour Random_Mode with row 16 and
    // parameter 32.
    inline const juce::String remixMode { "Remix_Mode" };
    // Has mapping row 18 and nothing else: no host parameter and no tooltip.
    inline const juce::String instant { "Instant" };
    inline const juce::String infinityActive { "Infinity_Active" };
    inline const juce::String flowMode { "Flow_Mode" };
    inline const juce::String sequenceLength { "Sequence_Length" };
    inline const juce::String sequenceQuantization { "Sequence_Quantization" };
    inline const juce::String motion { "Motion" };
    inline const juce::String gate { "Gate" };
    // Host parameter 0, the first index, though its mapping row is 24.
    inline const juce::String dryWet { "Dry_Wet" };
    inline const juce::String moveSequenceToRight { "Move_Sequence_To_Right" };
    inline const juce::String moveSequenceToLeft { "Move_Sequence_To_Left" };
    // The end is declared before the start, but their mapping rows run the other way, 67 for the
    // end and 66 for the start. Numbering them by declaration order would swap the two mappings.
    inline const juce::String sequenceEnd { "Sequence_End" };
    inline const juce::String sequenceStart { "Sequence_Start" };
    inline const juce::String sequenceRangeBar { "Sequence_Range_Bar" };
    inline const juce::String clearQuickPreset { "Clear_Quick_Preset" };
    // Mapping row 44, directly before the quick presets, whose rows are 45 plus the slot: slot 0
    // has row 45 and slot 15 has row 60. Clearing a single quick preset has no row.
    inline const juce::String clearAllQuickPresets { "Clear_All_Quick_Presets" };
    inline const juce::String deletePreset { "Delete_Preset" };
    inline const juce::String renamePreset { "Rename_Preset" };
    inline const juce::String favoritePreset { "Favorite_Preset" };
    inline const juce::String savePreset { "Save_Preset" };
    // Import, export and Reset_Midi_Maps have -1 for both numbers and no tooltip in the table.
    inline const juce::String importPresets { "Import_Presets" };
    inline const juce::String exportPresets { "Export_Presets" };
    inline const juce::String stepSliderPositionFilterFrequency { "StepSliderPosition_Filter_Frequency" };
    inline const juce::String minFrequencyFilter { "Min_Frequency_Filter" };
    inline const juce::String maxFrequencyFilter { "Max_Frequency_Filter" };
    // Resonance has mapping row 31 and Filter_Type row 30, the reverse of their order here; their
    // parameters are 17 and 30.
    inline const juce::String resonance { "Resonance" };
    inline const juce::String filterType { "Filter_Type" };
    inline const juce::String shuffle { "Shuffle" };
    inline const juce::String smoother { "Smoother" };
    // The three Dis identifiers keep one order in both numberings, rows 63 to 65 and parameters 9
    // to 11.
    inline const juce::String disEnabled { "Dis_Enabled" };
    inline const juce::String disGrowEnabled { "Dis_Grow_Enabled" };
    inline const juce::String disGrowSteps { "Dis_Grow_Steps" };
    inline const juce::String resetMidiMaps { "Reset_Midi_Maps" };
    inline const juce::String resetSequencer { "Reset_Sequencer" };
    // Rows 32 to 37 follow the declaration order from state to link, but the parameters do not:
    // value is 18, wet 19 and state 20, then 21 to 23 for the rest. An offset from the state works
    // for rows and fails for parameters.
    inline const juce::String drive1State { "Drive1_State" };
    inline const juce::String drive1Value { "Drive1_Value" };
    inline const juce::String drive1Wet { "Drive1_Wet" };
    inline const juce::String drive1PrePost { "Drive1_PrePost" };
    inline const juce::String drive1Stereo { "Drive1_Stereo" };
    inline const juce::String drive1Link { "Drive1_Link" };
    // Each identifier of the second drive lies 6 above its counterpart in the first, in both
    // numberings: Drive1_Wet has row 34 and parameter 19, Drive2_Wet row 40 and parameter 25.
    inline const juce::String drive2State { "Drive2_State" };
    inline const juce::String drive2Value { "Drive2_Value" };
    inline const juce::String drive2Wet { "Drive2_Wet" };
    inline const juce::String drive2PrePost { "Drive2_PrePost" };
    inline const juce::String drive2Stereo { "Drive2_Stereo" };
    inline const juce::String drive2Link { "Drive2_Link" };
    inline const juce::String shiftLeftButton { "Shift_Left_Button" };
    inline const juce::String shiftRightButton { "Shift_Right_Button" };
    inline const juce::String presetListButton { "Preset_List_Button" };
    // The last of 74 single constants, which with the 16 quick presets make the 90 entries of the
    // table. A new identifier needs a constant, an entry and a larger array size.
    inline const juce::String stepBypassButton { "Step_Bypass_Button" };

    /** "Quick_Preset_1" to "Quick_Preset_16", by slot 0..15. */
    inline const std::array<juce::String, 16> quickPreset {
        juce::String ("Quick_Preset_1"),  juce::String ("Quick_Preset_2"),  juce::String ("Quick_Preset_3"),
        juce::String ("Quick_Preset_4"),  juce::String ("Quick_Preset_5"),  juce::String ("Quick_Preset_6"),
        juce::String ("Quick_Preset_7"),  juce::String ("Quick_Preset_8"),  juce::String ("Quick_Preset_9"),
        juce::String ("Quick_Preset_10"), juce::String ("Quick_Preset_11"), juce::String ("Quick_Preset_12"),
        juce::String ("Quick_Preset_13"), juce::String ("Quick_Preset_14"), juce::String ("Quick_Preset_15"),
        juce::String ("Quick_Preset_16")
    };

    /** Effect control identifiers by slot (0, 1) and control (0..6). */
    inline const std::array<std::array<juce::String, 7>, 2> effectControlIds {
        { { juce::String ("Effect1_Comb_Center"), juce::String ("Effect1_Comb_Feedback"),
            juce::String ("Effect1_Ring_Frequency"), juce::String ("Effect1_Ring_Shape"),
            juce::String ("Effect1_Density_High_Pass"), juce::String ("Effect1_Drive_Tone"),
            juce::String ("Effect1_Crush_Depth") },
          { juce::String ("Effect2_Comb_Center"), juce::String ("Effect2_Comb_Feedback"),
            juce::String ("Effect2_Ring_Frequency"), juce::String ("Effect2_Ring_Shape"),
            juce::String ("Effect2_Density_High_Pass"), juce::String ("Effect2_Drive_Tone"),
            juce::String ("Effect2_Crush_Depth") } }
    };

    /** One identifier with the places that use it: its MIDI mapping row and host parameter index
        (-1 where it has none) and whether it keys a tooltip. */
    struct Info
    {
        // A plain pointer to a literal, which lets the table be constexpr. If the array size
        // exceeds the number of entries, the rest are filled with a null identifier and zeros, and
        // row 0 and parameter 0 are real ones.
        const char* identifier;
        // Together with effectControlMappingRows the table uses each row from 0 to 84 once, so a
        // new row must start at 85. The effect rows have a gap: in slot 0, control 3 has row 71
        // and control 4 has row 76.
        int mappingRow;
        // Unique across this table and effectControlParameterIndices, but not contiguous: 33 to 35
        // and 44 to 49 appear in neither. An entry with a parameter also has a mapping row, while
        // the reverse does not hold: Undo has row 8 and -1 here.
        int parameterIndex;
        // Of the quick presets, the first one alone has this set.
        bool tooltip;
    };

    /** The 90 control and action identifiers in declaration order. */
    inline constexpr std::array<Info, 90> table { {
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
    } };

    /** Mapping rows of the effect controls by slot and control. */
    inline constexpr std::array<std::array<int, 7>, 2> effectControlMappingRows { { { 68, 69, 70, 71, 76, 77, 78 },
                                                                                    { 72, 73, 74, 75, 79, 80, 81 } } };

    /** Host parameter indices of the effect controls by slot and control. */
    inline constexpr std::array<std::array<int, 7>, 2> effectControlParameterIndices {
        { { 36, 37, 38, 39, 50, 51, 52 }, { 40, 41, 42, 43, 53, 54, 55 } }
    };
} // namespace QLControlIDs

/** Root tag of the processor state element and of the standalone state file. */
inline const juce::String pluginStateTag { "quenlark.veltrace2_State" };

/** The program version that states and preset files record. */
inline const juce::String pluginVersion { "2.0.0" };

/** Root tag of every preset file. */
inline const juce::String presetRootTag { "ZUrevuvediRed" };

/** Extension of preset files, without the dot. */
inline const juce::String presetFileExtension { "vtrc" };

/** Step divisions by quantization index 0..11. */
inline const juce::StringArray quantizationNames { "1/1",  "1/2",  "1/3",  "1/4",  "1/6",  "1/8",
                                                   "1/12", "1/16", "1/24", "1/32", "1/48", "1/64" };

/** MIDI channel settings: "OMNI" for 0, then "1" to "16". */
inline const juce::StringArray midiChannelNames { "OMNI", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                  "9",    "10", "11", "12", "13", "14", "15", "16" };
