/*
 * Keeps undo and redo as pairs of whole-state snapshots in a ring of entries. beginTransaction
 * captures the state before an edit; commitTransaction captures it again and stores the pair only
 * when the two differ. A step then applies the before or after half of the entry next to position.
 * This work runs under the manager's lock, with atomics allowing cheap checks ahead of it. An undo
 * or redo called off the message thread or inside processBlock is queued, and a reset there leaves
 * its gesture and queue work pending; handleQueuedRequests finishes both.
 */
#include "core/QLUndoHistory.h"

#include "core/QLExposedParameter.h"
#include "core/QLProcessor.h"
#include "dsp/QLDriveProcessor.h"
#include "presets/QLLibraryManager.h"

namespace
{
    // Covers the snap and grid settings too, so changing the grid alone counts as an edit. A field
    // left out here would make a change to it look like no change.
    bool sameCurves (const QLSequencer::DrawCurves& a, const QLSequencer::DrawCurves& b)
    {
        return a.left == b.left && a.right == b.right && a.sourceLeft == b.sourceLeft && a.sourceRight == b.sourceRight
               && a.sourceValid == b.sourceValid && a.snapX == b.snapX && a.snapY == b.snapY && a.gridX == b.gridX
               && a.gridY == b.gridY;
    }

    // Two patterns with equal steps but different remix orders are different states.
    bool samePattern (const QLSequencer::StepPatternState& a, const QLSequencer::StepPatternState& b)
    {
        return a.left == b.left && a.right == b.right && a.sourceLeft == b.sourceLeft && a.sourceRight == b.sourceRight
               && a.remixOrderLeft == b.remixOrderLeft && a.remixOrderRight == b.remixOrderRight;
    }
} // namespace

// Decides in record whether a transaction changed anything. A new Snapshot field has to be added
// here as well as in capture and apply, or an edit that touches only that field is never recorded.
bool QLUndoHistory::Snapshot::operator== (const Snapshot& o) const
{
    return sameCurves (drawCurves, o.drawCurves) && drawMode == o.drawMode && binaryMode == o.binaryMode
           && snakeMode == o.snakeMode && snakePaused == o.snakePaused && samePattern (pattern, o.pattern)
           && bpm == o.bpm && numSteps == o.numSteps && rangeStart == o.rangeStart && rangeEnd == o.rangeEnd
           && dryWet == o.dryWet && complexity == o.complexity && shuffle == o.shuffle && smooth == o.smooth
           && minFilterFrequency == o.minFilterFrequency && maxFilterFrequency == o.maxFilterFrequency
           && filterResonance == o.filterResonance && filterType == o.filterType && driveValue == o.driveValue
           && driveAlgorithm == o.driveAlgorithm && effectLoaded == o.effectLoaded && effectControls == o.effectControls
           && driveMix == o.driveMix && driveActive == o.driveActive && signalChainOrder == o.signalChainOrder
           && driveStereo == o.driveStereo && driveLink == o.driveLink && quantization == o.quantization
           && infinitySteps == o.infinitySteps && infinityActive == o.infinityActive && motion == o.motion
           && randomMode == o.randomMode && flowMode == o.flowMode && stereoSequencerActive == o.stereoSequencerActive
           && lockStepsActive == o.lockStepsActive && disintegrationActive == o.disintegrationActive
           && disGrowActive == o.disGrowActive && disGrowSteps == o.disGrowSteps && bypass == o.bypass
           && sameQuickPresetStates (quickPresetStates, o.quickPresetStates)
           && quickPresetBankXml == o.quickPresetBankXml && loadedPresetName == o.loadedPresetName;
}

//==============================================================================
QLUndoHistory::QLUndoHistory (QLProcessor& p)
    : processor (p)
    , entries ((size_t) maxEntries)
{
}

// A begin while a transaction is open does nothing, so the first before-snapshot stands and the
// edits up to the commit become one entry.
void QLUndoHistory::beginTransaction()
{
    if (transactionOpen.load())
        return;

    const juce::ScopedLock sl (processor.getManager().getLock());

    // Tested again because another thread may have opened a transaction while this one waited for
    // the lock.
    if (transactionOpen.load())
        return;

    pendingBefore = capture();
    // Set after pendingBefore is complete, because other calls test this flag before they take the
    // lock.
    transactionOpen.store (true);
}

