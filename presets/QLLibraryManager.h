#pragma once

#include "core/QLListenerList.h"
#include "presets/QLFactoryPresets.h"
#include "presets/QLQuickPresetState.h"
#include "ui/foundation/QLPopupType.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace juce
{
    class FileChooser;
}

class QLManager;
class QLLibraryJobTracker;

/** The preset library of one processor instance: the presets folder with its "Factory" subfolder
    (reinstalled at every construction), the preset list, the preset operations, the 16 quick-preset
    slots with their bank, the library's part of the processor state, and import and export on the
    shared worker pool.

    Locks: the manager's recursive lock is always taken before the library's own recursive lock, never
    after it. Notifications go through the library's listener list: at once on the message thread,
    queued for it from other threads. Names that become file names are checked first
    (QLPresetNameValidator): a name that is created (save, the new name of a rename, import) must be
    valid on every system, an existing file is reached by any name that stays inside the folder; a
    refused name fails like a missing file. */
class QLLibraryManager
{
public:
    /** Views that show library state. Every callback has an empty default body. [message thread] */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The list of preset names was rebuilt or changed. */
        virtual void presetListChanged() {}
        /** The loaded preset changed; empty when no preset is loaded. A queued call reports the name
            current when it is delivered. */
        virtual void loadedPresetChanged (const juce::String& loadedPresetName) {}
        /** The quick-preset slots (contents, occupied or loaded marks) changed. */
        virtual void quickPresetsChanged() {}
        /** A preset's favourite mark was toggled; views read it again. */
        virtual void presetFavoriteChanged() {}
    };

    static constexpr int numQuickPresets = 16;

    /** Uses the given folder, or the application presets folder when it is empty; creates the folder,
        installs the embedded factory presets into its "Factory" subfolder and builds the preset list.
        Problems are posted as popups. [the thread that creates the processor] */
    QLLibraryManager (QLManager& manager, juce::File presetsFolder);

    /** As above with another set of built-in factory documents, which must outlive the library. */
    QLLibraryManager (QLManager& manager, juce::File presetsFolder, const QLFactoryPresets& factoryPresets);

    /** Tells running jobs to stop and waits for those inside the library (an export job may need the
        manager lock, so the caller must not hold it); results they posted find no library. [message thread] */
    ~QLLibraryManager();

    //==============================================================================
    /** Rebuilds the factory names and the preset list from disk and notifies presetListChanged. [any thread] */
    void updatePresetList();

    /** Every name in use: factory names, file names and the "name" attributes of preset files, without
        exact duplicates. [any thread] */
    juce::StringArray getAllPresetNames();

    /** The file that holds the preset of that name, or where it would be written; an empty file for a
        name that would leave the presets folder. [any thread] */
    juce::File getPresetFile (const juce::String& name);

    /** True when the name (trimmed, any letter case) belongs to a factory preset. [any thread] */
    bool isFactoryPreset (const juce::String& name);

    /** The name of the embedded factory preset of an index; empty out of range. [any thread] */
    static juce::String getFactoryPresetName (int index);

    /** Copies of the preset list, the factory names, the loaded name, the slot records and the start
        folder of the dialogs, each read under the library lock. [any thread] */
    juce::StringArray getPresetList() const;
    juce::StringArray getFactoryPresetNames() const;
    juce::String getLoadedPreset() const;
    QLQuickPresetStates getQuickPresetStates() const;
    juce::File getLastPath() const;

    /** The bank as text in the preset text format (empty when there is none), as undo snapshots keep it.
        The caller holds the manager lock. [any thread] */
    juce::String getQuickPresetBankText() const;

    const juce::File& getPresetsFolder() const noexcept { return presetsFolder; }
    const juce::File& getFactoryPresetsFolder() const noexcept { return factoryPresetsFolder; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    //==============================================================================
    /** Saves the current sound under a name (factory names are ignored) and makes it the loaded preset;
        a failure, or a name that may not be created (a device name), posts presetSaveFailed. Not an undo
        step. [message thread] */
    void savePreset (const juce::String& name);

    /** Loads a preset; a missing or unreadable one posts presetLoadFailed. On the message thread outside
        an open transaction the load is one undo step. [message thread] */
    void loadPresetWithName (const juce::String& name);

    /** Loads the entry after (before) the loaded one in the list, wrapping around; the first (last) entry
        when the loaded name is not in the list; nothing for an empty list. [message thread] */
    void loadNextPreset();
    void loadPreviousPreset();

    /** Loads the built-in start-up preset; false when it is missing or malformed. [any thread] */
    bool loadStartupPreset();

    /** Deletes a user preset's file and takes the name off the list; false for a factory preset or a
        failed deletion. [message thread] */
    bool removePreset (const juce::String& name);

    /** Renames a user preset: the renamed document is written to the new file (at the top of the presets
        folder), then the old file is removed; on any failure nothing changes. A name in use posts
        presetNameExists. [message thread] */
    bool renamePreset (const juce::String& oldName, const juce::String& newName);

    /** Inverts a preset's favourite mark in its file; notifies presetFavoriteChanged in every case.
        [message thread] */
    void setPresetFavorite (const juce::String& name);

    /** The favourite mark in a preset's file; false when it cannot be read. [any thread] */
    bool isPresetFavorite (const juce::String& name);

    /** Writes a preset document over a file in one step; false, with the file unchanged, when the
        target is a folder or the write fails. [any thread] */
    static bool writePresetFile (const juce::File& file, const juce::XmlElement& root);

    //==============================================================================
    /** Recalls an occupied slot, stores into an empty one; slots above 15 are ignored. [message thread] */
    void quickPresetClicked (juce::uint8 slot);
    /** Stores into a slot whether or not it is occupied. [message thread] */
    void overwriteQuickPreset (juce::uint8 slot);
    /** Empties one slot and writes the bank into the loaded preset. [message thread] */
    void clearQuickPreset (juce::uint8 slot);
    /** Empties every slot and writes the bank into the loaded preset. [message thread] */
    void clearAllQuickPresets();
    /** Stores the sequencer state into a slot and writes the bank into the loaded preset; no notification.
        [message thread] */
    void storeQuickPreset (juce::uint8 slot);

    /** Writes the bank into the loaded user preset's file (nothing for none, a factory preset or a file
        that is gone); false when the file cannot be read or written. [any thread] */
    bool saveQuickPresetsToLoadedPreset();

    /** Replaces the bank children and "noQuickPresetsLoaded" of an element with the current bank. [any thread] */
    void writeQuickPresetsToXml (juce::XmlElement& element);

    /** The library's part of a state (preset false) or preset element. [any thread] */
    void saveStateToXml (juce::XmlElement* state, bool preset);
    /** Reads the library's part back; notifies quickPresetsChanged, then loadedPresetChanged. [any thread] */
    void loadStateFromXml (juce::XmlElement* state, bool preset);

    /** Applies the library's part of an undo snapshot. [message thread, manager lock held] */
    void restoreHistoryState (const juce::String& loadedPresetName, const juce::String& quickPresetBankXml,
                              const QLQuickPresetStates& states);

    //==============================================================================
    /** Opens the import dialog; the chosen files are imported. [message thread] */
    void openImportPresetsDialog();
    /** Opens the export dialog; the chosen folder receives every file of the presets folder. [message thread] */
    void openExportPresetsDialog();

    /** Starts an import job for the files (nothing for an empty list). [message thread] */
    void importFiles (const juce::Array<juce::File>& files, bool overwrite);

    /** What the export dialog does with its result: nothing for an empty or missing path, exportFailed for
        a file, otherwise an export job for every file below the presets folder. [message thread] */
    void exportPresetsTo (const juce::File& destination);

    /** Progress of the running import and export, 0..1, read by their progress popups. [any thread] */
    const std::atomic<double>& getImportProgress() const noexcept { return *importProgress; }
    const std::atomic<double>& getExportProgress() const noexcept { return *exportProgress; }

private:
    friend class QLPresetImportJob;
    friend class QLPresetExportJob;

    void installFactoryPresets();
    juce::File getDialogStartFolder() const;
    void handleImportResult (const juce::Array<juce::File>& existing, const juce::StringArray& failed);
    void stepPreset (int step);
    void postPopup (QLPopupType type, const juce::String& text);
    void setOnlyLoadedSlot (int slot);
    void writeBackAndReport();
    void readBank (const juce::XmlElement& element);
    juce::Array<juce::File> findPresetFiles() const;
    void notifyPresetListChanged();
    void notifyLoadedPresetChanged();
    void notifyQuickPresetsChanged();

    // The manager's state calls reach the manager's own library; a second library over another folder
    // adds its own part itself.
    bool isManagersLibrary() const;
    void saveManagerState (juce::XmlElement& root);
    void loadManagerState (juce::XmlElement& root);

    // The sequencer's part of a quick-preset slot.
    void writeSequencerState (juce::XmlElement& slot);
    void readSequencerState (const juce::XmlElement& slot);

    QLManager& manager;
    const QLFactoryPresets& factoryPresets;

    std::function<void (const juce::String&)> onExportError;
    std::function<void()> onExportStarted, onExportFinished, onImportStarted, onImportFinished;

    juce::File presetsFolder;
    juce::File factoryPresetsFolder;
    juce::StringArray presetList;
    juce::StringArray factoryPresetNames;
    QLQuickPresetStates quickPresetStates;
    juce::String loadedPreset;
    std::unique_ptr<juce::XmlElement> quickPresetsXml;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastPath;
    juce::CriticalSection lock;

    // Shared with the progress popups, which may outlive the library.
    const std::shared_ptr<std::atomic<double>> exportProgress = std::make_shared<std::atomic<double>> (0.0);
    const std::shared_ptr<std::atomic<double>> importProgress = std::make_shared<std::atomic<double>> (0.0);
    std::shared_ptr<QLLibraryJobTracker> jobTracker;

    // Last, so queued notifications are dropped before anything they read goes.
    kiv::ListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QLLibraryManager)
    JUCE_DECLARE_NON_COPYABLE (QLLibraryManager)
};
