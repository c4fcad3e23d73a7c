#include "ui/foundation/QLTooltipTexts.h"

namespace
{
    struct Row
    {
        const char* key;
        const char* text;
    };

    // clang-format off
    constexpr Row rows[] = {
        { "Transport_Sync", "When enabled, the device syncs with the DAW's tempo." },
        { "Transport_Play", "Start or stop the sequencer when it is not synced to the DAW." },
        { "Transport_Bpm", "Displays the DAW's tempo if sync is on; can be set manually if sync is off." },
        { "Decrement_Preset", "Load the previous preset in the list." },
        { "Increment_Preset", "Load the next preset in the list." },
        { "Open_Library_Panel", "Open or close the preset library." },
        { "Undo", "Undo the last change." },
        { "Redo", "Redo the last undone change." },
        { "StepSliderPosition_Filter_Frequency", "Drag the steps to set the filter frequency of each step." },
        { "Min_Frequency_Filter", "The lowest frequency the filter reaches. Drag up/down or click to enter a value." },
        { "Max_Frequency_Filter", "The highest frequency the filter reaches. Drag up/down or click to enter a value." },
        { "Resonance", "Adjust the resonance of the filter." },
        { "Filter_Type", "Choose the filter type." },
        { "Stereo_Sequencers", "When enabled, the left and right channels play separate sequences." },
        { "Global_Random", "Randomize the whole sequence." },
        { "Complexity", "Adjust how busy the generated patterns are." },
        { "Infinity_Steps", "Set how many steps pass before the pattern changes." },
        { "Infinity_Active", "When enabled, the pattern keeps changing by itself." },
        { "Random_Mode", "Choose what the random generator changes." },
        { "Remix_Mode", "Generate a variation of the current pattern." },
        { "Sequence_Length", "Adjust the number of sequencer steps. In Draw, shorter lengths zoom into the beginning of the curve without deleting hidden content; X Snap stays independent. Drag up/down or click to enter a value." },
        { "Sequence_Quantization", "Set the length of each step as a note division." },
        { "Motion", "Set the play-head direction to move forward, backward or alternating." },
        { "Dry_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Move_Sequence_To_Right", "Move the whole sequence one step to the right." },
        { "Move_Sequence_To_Left", "Move the whole sequence one step to the left." },
        { "Clear_Quick_Preset", "Delete the selected remix." },
        { "Clear_All_Quick_Presets", "Delete the entire group of remixes." },
        { "Reset_Sequencer", "Reset the sequencer to its default pattern." },
        { "Bypass", "Main bypass" },
        { "Freeze", "Press and hold to freeze the current filter and linked-effect state while audio continues. Let go to return smoothly to the musical clock. MIDI notes freeze while held; MIDI CC and automation follow their on/off values. Freeze resets when a preset or session is loaded." },
        { "Filter Position", "Move the whole filter range higher or lower. MIN and MAX follow together. The range narrows at the frequency limits. Snake uses its own full range." },
        { "Filter Depth", "Narrow or widen the filter movement without changing the pattern. Zero makes MIN and MAX equal. Wider ranges may move POSITION to fit the frequency limits. Snake uses its own full range." },
        { "Temporal_Bypass", "Temporary bypass" },
        { "Lock_Steps_Active", "When enabled, locked steps keep their values when the pattern changes." },
        { "Reset_Lock_Steps", "Unlock all steps." },
        { "Sequence_Range_Bar", "You can select the starting and ending point of the pattern via the range bar/selector below.Drag the left or right edge to adjust the starting and ending points.Shift the horizontal bar by dragging it to the left or right and double - click it to reset it." },
        { "Delete_Preset", "Delete the selected preset." },
        { "Rename_Preset", "Rename the selected preset." },
        { "Favorite_Preset", "Mark or unmark the preset as a favourite." },
        { "Settings", "Open the settings." },
        { "Info", "Show information about the plug-in." },
        { "Save", "Save the current preset." },
        { "Generate_Random_Word", "Generate random Word or frase" },
        { "Save_Preset", "Save the preset under the name entered." },
        { "Preset_List_Button", "Show the list of presets." },
        { "Quick_Preset_1", "Click + to store or a number to recall. Hold to overwrite. The slot bank is saved with each preset." },
        { "Flow_Mode", "When enabled, the filter glides between steps." },
        { "Shuffle", "The Swing control adjusts the sequencer's swing amount, from 0 to 100." },
        { "Gate", "Adjust the step length of the sequencer. Drag up/down or click to add a custom value." },
        { "Dis_Enabled", "When enabled, steps drop out of the pattern at random." },
        { "Dis_Grow_Enabled", "When enabled, the number of dropped steps grows over time." },
        { "Dis_Grow_Steps", "Set how many steps pass before more steps drop out." },
        { "Smoother", "In Steps mode, Smooth softens filter transitions between steps. In Draw mode, it smooths cutoff movement and sharp changes without changing the drawn shape. Higher values make transitions gentler; 0 follows changes immediately." },
        { "Drive1_State", "Switch the first drive/effect slot on or off." },
        { "Drive1_Value", "Adjust the amount of the first drive/effect slot." },
        { "Effect1_Comb_Center", "Comb center frequency, from 45 Hz to 3.2 kHz." },
        { "Effect1_Comb_Feedback", "Comb feedback, from -72% to +82%. High feedback can sustain a resonant tone." },
        { "Effect1_Ring_Frequency", "Lo-Fi sample rate, from 300 Hz to 48 kHz, capped by the audio sample rate. Lower values add aliasing and digital texture." },
        { "Effect1_Ring_Shape", "Lo-Fi tone. Lower values soften the sampled edges; higher values retain their bright, digital character." },
        { "Effect2_Comb_Center", "Comb center frequency, from 45 Hz to 3.2 kHz." },
        { "Effect2_Comb_Feedback", "Comb feedback, from -72% to +82%. High feedback can sustain a resonant tone." },
        { "Effect2_Ring_Frequency", "Lo-Fi sample rate, from 300 Hz to 48 kHz, capped by the audio sample rate. Lower values add aliasing and digital texture." },
        { "Effect2_Ring_Shape", "Lo-Fi tone. Lower values soften the sampled edges; higher values retain their bright, digital character." },
        { "Effect1_Density_High_Pass", "Density high-pass amount before saturation. Zero disables the low-frequency cut." },
        { "Effect1_Drive_Tone", "Drive tone. The original midpoint setting is 50%." },
        { "Effect1_Crush_Depth", "Crush quantization depth, independently of Drive. Higher values reduce bit resolution." },
        { "Effect2_Density_High_Pass", "Density high-pass amount before saturation. Zero disables the low-frequency cut." },
        { "Effect2_Drive_Tone", "Drive tone. The original midpoint setting is 50%." },
        { "Effect2_Crush_Depth", "Crush quantization depth, independently of Drive. Higher values reduce bit resolution." },
        { "Drive1_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Drive1_PrePost", "PRE places the effect before the filter. POST places it after the filter. The control layout stays fixed." },
        { "Drive1_Link", "If link is active drive will only be applied to steps that are filtered." },
        { "Drive2_State", "Switch the second drive/effect slot on or off." },
        { "Drive2_Value", "Adjust the amount of the second drive/effect slot." },
        { "Drive2_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Drive2_PrePost", "Choose whether drive is applied before or after the filter stage." },
        { "Drive2_Link", "If link is active drive will only be applied to steps that are filtered." },
        { "Drive1_Stereo", "When enabled, the first slot processes the left and right channels separately." },
        { "Drive2_Stereo", "When enabled, the second slot processes the left and right channels separately." },
        { "Shift_Left_Button", "Shift the pattern one step to the left." },
        { "Shift_Right_Button", "Shift the pattern one step to the right." },
        { "Step_Bypass_Button", "Click to turn filter processing on or off for the step above." },
    };
    // clang-format on
} // namespace

const std::unordered_map<juce::String, juce::String>& getTooltipTexts()
{
    static const std::unordered_map<juce::String, juce::String> texts = []
    {
        std::unordered_map<juce::String, juce::String> map;

        for (const auto& row : rows)
            map.emplace (juce::String::fromUTF8 (row.key), juce::String::fromUTF8 (row.text));

        return map;
    }();

    return texts;
}

juce::String getTooltipText (const juce::String& controlId)
{
    const auto& texts = getTooltipTexts();
    const auto it = texts.find (controlId);
    return it != texts.end() ? it->second : juce::String();
}
