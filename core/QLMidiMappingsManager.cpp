#include "core/QLMidiMappingsManager.h"

#include "core/QLManager.h"
#include "core/QLPlayhead.h"

QLMidiMappingsManager::QLMidiMappingsManager (QLManager& m)
    : manager (m)
{
}

void QLMidiMappingsManager::acquireRealtimeTable() noexcept
{
}

void QLMidiMappingsManager::processMidiMessage (const juce::MidiMessageMetadata& message) noexcept
{
    const auto n = numReceived.load (std::memory_order_relaxed);

    if (n >= maxRecorded)
        return;

    auto& r = received[size_t (n)];
    for (int i = 0; i < 3; ++i)
        r.bytes[size_t (i)] = i < message.numBytes ? message.data[i] : 0;
    r.samplePosition = message.samplePosition;
    r.playheadPosition = manager.getPlayhead().samplePosition;
    numReceived.store (n + 1, std::memory_order_release);
}

void QLMidiMappingsManager::handleQueuedActions()
{
}
