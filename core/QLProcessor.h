#pragma once

#include "core/QLManager.h"
#include "core/QLPlayhead.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Number of QLProcessor::processBlock calls active on the calling thread. Code that may run anywhere
    takes its message-thread path (notify the host, call listeners, run undo) only when this is 0 on the
    message thread; otherwise it leaves pending flags or queues requests for a 16 ms timer. */
extern thread_local int processBlockDepth;

/** The audio processor a host or the standalone shell creates once per instance: it owns the transport
    tracker and the manager, splits each block at incoming MIDI messages and hands the pieces to the
    sequencer, and wraps the manager's state element for the host. */
class QLProcessor : public juce::AudioProcessor, public QLPlayhead::Listener
{
public:
    /** At most this many MIDI events of a block are examined; later ones are ignored. */
    static constexpr int maxMidiEventsPerBlock = 4096;

    QLProcessor();
    ~QLProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Takes no lock and allocates nothing. [audio thread] */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    /** [any thread the host chooses] */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Ignores anything that is not this program's state element. [any thread the host chooses] */
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    QLPlayhead& getPlayhead() noexcept { return playhead; }
    QLManager& getManager() noexcept { return manager; }

    /** True in the standalone application: its entry sets the framework's application factory. [any thread] */
    static bool isStandalone() noexcept;

    /** True on the message thread outside processBlock: the path that may notify and run undo. [any thread] */
    static bool isMessageThreadOutsideAudio() noexcept;

private:
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    void readHostTransport() noexcept;

    QLPlayhead playhead;
    QLManager manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLProcessor)
};
