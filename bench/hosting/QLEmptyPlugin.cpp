// The smallest plug-in of the framework: stereo in and out, audio passed through, no editor. The hosting
// benchmark measures our plug-in against it.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    class QLEmptyPlugin : public juce::AudioProcessor
    {
    public:
        // Both buses are stereo and enabled by default, so input and output share the same two
        // channels of the processing buffer.
        QLEmptyPlugin()
            : juce::AudioProcessor (BusesProperties()
                                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        {
        }

        const juce::String getName() const override { return "Veltrace Empty Plugin"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        // The buffer arrives holding the input and is read back as the output, so leaving it
        // untouched is what passes the audio through.
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        // Must stay true: the hosting benchmark compares two plug-ins with the same MIDI input.
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        // Has to agree with createEditor(), which returns null.
        bool hasEditor() const override { return false; }
        // One rather than zero, because some hosts cope badly with a plug-in that reports no
        // programs.
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Ownership passes to the caller, which deletes the instance.
    return new QLEmptyPlugin();
}