void QLUndoHistory::commitTransaction()
{
    if (! transactionOpen.load())
        return;

    const juce::ScopedLock sl (processor.getManager().getLock());

    // A state load on a host thread may have reset the history while this waited for the lock: its
    // before-snapshot is then of the state that the load replaced.
    if (! transactionOpen.exchange (false))
        return;

    // Comes before record, which may return early, so gestures are ended even when the transaction
    // changed nothing.
    endOpenGestures();
    record();
}

// Runs under the lock taken by commitTransaction and relies on pendingBefore from the matching
// beginTransaction.
void QLUndoHistory::record()
{
    const auto after = capture();

    if (after == pendingBefore)
        return;

    // New edits discard the undone ones; beyond the limit the oldest goes.
    auto count = position.load();

    if (count == maxEntries)
    {
        // The ring start moves on by one instead of shifting the snapshots; with a limit of 3, a
        // baseIndex of 2 wraps to 0. The count then drops by one so that the new entry takes the
        // last place.
        baseIndex = (baseIndex + 1) % maxEntries;
        count = maxEntries - 1;
    }

    auto& entry = entryAt (count);
    entry.before = pendingBefore;
    entry.after = after;

    // Both counters end just past the new entry. With 5 entries and position 2, the new one goes
    // to index 2 and both become 3, so the old entries 3 and 4 can no longer be redone.
    entryCount.store (count + 1);
    position.store (count + 1);
}

//==============================================================================
void QLUndoHistory::undo()
{
    step (false);
}

void QLUndoHistory::redo()
{
    step (true);
}

// Position counts the entries currently applied. At position 3, undo applies the before half of
// entry 2 and leaves position 2; redo then applies the after half of entry 2 and returns to 3. At
// either end of the history the call changes nothing.
void QLUndoHistory::step (bool forward)
{
    if (! QLProcessor::isMessageThreadOutsideAudio())
    {
        queueRequest (forward ? redoRequest : undoRequest);
        return;
    }

    const juce::ScopedLock sl (processor.getManager().getLock());
    // Closes an edit still in progress so that undo reverts that edit first. If it did change
    // something, record has discarded the undone entries, and a redo finds nothing to apply. The
    // lock is re-entrant, so commitTransaction can take it again.
    commitTransaction();

    const auto current = position.load();

    if (forward)
    {
        if (current < entryCount.load())
        {
            apply (entryAt (current).after);
            position.store (current + 1);
        }
    }
    else if (current > 0)
    {
        position.store (current - 1);
        apply (entryAt (current - 1).before);
    }
}

// Takes no lock and allocates nothing, since the caller may be inside processBlock.
void QLUndoHistory::queueRequest (Request request) noexcept
{
    int start1, size1, start2, size2;
    requests.prepareToWrite (1, start1, size1, start2, size2);

    // A full queue drops the request.
    if (size1 + size2 == 0)
        return;

    // The fifo may offer its free slot in either region, depending on where the buffer wraps, so
    // the index comes from the one that is not empty.
    requestBuffer[(size_t) (size1 > 0 ? start1 : start2)] = (juce::uint8) request;
    requests.finishedWrite (1);
}

void QLUndoHistory::handleQueuedRequests()
{
    // Lets a call with nothing to do return without competing for the lock.
    if (! gestureEndPending.load() && requestsToDiscard.load() == 0 && requests.getNumReady() == 0)
        return;

    const juce::ScopedLock sl (processor.getManager().getLock());

    // What a reset on a host thread left: the gestures it could not end and the requests it could not drop.
    if (gestureEndPending.exchange (false))
        endOpenGestures();

    // Drops only the requests that were queued when the reset ran. With 3 queued then and 1 added
    // since, 3 are skipped and the last one still runs. The minimum keeps the read from passing
    // the end of the queue.
    if (const auto discard = requestsToDiscard.exchange (0); discard > 0)
        requests.finishedRead (juce::jmin (discard, requests.getNumReady()));

    const auto numReady = requests.getNumReady();

    if (numReady == 0)
        return;

    int start1, size1, start2, size2;
    requests.prepareToRead (numReady, start1, size1, start2, size2);

    // Runs requests in the order they were queued; the second region continues the first after the
    // buffer wraps.
    const auto run = [this] (int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            if (requestBuffer[(size_t) i] == redoRequest)
                redo();
            else
                undo();
        }
    };

    run (start1, size1);
    run (start2, size2);
    // The slots are released only after the requests have run, so a writer cannot overwrite one
    // that is still to be read.
    requests.finishedRead (size1 + size2);
}

