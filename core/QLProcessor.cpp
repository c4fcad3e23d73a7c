#include "core/QLProcessor.h"

#include "core/QLConstants.h"
#include "core/QLMidiMappingsManager.h"
#include "presets/QLLibraryManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLEditor.h"

#include <cmath>
#include <limits>

thread_local int processBlockDepth = 0;

namespace
{
    struct ProcessBlockDepthScope
    {
        ProcessBlockDepthScope() noexcept { ++processBlockDepth; }
        ~ProcessBlockDepthScope() { --processBlockDepth; }
    };

    bool isAcceptedMidiEvent (const juce::MidiMessageMetadata& event, int numSamples) noexcept
    {
        if (event.numBytes != 3 || event.data == nullptr)
            return false;

        const auto status = event.data[0] & 0xf0;

        if (status != 0x80 && status != 0x90 && status != 0xb0)
            return false;

        if (event.data[1] >= 0x80 || event.data[2] >= 0x80)
            return false;

        if (numSamples == 0)
            return event.samplePosition == 0;

        return event.samplePosition >= 0 && event.samplePosition < numSamples;
    }
} // namespace

//==============================================================================
QLProcessor::QLProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , manager (*this, playhead)
{
    playhead.addListener (this);
    manager.getLibraryManager().loadStartupPreset();
}

QLProcessor::~QLProcessor()
{
    playhead.removeListener (this);
}

bool QLProcessor::isStandalone() noexcept
{
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

bool QLProcessor::isMessageThreadOutsideAudio() noexcept
{
    if (processBlockDepth != 0)
        return false;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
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
    playhead.updateTiming (true, true);

    auto& sequencer = manager.getSequencer();
    sequencer.prepareToPlay (maximumBlockSize, getTotalNumOutputChannels(), sampleRate);
    setLatencySamples (sequencer.getDriveLatencySamples());
}

void QLProcessor::releaseResources()
{
}

void QLProcessor::readHostTransport() noexcept
{
    auto* hostPlayHead = getPlayHead();
    const auto position = hostPlayHead != nullptr ? hostPlayHead->getPosition()
                                                  : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (! position.hasValue())
    {
        playhead.setPlaying (false);
        return;
    }

    playhead.setPlaying (position->getIsPlaying());

    if (const auto hostBpm = position->getBpm())
        playhead.setBpm (*hostBpm); // ignores non-positive and non-finite tempi, clamps the rest

    playhead.update();

    const auto ppq = position->getPpqPosition();
    const auto timeInSamples = position->getTimeInSamples();

    if (ppq.hasValue() && std::isfinite (*ppq))
    {
        playhead.ppqPosition = juce::jlimit (-QLPlayhead::maxSamplePosition, QLPlayhead::maxSamplePosition, *ppq);
        playhead.hasPpqPosition = true;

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
    const juce::ScopedNoDenormals noDenormals;
    const ProcessBlockDepthScope depthScope;

    playhead.update();
    playhead.hasPpqPosition = false;

    if (playhead.isFollowingHost())
        readHostTransport();

    auto& mappings = manager.getMidiMappingsManager();
    mappings.acquireRealtimeTable();

    const auto startSamplePosition = playhead.samplePosition;
    const auto startPpqPosition = playhead.ppqPosition;
    const auto startedFollowingHost = playhead.isFollowingHost();

    const auto numSamples = buffer.getNumSamples();
    int processedUpTo = 0;
    int examined = 0;

    for (const auto event : midi)
    {
        if (++examined > maxMidiEventsPerBlock)
            break;

        if (! isAcceptedMidiEvent (event, numSamples))
            continue;

        if (event.samplePosition > processedUpTo)
        {
            processPiece (buffer, processedUpTo, event.samplePosition - processedUpTo);
            processedUpTo = event.samplePosition;
        }

        mappings.processMidiMessage (event);
        playhead.update();
    }

    if (processedUpTo < numSamples)
        processPiece (buffer, processedUpTo, numSamples - processedUpTo);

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
    playhead.advance (length);
}

double QLProcessor::getTailLengthSeconds() const
{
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
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml != nullptr && xml->hasTagName (pluginStateTag))
        manager.loadStateFromXml (xml.get(), false);
}

bool QLProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QLProcessor();
}
