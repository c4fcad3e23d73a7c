#include "core/QLManager.h"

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

    startTimer (timerIntervalMs);
}

QLManager::~QLManager()
{
    stopTimer();
    midiMappingsManager.reset();
    libraryManager.reset();
    sequencer.reset();
}

//==============================================================================
void QLManager::setEditorHeight (int height, bool notify)
{
    if (editorHeight.exchange (height) == height)
        return;

    if (notify)
        listeners.call ([this] (Listener& l) { l.editorHeightChanged (editorHeight.load()); });
}

void QLManager::setExtraPanel (QLExtraPanel panel)
{
    if (panel == extraPanel)
        return;

    const juce::ScopedLock sl (lock);
    extraPanel = panel;

    if (panel != 0 && showLibrary)
        showLibrary = false;

    listeners.call ([this] (Listener& l) { l.extraPanelChanged (extraPanel); });
}

void QLManager::setShowLibrary (bool show, bool saveMode)
{
    if (show == showLibrary && ! (show && saveMode != librarySaveMode))
        return;

    const juce::ScopedLock sl (lock);
    showLibrary = show;
    librarySaveMode = show && saveMode;
    setExtraPanel (0);
    listeners.call ([this, saveMode] (Listener& l) { l.libraryVisibilityChanged (showLibrary, saveMode); });
}

void QLManager::setToolTipsActive (bool active)
{
    if (active == toolTipsActive)
        return;

    const juce::ScopedLock sl (lock);
    toolTipsActive = active;
    listeners.call ([this] (Listener& l) { l.toolTipsActiveChanged (toolTipsActive); });
}

//==============================================================================
void QLManager::saveStateToXml (juce::XmlElement* state, bool preset)
{
    if (state == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    const auto standalone = QLProcessor::isStandalone();

    state->setAttribute ("pv", "2.0.0");

    if (! preset)
    {
        state->setAttribute ("editor-h", editorHeight.load());
        state->setAttribute ("toolTipActive", toolTipsActive ? 1 : 0);
        state->setAttribute ("currentExtraPanel", (int) extraPanel);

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
        setToolTipsActive (state->getBoolAttribute ("toolTipActive", toolTipsActive));
        // Only panels 0..2 exist.
        setExtraPanel (juce::jlimit (0, 2, state->getIntAttribute ("currentExtraPanel", 0)));

        if (! standalone)
        {
            const auto sync = state->getBoolAttribute ("isSync", true);
            playhead.setSync (sync);

            if (! sync)
                playhead.setBpm (state->getDoubleAttribute ("bpm", 120.0));
        }
    }

    if (auto* sequencerState = state->getChildByName ("sequencer"))
        sequencer->loadStateFromXml (sequencerState);

    if (! standalone)
        midiMappingsManager->loadFromXml (state->getChildByName ("midiMappings"), preset);

    libraryManager->loadStateFromXml (state, preset);

    if (! preset)
        undoHistory.reset();
}

//==============================================================================
void QLManager::timerCallback()
{
    midiMappingsManager->handleQueuedActions();
    playhead.flushNotifications();
    undoHistory.handleQueuedRequests();
    deliverPendingHostNotifications();
}

void QLManager::deliverPendingHostNotifications()
{
    for (auto* parameter : processor.getParameters())
    {
        auto* exposed = dynamic_cast<QLExposedParameter*> (parameter);

        if (exposed == nullptr || ! exposed->takeNotifyPending())
            continue;

        exposed->notifyHost (undoHistory.isTransactionOpen(), exposed->getValue());
    }
}
