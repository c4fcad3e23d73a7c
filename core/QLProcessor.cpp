/*
 * Connects the host to the sequencer, the playhead and the MIDI mappings. Construction registers
 * the host parameters in a fixed order and loads the start-up preset while the message thread is
 * held. Before playback, prepareToPlay() sets the sample rate and derives the timing from it. Each
 * block then refreshes the transport, takes a snapshot of the MIDI table and renders the audio in
 * pieces cut at the accepted MIDI events, so a message acts from its own sample onwards. State
 * travels as tagged XML in a binary block.
 */
#include "core/QLProcessor.h"

#include "core/QLConstants.h"
#include "core/QLExposedParameter.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLXmlGuard.h"
#include "presets/QLLibraryManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLEditor.h"

#include <atomic>
#include <cmath>
#include <limits>

// Above zero while the current thread is inside processBlockRealtime(). Being a counter, it stays
// raised if one block call is nested in another on the same thread; being thread-local, it is
// unaffected by audio running on other threads.
thread_local int processBlockDepth = 0;

namespace
{
    struct ProcessBlockDepthScope
    {
        ProcessBlockDepthScope() noexcept { ++processBlockDepth; }
        ~ProcessBlockDepthScope() { --processBlockDepth; }
    };

    // Decides which events may split the block and reach the mappings. Everything refused here is
    // skipped without cutting the audio.
    bool isAcceptedMidiEvent (const juce::MidiMessageMetadata& event, int numSamples) noexcept
    {
        // The length test has to come first, since the checks below read all three bytes.
        if (event.numBytes != 3 || event.data == nullptr)
            return false;

        // Masking off the low four bits ignores the channel: 0x93 becomes 0x90, a note-on. Channel
        // filtering is left to the mappings manager.
        const auto status = event.data[0] & 0xf0;

        if (status != 0x80 && status != 0x90 && status != 0xb0)
            return false;

        if (event.data[1] >= 0x80 || event.data[2] >= 0x80)
            return false;

        // An empty block has no valid sample index, so position 0 is let through; otherwise
        // controller moves sent with empty blocks would be lost.
        if (numSamples == 0)
            return event.samplePosition == 0;

        // A position at or past the end would make the caller render a piece reaching beyond the
        // buffer.
        return event.samplePosition >= 0 && event.samplePosition < numSamples;
    }
} // namespace

//==============================================================================
namespace
{
    // The framework's own message-thread test takes a mutex; hosts call parameter setters on their audio
    // thread, so the id is kept here and compared without a lock. Learnt from the message manager on
    // whichever thread builds an instance (hosts build them anywhere; the constructor holds the message
    // thread meanwhile).
    std::atomic<juce::Thread::ThreadID> messageThreadId { nullptr };

    // Does not create a message manager; without one, or without a thread id, the value stored
    // earlier stays in place.
    void rememberMessageThread()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            if (const auto id = mm->getCurrentMessageThread())
                messageThreadId.store (id);
    }
} // namespace

QLProcessor::QLProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , manager (*this, playhead)
{
    rememberMessageThread();

    // The standalone application registers no parameters, so getBypassParameter() returns null
    // there.
    if (! isStandalone())
        registerHostParameters();

    playhead.addListener (this);
    manager.getLibraryManager().loadStartupPreset();

    // The host reads the start-up sound from the parameters when it first asks for them. Edit notices for
    // it would stand as the user's edits, and the manager's timer would deliver them on the message thread
    // while a host that builds the instance on another thread may still be setting it up.
    for (auto* parameter : getParameters())
        if (auto* exposed = dynamic_cast<QLExposedParameter*> (parameter))
            exposed->takeNotifyPending();

    // Comes last so that all the set-up above runs while the message thread is held.
    messageThreadHold.release();
}

QLProcessor::~QLProcessor()
{
    // The playhead calls its listeners on the message thread, so holding that thread first keeps a
    // notification from running while this object is being removed from the list.
    messageThreadHold.take();
    playhead.removeListener (this);
}

