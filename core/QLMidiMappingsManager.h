#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

class QLManager;

/** MIDI learn and the mapping table. This first form records the messages the audio thread hands it,
    in a fixed buffer, so the block splitting can be observed. */
class QLMidiMappingsManager
{
public:
    /** One message handed over by processBlock. */
    struct ReceivedMessage
    {
        std::array<juce::uint8, 3> bytes {};
        int samplePosition = 0;
        /** The playhead's running position when the message was handed over: the pieces before it
            have advanced it, so it shows where the block was split. */
        juce::int64 playheadPosition = 0;
    };

    static constexpr int maxRecorded = 8192;

    explicit QLMidiMappingsManager (QLManager& manager);

    /** Refreshes the audio-side copy of the mapping table without locking. [audio thread] */
    void acquireRealtimeTable() noexcept;

    /** Matches one accepted message against the mappings. [audio thread] */
    void processMidiMessage (const juce::MidiMessageMetadata& message) noexcept;

    /** Completes what the audio thread queued. [message thread] */
    void handleQueuedActions();

    /** Messages received since the last clear, oldest first. Not while audio runs. */
    int getNumReceived() const noexcept { return numReceived.load(); }
    const ReceivedMessage& getReceived (int index) const noexcept { return received[size_t (index)]; }
    void clearReceived() noexcept { numReceived.store (0); }

private:
    QLManager& manager;
    std::array<ReceivedMessage, maxRecorded> received {};
    std::atomic<int> numReceived { 0 };
};
