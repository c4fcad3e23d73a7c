#pragma once

#include "core/QLListenerList.h"
#include "core/QLMidiMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

class QLManager;

/** The assignment of MIDI controllers and notes to the 85 controls and actions MIDI can drive, the input
    channel filter, MIDI learn, and the lock-free copy of the assignments that the audio thread matches
    against.

    Every edit runs under one recursive lock, republishes the audio-side table through a sequence counter
    and then notifies the listeners after the lock is released, so a listener (or a thread that already
    holds the manager's lock) can never close a lock cycle through this object. The audio thread takes no
    lock: it refreshes its private snapshot once per block and captures MIDI learn with atomic exchanges.

    Edits may come from the message thread or a host thread (state loads), never from the audio thread;
    listener calls made off the message thread are queued to it. */
class QLMidiMappingsManager
{
public:
    /** Table and channel notifications; delivered on the message thread only. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The input channel changed; the argument is the channel current at delivery. */
        virtual void midiInputChannelChanged (int channel) {}
        /** Any entry of the table changed. */
        virtual void mappingsChanged() {}
    };

    static constexpr int numMappings = 85;
    static constexpr int maxChannel = 16;

    /** Bit 16 of a packed word: the entry answers controllers. Bits 0..7 hold the controller, 8..15 the
        note, each 255 when outside 0..127. */
    static constexpr uint32_t ccModeBit = 1u << 16;
    static constexpr uint32_t unassignedByte = 255;

    /** The published form of the table: one packed word per entry and the channel filter. */
    struct RealtimeTable
    {
        std::array<uint32_t, numMappings> words {};
        int channel = 0;

        bool operator== (const RealtimeTable& other) const noexcept
        {
            return words == other.words && channel == other.channel;
        }
        bool operator!= (const RealtimeTable& other) const noexcept { return ! operator== (other); }
    };

    /** One action handed from the audio thread to the message thread. */
    struct PendingAction
    {
        /** Table index 0..84. */
        int controlIndex = 0;
        /** 0..127: the controller value, 127 for a note-on, 0 for a note-off. */
        int value = 0;
        /** The message was a control change. */
        bool isCC = true;
        /** The sequencer's clock generation when the message arrived. */
        int sequencerGeneration = 0;
        /** The step playing when the message arrived, -1 when the step clock was not running. */
        int playingStep = -1;
    };

    /** Builds the 85 unassigned entries, channel 0, and publishes the table once. [message thread] */
    explicit QLMidiMappingsManager (QLManager& manager);
    /** Detaches pending popup callbacks first, so an answer arriving later does nothing. [message thread] */
    ~QLMidiMappingsManager();

    //==============================================================================
    /** Channel filter: below 1 gives 0 (any channel), above 16 gives 16. Notifies only on change.
        [any thread but audio] */
    void setMidiInputChannel (int channel);
    /** Unassigns every entry, keeping each one's mode, and ends learning. [any thread but audio] */
    void resetMappingsList();
    /** Switches an entry between controllers (true) and notes. Index outside 0..84 or unchanged: nothing.
        [any thread but audio] */
    void setCCModeActiveWithIndex (int index, bool ccMode);
    /** Stores a controller number as given (255 unassigns). Index outside 0..84 or unchanged: nothing.
        [any thread but audio] */
    void setControllerCC (int index, int cc);
    /** Stores a note number as given (255 unassigns). Index outside 0..84 or unchanged: nothing.
        [any thread but audio] */
    void setControllerNote (int index, int note);
    /** Unassigns both numbers of an entry and ends learning; notifies even when nothing was assigned.
        [any thread but audio] */
    void clearMidiAssignment (int index);
    /** Sets the controller (isCC) or note of an entry and selects that mode; the other number is kept.
        [any thread but audio] */
    void assignControllerNumber (int index, int number, bool isCC);

    /** Arms MIDI learn for one mappable control, replacing a learn in progress. [message thread] */
    void startMidiLearn (int controlIndex);
    /** Completes a learn with a captured number: assigns it, or asks whether to take it from the first
        other control that answers it (the answer, on the message thread, acts only while this object
        exists). Learning ends either way. [message thread] */
    void addMappingToList (int number, bool isCC);

    //==============================================================================
    /** Writes the "MidiMappings" child and the "midiInputChannel" attribute into parent; nothing for a
        preset or a null parent. [any thread but audio] */
    void saveToXml (juce::XmlElement* parent, bool preset);
    /** Reads what saveToXml writes; nothing for a preset or a null parent. Ends learning. [any thread but audio] */
    void loadFromXml (const juce::XmlElement* parent, bool preset);

    //==============================================================================
    /** A copy of one entry; a default entry with controlIndex -1 for an index outside 0..84. [any thread but audio] */
    QLMidiMapping getMapping (int index) const;
    /** 0 for any channel, else 1..16. [any thread but audio] */
    int getMidiInputChannel() const;
    /** True while a learn is in progress. [any thread but audio] */
    bool isLearning() const;
    /** The control being learned (meaningful while learning). [any thread but audio] */
    int getLearnControlIndex() const;

    /** The control identifier of a table index 0..84; empty outside. [any thread] */
    static const juce::String& getControlId (int index);
    /** False for the second drive slot (38..43) and the second effect slot (72..75, 79..81) and for
        indices outside 0..84: such entries are never learned, matched or stored. [any thread] */
    static bool isMappable (int index) noexcept;
    /** The name shown for a control: the lo-fi rate and tone of each effect slot get their own names,
        every other identifier has each "_" shown as a space. [any thread] */
    static juce::String getControlDisplayName (const juce::String& controlId);
    /** The packed real-time word of an entry. [any thread] */
    static uint32_t packMapping (const QLMidiMapping& mapping) noexcept;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    /** Refreshes the audio-side snapshot from the published table without locking or waiting; a
        publication overlapping the copy takes effect on a later call. [audio thread] */
    void acquireRealtimeTable() noexcept;
    /** The audio-side snapshot last acquired. [audio thread] */
    const RealtimeTable& getAudioSideTable() const noexcept { return audioSide; }

    /** Takes one incoming message: for a 3-byte note or controller message that passes the channel
        filter either captures an armed learn or applies the first matching entry (in the fixed scan
        order) through performRealtimeAction, else queueAction. Takes no lock, allocates nothing.
        [audio thread] */
    void processMidiMessage (const juce::MidiMessageMetadata& message) noexcept;

    /** Applies a control that is safe to change on the audio thread (value 0..127; note-on 127, note-off 0)
        and returns true; false for every other index, including those outside 0..84. [audio thread] */
    bool performRealtimeAction (int controlIndex, int value, bool isCC) noexcept;
    /** Hands any other action to the message thread, stamped with the sequencer's clock generation: a
        zero-valued trigger is dropped, complexity and momentary remix keep only their latest request, the
        rest go to a ring of at most maxQueuedActions (a full ring drops the new action). [audio thread] */
    void queueAction (int controlIndex, int value, bool isCC) noexcept;

    /** Completes a learn captured by the audio thread, performs up to maxActionsPerTick queued actions
        through QLManager::performMidiAction (no lock held), then the latest complexity and momentary remix
        requests. Called first in every manager timer tick. [message thread] */
    void handleQueuedActions();

    /** Ring slots and the most actions it holds. */
    static constexpr int actionQueueSlots = 257;
    static constexpr int maxQueuedActions = actionQueueSlots - 1;
    /** Queued actions performed by one drain. */
    static constexpr int maxActionsPerTick = 32;

    /** Actions waiting in the ring. [any thread] */
    int getNumQueuedActions() const noexcept;

