#pragma once

#include "core/QLListenerList.h"
#include "core/QLMidiManager.h"
#include "core/QLThreadPool.h"
#include "core/QLUndoHistory.h"
#include "ui/foundation/QLPopupController.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class QLProcessor;
class QLPlayhead;
class QLSequencer;
class QLLibraryManager;
class QLMidiMappingsManager;

/** Extra panel shown beside the sequencer: 0 none, 1 info, 2 settings. */
using QLExtraPanel = int;

/** Central state object of one instance: owns the model objects the editor and the audio path share,
    holds the editor layout, and runs the 16 ms message-thread timer that completes what other threads
    may only request. */
class QLManager : private juce::Timer
{
public:
    /** Layout notifications; delivered on the message thread only. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void editorHeightChanged (int height) {}
        virtual void extraPanelChanged (QLExtraPanel panel) {}
        virtual void libraryVisibilityChanged (bool shown, bool saveMode) {}
        virtual void toolTipsActiveChanged (bool active) {}
    };

    static constexpr int defaultEditorHeight = 800;
    static constexpr int timerIntervalMs = 16;

    /** Builds every owned object and starts the timer. [message thread] */
    QLManager (QLProcessor& processor, QLPlayhead& playhead);
    ~QLManager() override;

    //==============================================================================
    /** Editor height in pixels; notifies only when asked to. Takes no lock. [any thread] */
    void setEditorHeight (int height, bool notify);
    /** Shows an extra panel; a panel other than 0 hides the library (flag only). [message thread] */
    void setExtraPanel (QLExtraPanel panel);
    /** Shows or hides the library panel, in save mode or browse mode. [message thread] */
    void setShowLibrary (bool show, bool saveMode);
    /** Tooltips on or off. [message thread] */
    void setToolTipsActive (bool active);

    int getEditorHeight() const noexcept { return editorHeight.load(); }
    QLExtraPanel getExtraPanel() const noexcept { return extraPanel.load(); }
    bool isLibraryShown() const noexcept { return showLibrary.load(); }
    bool isLibrarySaveMode() const noexcept { return librarySaveMode.load(); }
    bool areToolTipsActive() const noexcept { return toolTipsActive.load(); }

    //==============================================================================
    /** Writes the manager's part of a state (preset false) or preset element. [any thread] */
    void saveStateToXml (juce::XmlElement* state, bool preset);
    /** Reads the manager's part of a state or preset element. [any thread] */
    void loadStateFromXml (juce::XmlElement* state, bool preset);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    QLProcessor& getProcessor() noexcept { return processor; }
    QLPlayhead& getPlayhead() noexcept { return playhead; }
    juce::CriticalSection& getLock() noexcept { return lock; }
    QLMidiManager& getMidiManager() noexcept { return midiManager; }
    QLUndoHistory& getUndoHistory() noexcept { return undoHistory; }
    QLPopupController& getPopupController() noexcept { return popupController; }
    QLSequencer& getSequencer() noexcept { return *sequencer; }
    QLLibraryManager& getLibraryManager() noexcept { return *libraryManager; }
    QLMidiMappingsManager& getMidiMappingsManager() noexcept { return *midiMappingsManager; }
    QLThreadPool& getThreadPool() noexcept { return *threadPool; }
    const std::shared_ptr<QLThreadPool>& getSharedThreadPool() const noexcept { return threadPool; }

    /** Performs one MIDI action handed over by the mappings manager: controlIndex 0..84, value 0..127 (a
        note-on 127, a note-off 0), playingStep the step playing when it arrived (-1 none). Indices with no
        message-thread action do nothing. Opens no undo transaction of its own. [message thread] */
    void performMidiAction (int controlIndex, int value, bool isCC, int playingStep);

    /** One tick of the 16 ms timer; tests call it to pump the timer. [message thread] */
    void timerCallback() override;

private:
    void deliverPendingHostNotifications();

    std::shared_ptr<QLThreadPool> threadPool;
    QLProcessor& processor;
    QLPlayhead& playhead;
    juce::CriticalSection lock;
    QLMidiManager midiManager;
    QLUndoHistory undoHistory;
    QLPopupController popupController;
    std::unique_ptr<QLSequencer> sequencer;
    std::unique_ptr<QLLibraryManager> libraryManager;
    std::unique_ptr<QLMidiMappingsManager> midiMappingsManager;

    // Written by state loads on a host thread (under the lock), read by the editor without it.
    std::atomic<int> editorHeight { defaultEditorHeight };
    std::atomic<QLExtraPanel> extraPanel { 0 };
    std::atomic<bool> showLibrary { false };
    std::atomic<bool> librarySaveMode { false };
    std::atomic<bool> toolTipsActive { true };

    kiv::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (QLManager)
};
