/*
 * Maps a control identifier to its fixed tooltip sentence through a hash table that later calls
 * share.
 */
#include "ui/foundation/QLTooltipTexts.h"

const std::unordered_map<juce::String, juce::String>& getTooltipTexts()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const std::unordered_map<juce::String, juce::String> texts {
        { "Min_Frequency_Filter", "Adjust the lowest value for the frequency range." },
        { "Max_Frequency_Filter", "Adjust the highest value for the frequency range." },
        { "Filter Position", "Move the whole filter range higher or lower." },
        { "Resonance", "Adjust the filter resonance." },
        { "Smoother", "Soften the filter transitions between steps." },
        { "Dry_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Drive1_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Drive2_Wet", "The Wet control balances the original signal with the processed 'wet' signal." },
        { "Sequence_Length", "Adjust the number of sequencer steps." },
        { "Sequence_Quantization", "Set the step length." },
    };
    return texts;
}

juce::String getTooltipText (const juce::String& controlId)
{
    const auto& texts = getTooltipTexts();
    const auto found = texts.find (controlId);
    // Keys must match exactly, case and spaces included; an identifier without an entry gives an
    // empty string instead of reading past the end.
    return found != texts.end() ? found->second : juce::String();
}