void QLProcessor::MessageThreadHold::take()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // Waits for the message thread only when there is one and the caller is not already on it. A
    // second call while the lock is held does nothing.
    if (lock == nullptr && mm != nullptr && ! mm->isThisTheMessageThread())
        lock = std::make_unique<juce::MessageManagerLock>();
}

// Host parameters
void QLProcessor::registerHostParameters()
{
    using Factory = QLSequencer::HostParameterFactory;

    // Registration order is the host's parameter index: never reorder.
    static constexpr std::array<Factory, 36> firstRun { {
        &QLSequencer::getFilterDryWetParameter,
        &QLSequencer::getShuffleParameter,
        &QLSequencer::getSmoothParameter,
        &QLSequencer::getComplexityParameter,
        &QLSequencer::getNumOfStepsInSequencer,
        &QLSequencer::getQuantizationParameter,
        &QLSequencer::getMotionParameter,
        &QLSequencer::getInfinityStepsParameter,
        &QLSequencer::getInfinityActiveParameter,
        &QLSequencer::getDisActiveParameter,
        &QLSequencer::getDisGrowActiveParameter,
        &QLSequencer::getDisGrowStepsParameter,
        &QLSequencer::getStereoSequencerActiveParameter,
        &QLSequencer::getLockStepsActiveParameter,
        &QLSequencer::getBypassParameter,
        &QLSequencer::getFilterMinFrequencyParameter,
        &QLSequencer::getFilterMaxFrequencyParameter,
        &QLSequencer::getFilterResonanceParameter,
        &QLSequencer::getDrive1ValueParameter,
        &QLSequencer::getDrive1MixParameter,
        &QLSequencer::getDrive1ActiveParameter,
        &QLSequencer::getDrive1PrePostParameter,
        &QLSequencer::getDrive1StereoParameter,
        &QLSequencer::getDrive1LinkParameter,
        &QLSequencer::getDrive2ValueParameter,
        &QLSequencer::getDrive2MixParameter,
        &QLSequencer::getDrive2ActiveParameter,
        &QLSequencer::getDrive2PrePostParameter,
        &QLSequencer::getDrive2StereoParameter,
        &QLSequencer::getDrive2LinkParameter,
        &QLSequencer::getFilterTypeParameter,
        &QLSequencer::getFlowModeParameter,
        &QLSequencer::getRandomTypeParameter,
        &QLSequencer::getDrawModeParameter,
        &QLSequencer::getDrive1AlgorithmParameter,
        &QLSequencer::getDrive2AlgorithmParameter,
    } };

    auto& sequencer = manager.getSequencer();

    // These take indices 0 to 35. release() hands each parameter over to the processor, which owns
    // it from then on.
    for (const auto factory : firstRun)
        addParameter ((sequencer.*factory)().release());

    // Indices 36 to 39 for the first effect slot; the next loop gives 40 to 43 to the second.
    for (int control = 0; control < 4; ++control)
        addParameter (sequencer.getEffectControlParameter (0, control).release());

    for (int control = 0; control < 4; ++control)
        addParameter (sequencer.getEffectControlParameter (1, control).release());

    // This and the five lines after it take indices 44 to 49.
    addParameter (sequencer.getSignalChainOrderParameter().release());
    addParameter (sequencer.getBinaryModeParameter().release());
    addParameter (sequencer.getSnakeModeParameter().release());
    addParameter (sequencer.getSnakePauseParameter().release());
    addParameter (sequencer.getEffectLoadedParameter (0).release());
    addParameter (sequencer.getEffectLoadedParameter (1).release());

    // The remaining effect controls start at index 50. Merging them into the two loops above would
    // shift every index from 40 on and break automation saved by hosts.
    for (int control = 4; control < QLSequencer::numEffectControls; ++control)
        addParameter (sequencer.getEffectControlParameter (0, control).release());

    for (int control = 4; control < QLSequencer::numEffectControls; ++control)
        addParameter (sequencer.getEffectControlParameter (1, control).release());

    addParameter (sequencer.getFreezeParameter().release());
    addParameter (sequencer.getFilterPositionParameter().release());
    addParameter (sequencer.getFilterDepthParameter().release());

    // The second drive and effect slot does not run: its parameters keep their places but ignore the host.
    const auto& parameters = getParameters();

    // Runs after the last addParameter() because it looks parameters up by their final index.
    for (const auto index : notAutomatableParameterIndices)
        if (auto* parameter = dynamic_cast<QLExposedParameter*> (parameters[index]))
            parameter->setNotAutomatable (true);
}

