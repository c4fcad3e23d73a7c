#pragma once

#include "core/QLListenerList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/** Transport and step-timing state of one processor instance.

    Sync, playing, tempo, quantization and range are atomics that any thread may set; the audio thread
    derives the step timing from them in update(). Changes the views must hear of are raised as bits of
    an atomic flag word and turned into listener calls by flushNotifications() on the message thread. */
class QLPlayhead
{
public:
    /** Transport notifications; delivered on the message thread only. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void syncChanged (bool followingHost) {}
        virtual void playingChanged (bool playing) {}
        virtual void bpmChanged (double bpm) {}
        virtual void rangeChanged (const juce::Range<double>& range) {}
    };

    /** Bits of the change word. */
    enum ChangeFlag : uint32_t
    {
        syncFlag = 1,
        playingFlag = 2,
        bpmFlag = 4,
        rangeFlag = 8
    };

    static constexpr int numDivisions = 12;

    /** Fractions of a 4/4 bar by quantization index (7 = 1/16). */
    static constexpr std::array<double, numDivisions> divisions { 1.0,        1.0 / 2.0,  1.0 / 3.0,  1.0 / 4.0,
                                                                  1.0 / 6.0,  1.0 / 8.0,  1.0 / 12.0, 1.0 / 16.0,
                                                                  1.0 / 24.0, 1.0 / 32.0, 1.0 / 48.0, 1.0 / 64.0 };

    static constexpr double minBpm = 0.1;
    static constexpr double maxBpm = 999.0;
    static constexpr uint8_t defaultQuantizationIndex = 7;

    /** Largest sample position a host transport may set: far beyond any session, far below int64 overflow. */
    static constexpr double maxSamplePosition = 4.0e15;

    QLPlayhead();

    //==============================================================================
    /** Follow the host transport. Raises flag 1 on change. [any thread] */
    void setSync (bool shouldSync) noexcept;
    /** Transport running. Raises flag 2 on change. [any thread] */
    void setPlaying (bool shouldPlay) noexcept;
    /** Tempo in bpm; ignored unless finite and > 0, clamped to 0.1..999. Raises flag 4 on change. [any thread] */
    void setBpm (double newBpm) noexcept;
    /** Division index, clamped to 0..11. No flag. [any thread] */
    void setQuantizationIndex (uint8_t index) noexcept;
    /** Active range as first and last step index, stored as one unit. Raises flag 8 on change. [any thread] */
    void setSequenceRange (float start, float end) noexcept;

    /** Raises change bits for the manager's timer. [any thread] */
    void raiseFlags (uint32_t flags) noexcept { changeFlags.fetch_or (flags); }

    bool isSync() const noexcept { return sync.load(); }
    bool isPlaying() const noexcept { return playing.load(); }
    double getBpm() const noexcept { return bpm.load(); }
    uint8_t getQuantizationIndex() const noexcept { return quantizationIndex.load(); }
    /** Range start and end, the end raised to the start when smaller. */
    juce::Range<double> getSequenceRange() const noexcept;
    /** Sync set and not the standalone application. [any thread] */
    bool isFollowingHost() const noexcept;
    uint32_t getPendingFlags() const noexcept { return changeFlags.load(); }

    //==============================================================================
    /** Per-block recomputation of the derived timing. [audio thread, or prepare] */
    void update() noexcept;
    /** Timing computation from the last-seen tempo and index. [audio thread, or prepare] */
    void updateTiming (bool barLengthChanged, bool stepLengthChanged) noexcept;
    /** Turns raised flags into listener calls. [message thread] */
    void flushNotifications();

    /** Sets the sample position from a host value, clamped to +-maxSamplePosition; non-finite is ignored. */
    void setSamplePositionClamped (double position) noexcept;
    /** Advances the running positions by n samples. [audio thread] */
    void advance (int numSamples) noexcept;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    // Audio-thread fields (also written by prepare, which never runs beside processBlock).
    double sampleRate = 44100.0;
    int64_t samplePosition = 0;
    double ppqPosition = 0.0;
    bool hasPpqPosition = false;
    double samplesPerBar = 0.0;
    double samplesPerQuarter = 0.0;
    double stepLength = 0.0;
    double sequenceLength = 0.0;

private:
    static uint64_t packRange (float start, float end) noexcept;

    std::atomic<bool> sync;
    std::atomic<bool> playing { false };
    std::atomic<double> bpm { 120.0 };
    std::atomic<uint8_t> quantizationIndex { defaultQuantizationIndex };
    std::atomic<uint64_t> sequenceRange;
    std::atomic<uint32_t> changeFlags { 0 };

    double lastBpm = 120.0;
    uint8_t lastQuantizationIndex = defaultQuantizationIndex;
    float lastRangeStart = 0.0f;
    float lastRangeEnd = 1.0f;
    bool lastFollowingHost;
    bool lastPlaying = false;

    kiv::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (QLPlayhead)
};
