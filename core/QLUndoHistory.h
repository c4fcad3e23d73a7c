#pragma once

#include "presets/QLQuickPresetState.h"
#include "sequencer/QLSequencer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <vector>

class QLProcessor;

/** The last 40 edits of one instance as pairs of whole-state snapshots, taken when the editor (or the preset
    library) closes a transaction, and the moves between them on undo and redo.

    Undo and redo asked for off the message thread, or inside processBlock, go into a 64-slot lock-free queue
    (63 requests at most; a full queue drops the request) that the manager's timer drains. Everything else
    runs on the message thread under the manager's lock; a state load on a host thread leaves the end of the
    host gestures and the discarding of queued requests to the timer. */
class QLUndoHistory
{
public:
    /** Edits kept; the oldest is dropped beyond this. */
    static constexpr int maxEntries = 40;
    /** Slots of the request queue; one always stays empty. */
    static constexpr int requestQueueSize = 64;

    /** Everything an undo step restores. Default-constructed it holds the sequencer's defaults. */
    struct Snapshot
    {
        QLSequencer::DrawCurves drawCurves;
        bool drawMode = false, binaryMode = false, snakeMode = false;
        bool snakePaused = false;
        QLSequencer::StepPatternState pattern;
        /** Tempo kept while not following the host; -1 while following. */
        double bpm = -1.0;
        juce::uint8 numSteps = 16;
        juce::uint8 rangeStart = 0, rangeEnd = 15;
        double dryWet = 1.0;
        double complexity = 0.55;
        double shuffle = 0.0;
        double smooth = 0.5;
        float minFilterFrequency = 50.0f, maxFilterFrequency = 1001.0f;
        float filterResonance = 7.0f;
        int filterType = 0;
        float driveValue = 0.7f;
        int driveAlgorithm = 0;
        bool effectLoaded = true;
        std::array<float, QLSequencer::numEffectControls> effectControls = QLSequencer::effectControlDefaults;
        float driveMix = 0.45f;
        bool driveActive = false;
        int signalChainOrder = 0;
        bool driveStereo = false, driveLink = false;
        juce::uint8 quantization = 5;
        juce::uint8 infinitySteps = 1;
        bool infinityActive = false;
        juce::uint8 motion = 0;
        juce::uint8 randomMode = 0;
        bool flowMode = false;
        bool stereoSequencerActive = true;
        bool lockStepsActive = false;
        bool disintegrationActive = false, disGrowActive = false;
        juce::uint8 disGrowSteps = 1;
        bool bypass = false;
        QLQuickPresetStates quickPresetStates {};
        juce::String quickPresetBankXml;
        juce::String loadedPresetName;

        /** Every field equal; numbers by ==, so a NaN never equals. All 32 points of each shape count. */
        bool operator== (const Snapshot& other) const;
        bool operator!= (const Snapshot& other) const { return ! operator== (other); }
    };

    struct Entry
    {
        Snapshot before, after;
    };

    /** Allocates the ring of entries once. [message thread] */
    explicit QLUndoHistory (QLProcessor& processor);

    /** Opens a transaction and takes its before-snapshot; nothing when one is open. [message thread] */
    void beginTransaction();
    /** Closes the open transaction, ends the host gestures it kept open and records the edit unless nothing
        changed; nothing when none is open. [message thread] */
    void commitTransaction();
    /** True while a transaction is open. [any thread] */
    bool isTransactionOpen() const noexcept { return transactionOpen.load(); }

    /** Commits an open transaction, then restores the state before the newest applied edit; nothing at the
        oldest state. Off the message thread or inside processBlock only queues the request. [any thread] */
    void undo();
    /** Commits an open transaction, then re-applies the next undone edit; nothing at the newest state. Off the
        message thread or inside processBlock only queues the request. [any thread] */
    void redo();

    /** Runs the queued undo and redo requests in order, after completing a reset made off the message thread.
        Called by the manager's timer. [message thread] */
    void handleQueuedRequests();

    /** Drops every entry, closes the transaction, ends open host gestures and discards queued requests; off the
        message thread the last two are left to the manager's timer. [any thread, manager lock held] */
    void reset();

    /** Stored entries, 0..40, and the entries currently applied (the undo pointer). [message thread] */
    int getNumEntries() const noexcept { return entryCount.load(); }
    int getPosition() const noexcept { return position.load(); }
    /** Undo or redo requests waiting for the timer. [any thread] */
    int getNumQueuedRequests() const noexcept { return requests.getNumReady(); }

private:
    enum Request : juce::uint8
    {
        undoRequest = 0,
        redoRequest = 1
    };

    Snapshot capture();
    void apply (const Snapshot& snapshot);
    void record();
    void step (bool forward);
    void queueRequest (Request request) noexcept;
    void endOpenGestures();
    Entry& entryAt (int index) noexcept { return entries[(size_t) ((baseIndex + index) % maxEntries)]; }

    QLProcessor& processor;
    std::vector<Entry> entries;
    Snapshot pendingBefore;
    int baseIndex = 0;
    // Written under the manager's lock, also by a reset on a host thread; read without it by the editor.
    std::atomic<int> entryCount { 0 };
    std::atomic<int> position { 0 };
    std::atomic<bool> transactionOpen { false };

    juce::AbstractFifo requests { requestQueueSize };
    std::array<juce::uint8, requestQueueSize> requestBuffer {};
    /** Requests the timer drops unread: those waiting when a reset ran off the message thread. */
    std::atomic<int> requestsToDiscard { 0 };
    /** A reset off the message thread left the open host gestures for the timer. */
    std::atomic<bool> gestureEndPending { false };

    JUCE_DECLARE_NON_COPYABLE (QLUndoHistory)
};