juce::AudioProcessorParameter* QLProcessor::getBypassParameter() const
{
    // The host's own bypass switch is this parameter, faded and aligned to the reported latency.
    const auto& parameters = getParameters();
    return juce::isPositiveAndBelow (bypassParameterIndex, parameters.size()) ? parameters[bypassParameterIndex]
                                                                              : nullptr;
}

bool QLProcessor::isStandalone() noexcept
{
    // JUCE sets this function pointer only in a program built as an application; in a plug-in it
    // stays null.
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

bool QLProcessor::isMessageThreadOutsideAudio() noexcept
{
    // A host may render on its message thread. Such a call counts as audio work, so the answer is
    // false even though the thread id would match.
    if (processBlockDepth != 0)
        return false;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return false;

    if (const auto known = messageThreadId.load())
        return juce::Thread::getCurrentThreadId() == known;

    // Reached only while no thread id has been stored yet.
    return mm->isThisTheMessageThread();
}

//==============================================================================
const juce::String QLProcessor::getName() const
{
    return "Veltrace 2";
}

void QLProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    playhead.sampleRate = sampleRate;
    playhead.update();
    // update() does not watch the sample rate, so a change of rate alone would leave the old
    // lengths standing. At 120 bpm, going from 44100 to 48000 Hz must move the bar from 88200 to
    // 96000 samples.
    playhead.updateTiming (true, true);

    auto& sequencer = manager.getSequencer();
    sequencer.prepareToPlay (maximumBlockSize, getTotalNumOutputChannels(), sampleRate);
    setLatencySamples (sequencer.getDriveLatencySamples());
}

void QLProcessor::releaseResources()
{
}

// Copies the host's play state, tempo and position into the playhead, preferring the musical
// position and falling back to the sample time. If the host supplies neither, the transport is
// treated as stopped.
void QLProcessor::readHostTransport() noexcept
{
    auto* hostPlayHead = getPlayHead();
    const auto position =
        hostPlayHead != nullptr ? hostPlayHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (! position.hasValue())
    {
        playhead.setPlaying (false);
        return;
    }

    playhead.setPlaying (position->getIsPlaying());

    if (const auto hostBpm = position->getBpm())
        playhead.setBpm (*hostBpm); // ignores non-positive and non-finite tempi, clamps the rest

    // Has to follow the tempo and precede the position: the conversion from quarters below uses
    // samplesPerQuarter, which would otherwise still belong to the previous tempo.
    playhead.update();

    const auto ppq = position->getPpqPosition();
    const auto timeInSamples = position->getTimeInSamples();

    if (ppq.hasValue() && std::isfinite (*ppq))
    {
        playhead.ppqPosition = juce::jlimit (-QLPlayhead::maxSamplePosition, QLPlayhead::maxSamplePosition, *ppq);
        playhead.hasPpqPosition = true;

        // A sample time of 0 is believed only when the musical position is 0 too. With 0 samples
        // but 4 quarters, the position is computed instead: 4 * 22050 = 88200 at 120 bpm and 44100
        // Hz.
        if (timeInSamples.hasValue() && (*timeInSamples != 0 || playhead.ppqPosition == 0.0))
            playhead.setSamplePositionClamped (double (*timeInSamples));
        else
            playhead.setSamplePositionClamped (std::floor (playhead.ppqPosition * playhead.samplesPerQuarter));
    }
    else if (timeInSamples.hasValue())
    {
        playhead.setSamplePositionClamped (double (*timeInSamples));
    }
    else
    {
        playhead.setPlaying (false);
    }
}

void QLProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockRealtime (buffer, midi);
}