// Empties the history by its counters alone; old snapshots stay in the entries until overwritten.
// An open transaction is dropped without being recorded.
void QLUndoHistory::reset()
{
    const juce::ScopedLock sl (processor.getManager().getLock());

    baseIndex = 0;
    entryCount.store (0);
    position.store (0);
    transactionOpen.store (false);

    if (QLProcessor::isMessageThreadOutsideAudio())
    {
        // Everything pending is done right here, so marks left by an earlier reset are cleared. A
        // leftover discard count would swallow requests queued later.
        gestureEndPending.store (false);
        requestsToDiscard.store (0);
        endOpenGestures();
        requests.finishedRead (requests.getNumReady());
        return;
    }

    // Gestures belong to the message thread and the queue is read there: the timer completes both.
    requestsToDiscard.store (requests.getNumReady());
    // The count above replaces an earlier one instead of adding to it, because requests from
    // before a previous reset are still in the queue and counted again.
    gestureEndPending.store (true);
}

void QLUndoHistory::endOpenGestures()
{
    // Parameters of other types are skipped, and with no registered parameters, as in the
    // standalone, the loop does nothing.
    for (auto* parameter : processor.getParameters())
        if (auto* exposed = dynamic_cast<QLExposedParameter*> (parameter))
            exposed->endOpenGesture();
}

//==============================================================================
QLUndoHistory::Snapshot QLUndoHistory::capture()
{
    // Called with the manager's lock held, both at begin and at commit, so the two snapshots are
    // taken under the same conditions.
    auto& manager = processor.getManager();
    auto& sequencer = manager.getSequencer();
    auto& library = manager.getLibraryManager();
    const auto& playhead = processor.getPlayhead();

    Snapshot s;
    s.drawCurves = sequencer.getDrawCurves();

    const auto mode = sequencer.getMode();
    // At most one of the three flags is true; in steps mode all are false.
    s.drawMode = mode == QLSequencer::Mode::draw;
    s.binaryMode = mode == QLSequencer::Mode::binary;
    s.snakeMode = mode == QLSequencer::Mode::snake;
    s.snakePaused = sequencer.isSnakePaused();
    s.pattern = sequencer.getStepPatternState();
    // -1 marks a tempo that belongs to the host. Host tempo changes therefore never make two
    // snapshots differ, and apply skips the value.
    s.bpm = playhead.isFollowingHost() ? -1.0 : playhead.getBpm();

    const auto range = sequencer.getSequenceRange();
    s.numSteps = sequencer.getNumSteps();
    s.rangeStart = range.getStart();
    s.rangeEnd = range.getEnd();
    s.dryWet = sequencer.getDryWet();

    const auto pending = sequencer.getPendingComplexity();
    // A pending complexity, 0 included, takes precedence over the current one: with 0.3 current
    // and 0.7 pending the snapshot holds 0.7, while a negative pending value leaves 0.3.
    s.complexity = pending >= 0.0 ? pending : sequencer.getComplexity();
    s.shuffle = sequencer.getShuffle();
    s.smooth = sequencer.getSmooth();
    s.minFilterFrequency = sequencer.getMinFilterFrequency();
    s.maxFilterFrequency = sequencer.getMaxFilterFrequency();
    s.filterResonance = sequencer.getFilterResonance();
    s.filterType = sequencer.getFilterType();
    s.driveValue = sequencer.getDriveValue();
    s.driveAlgorithm = sequencer.getDriveAlgorithm();
    s.effectLoaded = sequencer.isEffectLoaded (0);

    for (int c = 0; c < QLSequencer::numEffectControls; ++c)
        s.effectControls[(size_t) c] = sequencer.getEffectControl (0, c);

    s.driveMix = sequencer.getDriveMix();
    s.driveActive = sequencer.isDriveActive();
    s.signalChainOrder = sequencer.getSignalChainOrder();
    s.driveStereo = sequencer.isDriveStereo();
    s.driveLink = sequencer.isDriveLink();
    s.quantization = sequencer.getQuantization();
    s.infinitySteps = sequencer.getInfinitySteps();
    s.infinityActive = sequencer.isInfinityActive();
    s.motion = sequencer.getMotion();
    s.randomMode = (juce::uint8) sequencer.getRandomMode();
    s.flowMode = sequencer.isFlowMode();
    s.stereoSequencerActive = sequencer.isStereoSequencerActive();
    s.lockStepsActive = sequencer.isLockStepsActive();
    s.disintegrationActive = sequencer.isDisintegrationActive();
    s.disGrowActive = sequencer.isDisGrowActive();
    s.disGrowSteps = sequencer.getDisGrowSteps();
    s.bypass = sequencer.isBypassed();

    s.quickPresetStates = library.getQuickPresetStates();
    s.quickPresetBankXml = library.getQuickPresetBankText();
    s.loadedPresetName = library.getLoadedPreset();
    return s;
}

