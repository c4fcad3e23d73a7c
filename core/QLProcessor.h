#pragma once

#include "core/QLManager.h"
#include "core/QLPlayhead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The real-time sanitizer build checks the audio path: a function marked nonblocking fails the
// run on any allocation, lock or blocking call made while it is active.
#if VELTRACE_REALTIME_SANITIZER
#define VELTRACE_NONBLOCKING [[clang::nonblocking]]
#else
#define VELTRACE_NONBLOCKING
#endif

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
    // Host parameters

    /** Number of host parameters of the plug-in builds (the standalone registers none). */
    static constexpr int numHostParameters = 59;
    /** Index of the "Bypass" parameter. */
    static constexpr int bypassParameterIndex = 14;
    /** Indices of the second drive and effect slot's parameters, which the host cannot automate. */
    static constexpr std::array<int, 15> notAutomatableParameterIndices { 24, 25, 26, 27, 28, 29, 35, 40,
                                                                          41, 42, 43, 49, 53, 54, 55 };

    /** The "Bypass" parameter, so that a host's bypass switch is it; null in the standalone. [any thread] */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    //==============================================================================
    QLPlayhead& getPlayhead() noexcept { return playhead; }
    QLManager& getManager() noexcept { return manager; }

    /** True in the standalone application: its entry sets the framework's application factory. [any thread] */
    static bool isStandalone() noexcept;

    /** True on the message thread outside processBlock: the path that may notify and run undo. [any thread] */
    static bool isMessageThreadOutsideAudio() noexcept;

private:
    // The body of processBlock, apart from the host's and the framework wrapper's own code.
    void processBlockRealtime (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept VELTRACE_NONBLOCKING;
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int length) noexcept;
    // Host parameters: the 59 parameters in their fixed order, then the not-automatable marks.
    void registerHostParameters();
    void readHostTransport() noexcept;

    /** Keeps the message thread outside its callbacks while the instance is built or taken apart on
        another thread (hosts may do either anywhere; on Linux the framework's message thread is its own):
        the members' timers and asynchronous calls run there, and stopping a timer does not wait for a
        callback that is already running. Declared first: taken before the members are built, released
        after they are gone. */
    class MessageThreadHold
    {
    public:
        MessageThreadHold() { take(); }
        void take();
        void release() noexcept { lock.reset(); }

    private:
        std::unique_ptr<juce::MessageManagerLock> lock;
    };

    MessageThreadHold messageThreadHold;
    QLPlayhead playhead;
    QLManager manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLProcessor)
};
