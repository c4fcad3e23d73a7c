/*
 * Ties the sequencer, preset library, MIDI mappings, playhead and undo history together. It builds
 * and owns the first three, writes and restores the combined state as XML, and turns numbered
 * control actions into calls on them. View settings are atomics that setters compare first, so
 * listeners hear only of real changes. A timer carries out queued work and finally reports marked
 * parameter changes to the host.
 */
#include "core/QLManager.h"

#include "core/QLConstants.h"
#include "core/QLExposedParameter.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "presets/QLLibraryManager.h"
#include "sequencer/QLSequencer.h"

QLManager::QLManager (QLProcessor& p, QLPlayhead& ph)
    : threadPool (QLThreadPool::getShared())
    , processor (p)
    , playhead (ph)
    , midiManager (*this)
    , undoHistory (p)
{
    sequencer = std::make_unique<QLSequencer> (*this);
    libraryManager = std::make_unique<QLLibraryManager> (*this, juce::File());
    midiMappingsManager = std::make_unique<QLMidiMappingsManager> (*this);

    // Started last because timerCallback() dereferences midiMappingsManager, which must exist by
    // the first tick.
    startTimer (timerIntervalMs);
}

QLManager::~QLManager()
{
    // The timer stops before anything is destroyed, since its callback uses these objects; they
    // then go in reverse order of creation.
    stopTimer();
    midiMappingsManager.reset();
    libraryManager.reset();
    sequencer.reset();
}

//==============================================================================
void QLManager::setEditorHeight (int height, bool notify)
{
    // The exchange compares and stores in one step, so of two threads setting the same new height
    // only one goes on to notify.
    if (editorHeight.exchange (height) == height)
        return;

    if (notify)
        listeners.call ([this] (Listener& l) { l.editorHeightChanged (editorHeight.load()); });
}

void QLManager::setExtraPanel (QLExtraPanel panel)
{
    if (panel == extraPanel.load())
        return;

    const juce::ScopedLock sl (lock);
    extraPanel.store (panel);

    // An open panel and the library exclude each other; setShowLibrary() does the reverse by
    // closing the panel.
    if (panel != 0 && showLibrary.load())
        showLibrary.store (false);

    listeners.call ([this] (Listener& l) { l.extraPanelChanged (extraPanel.load()); });
}

void QLManager::setShowLibrary (bool show, bool saveMode)
{
    // An unchanged visibility still goes through when the library is shown and only the save mode
    // differs. Hiding it twice returns here whatever saveMode says.
    if (show == showLibrary.load() && ! (show && saveMode != librarySaveMode.load()))
        return;

    const juce::ScopedLock sl (lock);
    showLibrary.store (show);
    librarySaveMode.store (show && saveMode);
    // The lock is re-entrant, so this nested call may take it again. Passing 0 skips the branch
    // that hides the library, which keeps the value stored above.
    setExtraPanel (0);
    listeners.call ([this, saveMode] (Listener& l) { l.libraryVisibilityChanged (showLibrary.load(), saveMode); });
}

void QLManager::setToolTipsActive (bool active)
{
    if (active == toolTipsActive.load())
        return;

    const juce::ScopedLock sl (lock);
    toolTipsActive.store (active);
    listeners.call ([this] (Listener& l) { l.toolTipsActiveChanged (toolTipsActive.load()); });
}