private:
    /** What an operation has to tell the listeners once the lock is released. */
    struct Notices
    {
        bool channel = false;
        bool mappings = false;
    };

    /** A learned number that another control already answers. */
    struct Conflict
    {
        int conflictingIndex;
        int learnedIndex;
        int number;
        bool isCC;
    };

    static bool isValidIndex (int index) noexcept { return index >= 0 && index < numMappings; }

    // Callers hold the lock.
    void publishRealtimeTable() noexcept;
    void endLearning() noexcept;
    bool storeChannel (int channel) noexcept;
    void storeAssignment (int index, int number, bool isCC) noexcept;
    std::optional<Conflict> completeLearn (int number, bool isCC, Notices& notices);

    // Callers hold no lock.
    void notify (Notices notices);
    void askToOverwrite (const Conflict& conflict);

    bool captureLearn (int number, bool isCC) noexcept;
    void completeCapturedLearn();

    // Audio side: owned by the audio thread alone.
    RealtimeTable audioSide;

    // Published table: written under the lock, read by the audio thread through the sequence counter.
    alignas (64) std::array<std::atomic<uint32_t>, numMappings> realtimeWords;
    std::atomic<int> realtimeChannel { 0 };
    std::atomic<int> realtimeSequence { 0 };

    std::atomic<int> learnCounter { 1 };
    /** 0, or learnCounter * 256 + control index + 1. */
    std::atomic<juce::int64> armedLearn { 0 };
    /** 0, or armedLearn * 65536 + number * 256 + kind (3 controller, 2 note). */
    std::atomic<juce::int64> learnResult { 0 };

    // Single-producer (audio thread), single-consumer (message thread) ring of handed-over actions.
    std::array<PendingAction, actionQueueSlots> actionQueue {};
    const int actionQueueCapacity = actionQueueSlots;
    std::atomic<int> actionReadPosition { 0 };
    std::atomic<int> actionWritePosition { 0 };
    /** 0, or generation * 256 + 2 (on) or 1 (off); the latest request wins. */
    std::atomic<juce::int64> pendingMidiInstant { 0 };
    /** 0, or generation * 256 + value + 1; the latest request wins. */
    std::atomic<juce::int64> pendingMidiComplexity { 0 };

    QLManager& manager;
    mutable juce::CriticalSection lock;
    kiv::ListenerList<Listener> listeners;
    int midiInputChannel = 0;
    int learnControlIndex = 0;
    bool learning = false;
    std::array<QLMidiMapping, numMappings> mappings;

    juce::WeakReference<QLMidiMappingsManager>::Master masterReference;
    friend class juce::WeakReference<QLMidiMappingsManager>;

    static_assert (std::atomic<juce::int64>::is_always_lock_free, "learn words are exchanged on the audio thread");

    JUCE_DECLARE_NON_COPYABLE (QLMidiMappingsManager)
};
