/*
 * Pins the tooltip table from three sides: which keys it has, what some of them say, and what a
 * lookup of an unknown key returns. The key list is written out by hand and also rebuilt from the
 * control identifiers, so a control that gains or loses a tooltip has to change in the
 * identifiers, the table and this list together. The key test walks the map from getTooltipTexts,
 * while the other two mainly go through getTooltipText.
 */
#include "ui/foundation/QLTooltipTexts.h"
#include "core/QLConstants.h"

#include "QLTestSupport.h"

#include <set>

// Two comparisons run here: the handwritten list against the map, then the map against the
// identifiers in QLControlIDs. The first catches a key renamed in both the map and QLControlIDs,
// which the second alone would accept.
TEST (TooltipTexts, HoldsThe83KeysOfTheMappableControls)
{
    // Spelling counts, including the spaces in "Filter Position" and "Filter Depth", where names
    // such as Dry_Wet have an underscore. Adding a key also changes both counts below.
    const char* keys[] = {
        "Transport_Sync",
        "Transport_Play",
        "Transport_Bpm",
        "Decrement_Preset",
        "Increment_Preset",
        "Open_Library_Panel",
        "Undo",
        "Redo",
        "StepSliderPosition_Filter_Frequency",
        "Min_Frequency_Filter",
        "Max_Frequency_Filter",
        "Resonance",
        "Filter_Type",
        "Stereo_Sequencers",
        "Global_Random",
        "Complexity",
        "Infinity_Steps",
        "Infinity_Active",
        "Random_Mode",
        "Remix_Mode",
        "Sequence_Length",
        "Sequence_Quantization",
        "Motion",
        "Dry_Wet",
        "Move_Sequence_To_Right",
        "Move_Sequence_To_Left",
        "Clear_Quick_Preset",
        "Clear_All_Quick_Presets",
        "Reset_Sequencer",
        "Bypass",
        "Freeze",
        "Filter Position",
        "Filter Depth",
        "Temporal_Bypass",
        "Lock_Steps_Active",
        "Reset_Lock_Steps",
        "Sequence_Range_Bar",
        "Delete_Preset",
        "Rename_Preset",
        "Favorite_Preset",
        "Settings",
        "Info",
        "Save",
        "Generate_Random_Word",
        "Save_Preset",
        "Preset_List_Button",
        "Quick_Preset_1",
        "Flow_Mode",
        "Shuffle",
        "Gate",
        "Dis_Enabled",
        "Dis_Grow_Enabled",
        "Dis_Grow_Steps",
        "Smoother",
        "Drive1_State",
        "Drive1_Value",
        "Effect1_Comb_Center",
        "Effect1_Comb_Feedback",
        "Effect1_Ring_Frequency",
        "Effect1_Ring_Shape",
        "Effect2_Comb_Center",
        "Effect2_Comb_Feedback",
        "Effect2_Ring_Frequency",
        "Effect2_Ring_Shape",
        "Effect1_Density_High_Pass",
        "Effect1_Drive_Tone",
        "Effect1_Crush_Depth",
        "Effect2_Density_High_Pass",
        "Effect2_Drive_Tone",
        "Effect2_Crush_Depth",
        "Drive1_Wet",
        "Drive1_PrePost",
        "Drive1_Link",
        "Drive2_State",
        "Drive2_Value",
        "Drive2_Wet",
        "Drive2_PrePost",
        "Drive2_Link",
        "Drive1_Stereo",
        "Drive2_Stereo",
        "Shift_Left_Button",
        "Shift_Right_Button",
        "Step_Bypass_Button",
    };

    const auto& texts = getTooltipTexts();
    // The sizes close the gap that the loop leaves open: the loop proves that the listed keys are
    // in the map, and with 83 different names on both sides there is no room for an unlisted one.
    EXPECT_EQ (texts.size(), 83u);
    EXPECT_EQ (std::size (keys), 83u);

    for (const auto* key : keys)
    {
        const auto it = texts.find (key);
        // Has to be an ASSERT, because the next line reads through the iterator and must not do so
        // at the end of the map. The test stops at the first missing key and prints it.
        ASSERT_NE (it, texts.end()) << key;
        EXPECT_TRUE (it->second.isNotEmpty()) << key;
    }

    // The same set as the identifiers that key a tooltip, with the effect controls.
    std::set<juce::String> expected;
    // An identifier without the tooltip flag must be absent from the map, unless it is also an
    // effect control; otherwise the sets differ.
    for (const auto& info : QLControlIDs::table)
        if (info.tooltip)
            expected.insert (info.identifier);
    // The effect controls are grouped by slot and no flag is asked for here, so each of their
    // identifiers needs a text.
    for (const auto& slot : QLControlIDs::effectControlIds)
        for (const auto& id : slot)
            expected.insert (id);

    std::set<juce::String> actual;
    for (const auto& entry : texts)
        actual.insert (entry.first);

    EXPECT_EQ (actual, expected);
    // Looks up the constant, not a literal: if its spelling drifted from the key, say to the
    // "Stereo_Sequencer" that the last test expects to be unknown, the count would be 0.
    EXPECT_EQ (texts.count (QLControlIDs::stereoSequencers), 1u) << "the stereo switch's identifier";
}