void QLProcessor::processBlockRealtime (juce::AudioBuffer<float>& buffer,
                                        juce::MidiBuffer& midi) noexcept VELTRACE_NONBLOCKING
{
    const juce::ScopedNoDenormals noDenormals;
    const ProcessBlockDepthScope depthScope;

    playhead.update();
    // Cleared for every block so that a musical position counts only if the host supplies one this
    // time.
    playhead.hasPpqPosition = false;

    if (playhead.isFollowingHost())
        readHostTransport();

    auto& mappings = manager.getMidiMappingsManager();
    // Taken once per block, so all events of the block are matched against the same assignments.
    mappings.acquireRealtimeTable();

    // Kept because rendering in pieces moves both positions; they are put back at the end when the
    // host drives the transport.
    const auto startSamplePosition = playhead.samplePosition;
    const auto startPpqPosition = playhead.ppqPosition;
    const auto startedFollowingHost = playhead.isFollowingHost();

    const auto numSamples = buffer.getNumSamples();
    int processedUpTo = 0;
    int examined = 0;

    for (const auto event : midi)
    {
        // Refused events count towards the limit too. Once it is passed, the remaining events are
        // dropped, but the rest of the audio is still rendered after the loop.
        if (++examined > maxMidiEventsPerBlock)
            break;

        if (! isAcceptedMidiEvent (event, numSamples))
            continue;

        // Audio before the event is rendered with the old settings. Events at 100, 100 and 300 in
        // a block of 512 give pieces of 100, 200 and 212 samples; the second event at 100 adds no
        // empty piece.
        if (event.samplePosition > processedUpTo)
        {
            processPiece (buffer, processedUpTo, event.samplePosition - processedUpTo);
            processedUpTo = event.samplePosition;
        }

        mappings.processMidiMessage (event);
        // The message may have changed tempo, quantization or play state, and the next piece needs
        // timing derived from the new values.
        playhead.update();
    }

    if (processedUpTo < numSamples)
        processPiece (buffer, processedUpTo, numSamples - processedUpTo);

    // Under host sync the position belongs to the host, so the advance made within the block is
    // undone. If a message switched sync off midway, the advanced position is kept and free
    // running carries on from there.
    if (startedFollowingHost && playhead.isFollowingHost())
    {
        playhead.samplePosition = startSamplePosition;
        playhead.ppqPosition = startPpqPosition;
    }
}

void QLProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());

    // A view of the host's memory: at most two channel pointers, no allocation.
    juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
    manager.getSequencer().process (piece);
    // Moves on only after rendering, so during process() the playhead stands at the first sample
    // of the piece.
    playhead.advance (length);
}

double QLProcessor::getTailLengthSeconds() const
{
    // Tells the host that sound may continue indefinitely after the input stops.
    return std::numeric_limits<double>::infinity();
}

bool QLProcessor::acceptsMidi() const
{
    return true;
}

bool QLProcessor::producesMidi() const
{
    return false;
}

bool QLProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* QLProcessor::createEditor()
{
    return new QLEditor (*this);
}

bool QLProcessor::hasEditor() const
{
    return true;
}

int QLProcessor::getNumPrograms()
{
    return 1;
}

int QLProcessor::getCurrentProgram()
{
    return 0;
}

void QLProcessor::setCurrentProgram (int)
{
}

const juce::String QLProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String ("Default") : juce::String();
}

void QLProcessor::changeProgramName (int, const juce::String&)
{
}

void QLProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (pluginStateTag);
    manager.saveStateToXml (&state, false);
    copyXmlToBinary (state, destData);
}

void QLProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Checked before the cast below, where a negative size would turn into a huge unsigned one.
    if (sizeInBytes <= 0)
        return;

    // The guarded parser, never the framework's own, which reads past its buffer on malformed UTF-8.
    const auto xml = QLXmlGuard::parseBinary (data, (size_t) sizeInBytes);

    // Data that cannot be parsed, or whose root tag differs from the one getStateInformation()
    // writes, leaves the current state as it is.
    if (xml != nullptr && xml->hasTagName (pluginStateTag))
        manager.loadStateFromXml (xml.get(), false);
}

bool QLProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    // Input and output must match, so mono to stereo is refused.
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QLProcessor();
}