//==============================================================================
void QLManager::saveStateToXml (juce::XmlElement* state, bool preset)
{
    if (state == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    const auto standalone = QLProcessor::isStandalone();

    state->setAttribute ("pv", pluginVersion);

    // View settings and tempo belong to the full state only, so loading a preset leaves the user's
    // window and playhead alone.
    if (! preset)
    {
        state->setAttribute ("editor-h", editorHeight.load());
        state->setAttribute ("toolTipActive", toolTipsActive.load() ? 1 : 0);
        state->setAttribute ("currentExtraPanel", (int) extraPanel.load());

        if (! standalone)
        {
            state->setAttribute ("isSync", playhead.isSync() ? 1 : 0);
            state->setAttribute ("bpm", QLSequencer::doubleToStateText (playhead.getBpm()));
        }
    }

    // A preset carries an empty mappings element: mappings never travel with a sound.
    if (! standalone)
        midiMappingsManager->saveToXml (state->createNewChildElement ("midiMappings"), preset);

    sequencer->saveStateToXml (state->createNewChildElement ("sequencer"));
    libraryManager->saveStateToXml (state, preset);
}

void QLManager::loadStateFromXml (juce::XmlElement* state, bool preset)
{
    if (state == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    const auto standalone = QLProcessor::isStandalone();

    if (! preset)
    {
        // A stored height of 0 or less would leave no editor to show.
        const auto height = state->getIntAttribute ("editor-h", defaultEditorHeight);
        setEditorHeight (height > 0 ? height : defaultEditorHeight, true);
        setToolTipsActive (state->getBoolAttribute ("toolTipActive", toolTipsActive.load()));
        // Only panels 0..2 exist.
        setExtraPanel (juce::jlimit (0, 2, state->getIntAttribute ("currentExtraPanel", 0)));

        if (! standalone)
        {
            const auto sync = state->getBoolAttribute ("isSync", true);
            playhead.setSync (sync);

            // The stored tempo matters only with sync off. A state without "isSync" counts as
            // synced, and its "bpm" is then ignored.
            if (! sync)
                playhead.setBpm (state->getDoubleAttribute ("bpm", 120.0));
        }
    }

    // Without a "sequencer" element the sequencer keeps its present state.
    if (auto* sequencerState = state->getChildByName ("sequencer"))
        sequencer->loadStateFromXml (sequencerState);

    // getChildByName() gives null when the element is absent, and that null is passed on, so
    // loadFromXml() has to accept it.
    if (! standalone)
        midiMappingsManager->loadFromXml (state->getChildByName ("midiMappings"), preset);

    libraryManager->loadStateFromXml (state, preset);

    // Only a full load resets the history, and only once the sequencer, mappings and library have
    // been loaded.
    if (! preset)
        undoHistory.reset();
}

//==============================================================================
void QLManager::performMidiAction (int controlIndex, int value, bool isCC, int playingStep)
{
    const auto v = double (value) / 127.0;
    // A CC sets the switch by level: 64 and above is on, 63 and below is off. Any other message
    // toggles on a non-zero value and keeps the current state on zero: with current true, 100
    // gives false and 0 gives true.
    const auto toSwitch = [isCC, value] (bool current) { return isCC ? value >= 64 : current != (value != 0); };
    const auto isTrigger = [controlIndex]
    {
        switch (controlIndex)
        {
            case 4:
            case 5:
            case 6:
            case 8:
            case 9:
            case 12:
            case 15:
            case 25:
            case 26: return true;
            default: return controlIndex >= 44 && controlIndex <= 60;
        }
    };

    // One-shot actions run on non-zero values only; otherwise the zero that follows a press would
    // run them a second time.
    if (value == 0 && isTrigger())
        return;

    auto& seq = *sequencer;

    switch (controlIndex)
    {
        case 4: libraryManager->loadPreviousPreset(); break;
        case 5: libraryManager->loadNextPreset(); break;
        case 6: seq.reset(); break;
        // Counts as on only while the library is open in save mode, so a note press with it open
        // in normal mode switches to save mode instead of closing it.
        case 7: setShowLibrary (toSwitch (showLibrary.load() && librarySaveMode.load()), true); break;
        case 8: undoHistory.undo(); break;
        case 9: undoHistory.redo(); break;
        case 11: seq.setLockStepsActive (toSwitch (seq.isLockStepsActive())); break;
        case 12: seq.resetLockSteps(); break;
        // The cast truncates: 64 gives 1 + 15 * 0.504 = 8.56, hence 8, and 16 is reached only at
        // 127.
        case 14: seq.setInfinitySteps (juce::uint8 (juce::jlimit (1, 16, int (1.0 + 15.0 * v)))); break;
        case 15: seq.generateRandomSequence(); break;
        case 16:
        case 17:
        {
            // Notes flip between the two modes for either control. A CC picks by level, and
            // control 17 is the mirror of 16: a high value means remix on 16 and random on 17.
            const auto other = seq.getRandomMode() == QLRandomMode::random ? QLRandomMode::remix : QLRandomMode::random;
            const auto high = controlIndex == 16 ? QLRandomMode::remix : QLRandomMode::random;
            const auto low = controlIndex == 16 ? QLRandomMode::random : QLRandomMode::remix;

            if (isCC)
                seq.setRandomMode (value >= 64 ? high : low);
            else if (value != 0)
                seq.setRandomMode (other);

            break;
        }
        case 19: seq.setInfinityActive (toSwitch (seq.isInfinityActive())); break;
        case 20: seq.setFlowMode (toSwitch (seq.isFlowMode())); break;
        case 21: seq.setNumOfSteps (juce::uint8 (juce::jlimit (2, 64, int (2.0 + 62.0 * v))), false, false); break;
        case 25: seq.setMoveSequenceToRight(); break;
        case 26: seq.setMoveSequenceToLeft(); break;
        case 27:
            // -1 (no step playing) reads as a huge unsigned step and does nothing.
            if (unsigned (playingStep) < unsigned (seq.getNumSteps()))
            {
                seq.setNormalizedCutOffFrequencyForSeqAndStep (true, juce::uint8 (playingStep), v);
                seq.setNormalizedCutOffFrequencyForSeqAndStep (false, juce::uint8 (playingStep), v);
            }
            break;
        case 44: libraryManager->clearAllQuickPresets(); break;
        case 63: seq.setDisintegrationActive (toSwitch (seq.isDisintegrationActive())); break;
        case 64: seq.setDisGrowActive (toSwitch (seq.isDisGrowActive())); break;
        case 65: seq.setDisGrowStepsSize (juce::uint8 (juce::jlimit (1, 64, int (1.0 + 63.0 * v)))); break;
        case 66:
        case 67:
        {
            // Positions are zero-based step indexes. With 16 steps lastStep is 15, and value 64
            // gives int (7.56) = 7. The floor of 0 keeps the limits valid when there are no steps.
            const auto lastStep = std::max (0, int (seq.getNumSteps()) - 1);
            const auto position = juce::jlimit (0, lastStep, int (v * lastStep));
            const auto current = seq.getSequenceRange();

            // The moved end pushes the other along, so start never passes end: moving the start of
            // 2..5 to 7 gives 7..7, and moving the end of 5..9 to 3 gives 3..3.
            if (controlIndex == 66)
                seq.setSequenceRange (
                    { (unsigned char) position, (unsigned char) std::max (position, int (current.getEnd())) });
            else
                seq.setSequenceRange (
                    { (unsigned char) std::min (position, int (current.getStart())), (unsigned char) position });
            break;
        }
        default:
            // Controls 45 to 60 map to quick presets 0 to 15; 44 has its own case above.
            if (controlIndex >= 45 && controlIndex <= 60)
                libraryManager->quickPresetClicked (juce::uint8 (controlIndex - 45));
            break;
    }
}

//==============================================================================
void QLManager::timerCallback()
{
    midiMappingsManager->handleQueuedActions();
    playhead.flushNotifications();
    undoHistory.handleQueuedRequests();
    // Runs last so that parameters marked by the steps above are reported in the same tick.
    deliverPendingHostNotifications();
}

void QLManager::deliverPendingHostNotifications()
{
    for (auto* parameter : processor.getParameters())
    {
        auto* exposed = dynamic_cast<QLExposedParameter*> (parameter);

        // The cast skips parameters of other types. Taking the mark clears it, so one mark leads
        // to one report.
        if (exposed == nullptr || ! exposed->takeNotifyPending())
            continue;

        // The value is read now, so several changes between two ticks reach the host as one report
        // of the latest. During an open undo transaction the gesture stays open, grouping the
        // reports that follow.
        exposed->notifyHost (undoHistory.isTransactionOpen(), exposed->getValue());
    }
}