// Fixes the wording of 38 of the 83 keys; for the others the key test asks just for a text that is
// not empty. The comparison is character by character, so rewording one of these tooltips, even by
// a space, needs the same edit here.
TEST (TooltipTexts, QuotedTextsVerbatim)
{
    struct Case
    {
        const char* key;
        const char* text;
    };

    // Adjacent literals are joined with nothing between them, so a piece that ends between two
    // words carries its own space. Drive1_PrePost and Drive2_PrePost have different texts, unlike
    // the two Link keys, so one cannot be copied over the other.
    const Case cases[] = {
        { "Transport_Sync", "When enabled, the device syncs with the DAW's tempo." },
        { "Transport_Bpm", "Displays the DAW's tempo if sync is on; can be set manually if sync is off." },
        { "Sequence_Length",
          "Adjust the number of sequencer steps. In Draw, shorter lengths zoom into the beginning of the curve without "
          "deleting hidden content; X Snap stays independent. Drag up/down or click to enter a value." },
        { "Motion", "Set the play-head direction to move forward, backward or alternating." },
        { "Clear_All_Quick_Presets", "Delete the entire group of remixes." },
        { "Bypass", "Main bypass" },
        { "Freeze",
          "Press and hold to freeze the current filter and linked-effect state while audio continues. Let go to return "
          "smoothly to the musical clock. MIDI notes freeze while held; MIDI CC and automation follow their on/off "
          "values. Freeze resets when a preset or session is loaded." },
        { "Filter Position",
          "Move the whole filter range higher or lower. MIN and MAX follow together. The range narrows at the "
          "frequency limits. Snake uses its own full range." },
        { "Filter Depth",
          "Narrow or widen the filter movement without changing the pattern. Zero makes MIN and MAX equal. Wider "
          "ranges may move POSITION to fit the frequency limits. Snake uses its own full range." },
        { "Temporal_Bypass", "Temporary bypass" },
        { "Sequence_Range_Bar",
          "You can select the starting and ending point of the pattern via the range bar/selector below.Drag the left "
          "or right edge to adjust the starting and ending points.Shift the horizontal bar by dragging it to the left "
          "or right and double - click it to reset it." },
        { "Generate_Random_Word", "Generate random Word or frase" },
        { "Quick_Preset_1",
          "Click + to store or a number to recall. Hold to overwrite. The slot bank is saved with each preset." },
        { "Shuffle", "The Swing control adjusts the sequencer's swing amount, from 0 to 100." },
        { "Gate", "Adjust the step length of the sequencer. Drag up/down or click to add a custom value." },
        { "Smoother",
          "In Steps mode, Smooth softens filter transitions between steps. In Draw mode, it smooths cutoff movement "
          "and sharp changes without changing the drawn shape. Higher values make transitions gentler; 0 follows "
          "changes immediately." },
        { "Effect1_Comb_Center", "Comb center frequency, from 45 Hz to 3.2 kHz." },
        { "Effect2_Comb_Center", "Comb center frequency, from 45 Hz to 3.2 kHz." },
        { "Effect1_Comb_Feedback", "Comb feedback, from -72% to +82%. High feedback can sustain a resonant tone." },
        { "Effect2_Comb_Feedback", "Comb feedback, from -72% to +82%. High feedback can sustain a resonant tone." },
        { "Effect1_Ring_Frequency",
          "Lo-Fi sample rate, from 300 Hz to 48 kHz, capped by the audio sample rate. Lower values add aliasing and "
          "digital texture." },
        { "Effect2_Ring_Frequency",
          "Lo-Fi sample rate, from 300 Hz to 48 kHz, capped by the audio sample rate. Lower values add aliasing and "
          "digital texture." },
        { "Effect1_Ring_Shape",
          "Lo-Fi tone. Lower values soften the sampled edges; higher values retain their bright, digital character." },
        { "Effect2_Ring_Shape",
          "Lo-Fi tone. Lower values soften the sampled edges; higher values retain their bright, digital character." },
        { "Effect1_Density_High_Pass",
          "Density high-pass amount before saturation. Zero disables the low-frequency cut." },
        { "Effect2_Density_High_Pass",
          "Density high-pass amount before saturation. Zero disables the low-frequency cut." },
        { "Effect1_Drive_Tone", "Drive tone. The original midpoint setting is 50%." },
        { "Effect2_Drive_Tone", "Drive tone. The original midpoint setting is 50%." },
        { "Effect1_Crush_Depth",
          "Crush quantization depth, independently of Drive. Higher values reduce bit resolution." },
        { "Effect2_Crush_Depth",
          "Crush quantization depth, independently of Drive. Higher values reduce bit resolution." },
        { "Drive1_PrePost",
          "PRE places the effect before the filter. POST places it after the filter. The control layout stays fixed." },
        { "Drive2_PrePost", "Choose whether drive is applied before or after the filter stage." },
        { "Drive1_Link", "If link is active drive will only be applied to steps that are filtered." },
        { "Drive2_Link", "If link is active drive will only be applied to steps that are filtered." },
        { "Dry_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Drive1_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Drive2_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Step_Bypass_Button", "Click to turn filter processing on or off for the step above." },
    };

    // A key missing from the map fails here too, as its lookup gives an empty string and none of
    // the texts above is empty.
    for (const auto& c : cases)
        EXPECT_EQ (getTooltipText (c.key), juce::String (c.text)) << c.key;
}

TEST (TooltipTexts, MissingKeysGiveNoTooltip)
{
    // Near misses show that the lookup is exact: "bypass" differs from "Bypass" in case,
    // "Filter_Position" from "Filter Position" in one character. The numbered slots 2 and 16 do
    // not fall back to the text of Quick_Preset_1.
    for (const auto* key : { "Quick_Preset_2", "Quick_Preset_16", "", "Stereo_Sequencer", "bypass", "Filter_Position",
                             "Instant", "Import_Presets" })
        EXPECT_EQ (getTooltipText (key), juce::String()) << key;

    EXPECT_EQ (getTooltipText ("Bypass"), getTooltipText ("Bypass"));
    // Compares addresses, not contents: both calls must hand out the same map object.
    EXPECT_EQ (&getTooltipTexts(), &getTooltipTexts()) << "built once";
}