// Writes a snapshot back through the setters while step holds the lock. The order matters, because
// some setters can change what others have set.
void QLUndoHistory::apply (const Snapshot& s)
{
    auto& manager = processor.getManager();
    auto& sequencer = manager.getSequencer();
    auto& playhead = processor.getPlayhead();

    // A tempo kept while not synced is not forced on an instance that follows the host now.
    if (s.bpm >= 0.0 && ! playhead.isFollowingHost())
        playhead.setBpm (s.bpm);

    sequencer.applyMomentaryRemix (false);

    sequencer.setComplexity (s.complexity, false, false);
    sequencer.setNumOfSteps (s.numSteps, false, false);
    sequencer.setSequenceRange ({ s.rangeStart, s.rangeEnd });
    sequencer.setFilterDryWet (s.dryWet);
    sequencer.setQuantization (s.quantization);
    sequencer.setInfinitySteps (s.infinitySteps);
    sequencer.setInfinityActive (s.infinityActive);
    sequencer.setMotion (s.motion);
    sequencer.setRandomMode ((QLRandomMode) s.randomMode);
    sequencer.setFlowMode (s.flowMode);
    sequencer.setDrawCurves (s.drawCurves);

    using Mode = QLSequencer::Mode;

    // Calls the setter only where flag and mode disagree. Going from draw to a binary snapshot,
    // the first pass falls back to steps, the second switches to binary and the third finds
    // nothing to do. For a steps snapshot, the pass of the current mode switches back to steps.
    for (const auto& [flag, switchMode] :
         { std::pair<bool, Mode> { s.drawMode, Mode::draw }, std::pair<bool, Mode> { s.binaryMode, Mode::binary },
           std::pair<bool, Mode> { s.snakeMode, Mode::snake } })
        if (flag != (sequencer.getMode() == switchMode))
            sequencer.setSequencerMode (flag ? switchMode : Mode::steps);

    sequencer.setSnakePaused (s.snakePaused);
    sequencer.setStereoSequencerActive (s.stereoSequencerActive);
    sequencer.setLockStepsActive (s.lockStepsActive);
    sequencer.setDisGrowStepsSize (s.disGrowSteps);
    sequencer.setDisintegrationActive (s.disintegrationActive);
    sequencer.setDisGrowActive (s.disGrowActive);
    sequencer.setBypass (s.bypass);
    sequencer.setShuffle (s.shuffle);
    sequencer.setSmooth (s.smooth);
    sequencer.setFilterFrequencyRange (s.minFilterFrequency, s.maxFilterFrequency);
    sequencer.setFilterResonance (s.filterResonance);
    sequencer.setFilterType ((juce::uint8) s.filterType);
    sequencer.setDriveValue (s.driveValue);
    sequencer.setDriveAlgorithm (0, (QLDriveAlgorithm) s.driveAlgorithm);
    sequencer.setEffectLoaded (0, s.effectLoaded);

    for (int c = 0; c < QLSequencer::numEffectControls; ++c)
        sequencer.setEffectControl (0, c, s.effectControls[(size_t) c]);

    sequencer.setDriveMix (s.driveMix);
    sequencer.setDriveActive (s.driveActive);
    sequencer.setSignalChainOrder (s.signalChainOrder);
    sequencer.setDriveLink (s.driveLink);
    sequencer.setDriveStereo (s.driveStereo);

    // Last: the setters above may have regenerated or reshaped the pattern.
    sequencer.restoreStepPatternState (s.pattern);

    // Returns the three library values that capture read last, in a single call.
    manager.getLibraryManager().restoreHistoryState (s.loadedPresetName, s.quickPresetBankXml, s.quickPresetStates);
}
