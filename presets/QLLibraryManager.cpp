/*
 * Keeps a folder of preset files, the name of the loaded preset and a bank of quick preset slots
 * in step. Loading reads a file's XML root and passes it to the manager; saving builds such a root
 * and writes it. A stored or cleared slot is also written into the loaded preset's file, unless
 * that is a factory preset. Methods that need both locks take the manager's before the library's
 * own; the reverse order could deadlock two threads. Import and export run as jobs on the
 * manager's thread pool.
 */
#include "presets/QLLibraryManager.h"

#include "core/QLAppFolders.h"
#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "core/QLXmlGuard.h"
#include "presets/QLFactoryInstaller.h"
#include "presets/QLLibraryJobTracker.h"
#include "presets/QLPresetExportJob.h"
#include "presets/QLPresetFile.h"
#include "presets/QLPresetImportJob.h"
#include "presets/QLPresetNameValidator.h"
#include "sequencer/QLSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    const juce::String bankTag { "quickPresets" };
    const juce::String bankStatusTag { "quickPresetsStatus" };

    // Builds the tag of one slot's element in the bank: slot 3 gives "quickPreset3". Storing,
    // recalling, clearing and readBank() all find a slot by this tag, so a change here would lose
    // the slots in files already written.
    juce::String slotTag (int slot)
    {
        return "quickPreset" + juce::String (slot);
    }
} // namespace

//==============================================================================
QLLibraryManager::QLLibraryManager (QLManager& m, juce::File folder)
    : QLLibraryManager (m, std::move (folder), QLFactoryPresets::getEmbedded())
{
}

// An empty folder path selects the application's presets folder. factoryPresetsFolder is derived
// from presetsFolder, and C++ initialises members in the order of their declaration, so
// presetsFolder has to be declared first.
QLLibraryManager::QLLibraryManager (QLManager& m, juce::File folder, const QLFactoryPresets& factory)
    : manager (m)
    , factoryPresets (factory)
    , presetsFolder (folder.getFullPathName().isEmpty() ? QLAppFolders::get().presetsFolder : folder)
    , factoryPresetsFolder (presetsFolder.getChildFile ("Factory"))
    , jobTracker (std::make_shared<QLLibraryJobTracker> (*this))
{
    if (! presetsFolder.isDirectory())
        (void) presetsFolder.createDirectory(); // a failure shows in every later file operation

    for (int i = 0; i < factoryPresets.size(); ++i)
        if (factoryPresets.getName (i).isNotEmpty())
            factoryPresetNames.addIfNotAlreadyThere (factoryPresets.getName (i));

    // Has to come before the updatePresetList() at the end, so that the first list already
    // includes the files written here.
    installFactoryPresets();

    lastPath = presetsFolder;

    for (int k = 0; k < numQuickPresets; ++k)
        quickPresetStates[(size_t) k] = { (juce::uint8) k, false, false };

    // Starts as an empty element rather than null, because storeQuickPreset() keeps nothing while
    // there is no bank.
    quickPresetsXml = std::make_unique<juce::XmlElement> (bankTag);

    // Progress of imports and exports is shown through these callbacks. The started ones add a
    // popup that is given the progress value; the finished ones remove it and rebuild the list,
    // since the files on disk may have changed.
    onImportStarted = [this]
    { manager.getPopupController().addPopupMessage (QLPopupType::importing, {}, {}, importProgress); };
    onImportFinished = [this]
    {
        manager.getPopupController().removePopupMessage (QLPopupType::importing, 1);
        updatePresetList();
    };
    onExportStarted = [this]
    { manager.getPopupController().addPopupMessage (QLPopupType::exporting, {}, {}, exportProgress); };
    onExportError = [this] (const juce::String& path)
    { manager.getPopupController().addPopupMessage (QLPopupType::exportFilesFailed, path); };
    onExportFinished = [this]
    {
        manager.getPopupController().removePopupMessage (QLPopupType::exporting, 1);
        updatePresetList();
    };

    updatePresetList();
}

QLLibraryManager::~QLLibraryManager()
{
    // First, so an import result or a dialog that arrives from now on finds no library.
    masterReference.clear();

    // An export job calls into the library until it ends: stop it and wait for it.
    jobTracker->detachAndWait();
}

// A failed or partial installation is reported with a popup but does not stop construction. The
// start-up preset still loads, because loadStartupPreset() reads it from memory.
void QLLibraryManager::installFactoryPresets()
{
    if (QLFactoryInstaller::install (factoryPresets, factoryPresetsFolder) != QLFactoryInstaller::Result::installed)
        postPopup (QLPopupType::factoryInstallFailed, {});
}

//==============================================================================
juce::Array<juce::File> QLLibraryManager::findPresetFiles() const
{
    // Subfolders are searched too, so the result includes the factory presets. Symbolic links are
    // followed, but noCycles keeps a link to a parent folder from making the search endless.
    return presetsFolder.findChildFiles (juce::File::findFiles, true, "*." + presetFileExtension,
                                         juce::File::FollowSymlinks::noCycles);
}

// Rebuilds both name lists from the built-in documents and a fresh scan of the disk. Files of the
// same name in different folders share one entry. A name counts as factory if a built-in document
// has it or if such a file lies below the factory folder.
void QLLibraryManager::updatePresetList()
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    presetList.clear();
    factoryPresetNames.clear();

    for (int i = 0; i < factoryPresets.size(); ++i)
        if (factoryPresets.getName (i).isNotEmpty())
            factoryPresetNames.addIfNotAlreadyThere (factoryPresets.getName (i));

    for (const auto& file : findPresetFiles())
    {
        const auto name = QLPresetFile::presetNameOf (file);

        if (name.isEmpty())
            continue;

        presetList.addIfNotAlreadyThere (name);

        if (file.isAChildOf (factoryPresetsFolder))
            factoryPresetNames.addIfNotAlreadyThere (name);
    }

    presetList.sort (true);
    notifyPresetListChanged();
}

// Collects the names that a rename must not take. A file adds its file name and, if its root is a
// preset, the name attribute inside it: a file "A" whose document says "B" blocks both. It reads
// from each file, so it costs far more than getPresetList().
juce::StringArray QLLibraryManager::getAllPresetNames()
{
    const juce::ScopedLock sl (lock);

    auto names = factoryPresetNames;

    for (const auto& file : findPresetFiles())
    {
        const auto fileName = QLPresetFile::presetNameOf (file);

        if (fileName.isNotEmpty())
            names.addIfNotAlreadyThere (fileName);

        if (auto root = QLPresetFile::readRoot (file))
        {
            const auto name = root->getStringAttribute ("name");

            if (QLPresetFile::isPresetRoot (*root) && name.isNotEmpty())
                names.addIfNotAlreadyThere (name);
        }
    }

    return names;
}

// Tries the expected path in the factory or presets folder first, then the first file below the
// presets folder whose name matches when case is ignored. If neither exists it returns the
// expected path anyway, which is how a new preset gets its place, so callers must not take the
// result as proof that the file exists. An unsafe name gives an empty File.
juce::File QLLibraryManager::getPresetFile (const juce::String& name)
{
    if (! QLPresetNameValidator::isSafeName (name))
        return {};

    const auto candidate = QLPresetNameValidator::getFileFor (
        isFactoryPreset (name) ? factoryPresetsFolder : presetsFolder, name, presetFileExtension);

    if (candidate == juce::File() || candidate.existsAsFile())
        return candidate;

    for (const auto& file : findPresetFiles())
        if (QLPresetFile::presetNameOf (file).equalsIgnoreCase (name))
            return file;

    return candidate;
}

// Ignores case and outer spaces, so " bass" counts as the factory preset "Bass". Saving, removing
// and renaming rely on this to leave factory presets alone.
bool QLLibraryManager::isFactoryPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const auto trimmed = name.trim();

    for (const auto& factoryName : factoryPresetNames)
        if (factoryName.trim().equalsIgnoreCase (trimmed))
            return true;

    return false;
}

// Looks in the embedded set, not in the one given to the constructor; an index out of range gives
// an empty name.
juce::String QLLibraryManager::getFactoryPresetName (int index)
{
    return QLFactoryPresets::getEmbedded().getName (index);
}

// Returns a copy made under the lock, so the caller can walk through it while another thread
// rebuilds the list.
juce::StringArray QLLibraryManager::getPresetList() const
{
    const juce::ScopedLock sl (lock);
    return presetList;
}

juce::StringArray QLLibraryManager::getFactoryPresetNames() const
{
    const juce::ScopedLock sl (lock);
    return factoryPresetNames;
}

juce::String QLLibraryManager::getLoadedPreset() const
{
    const juce::ScopedLock sl (lock);
    return loadedPreset;
}

QLQuickPresetStates QLLibraryManager::getQuickPresetStates() const
{
    const juce::ScopedLock sl (lock);
    return quickPresetStates;
}

juce::File QLLibraryManager::getLastPath() const
{
    const juce::ScopedLock sl (lock);
    return lastPath;
}

// restoreHistoryState() compares this text with the one it is given to see whether the bank
// changed, so a text kept for the history has to use the same format.
juce::String QLLibraryManager::getQuickPresetBankText() const
{
    const juce::ScopedLock sl (lock);
    return quickPresetsXml != nullptr ? quickPresetsXml->toString (QLPresetFile::getTextFormat()) : juce::String();
}

//==============================================================================
bool QLLibraryManager::isManagersLibrary() const
{
    return &manager.getLibraryManager() == this;
}

// The library's own state is added here only if the manager refers to a different library object.
// loadManagerState() makes the same distinction, and the two have to stay symmetrical.
void QLLibraryManager::saveManagerState (juce::XmlElement& root)
{
    manager.saveStateToXml (&root, true);

    if (! isManagersLibrary())
        saveStateToXml (&root, true);
}

void QLLibraryManager::loadManagerState (juce::XmlElement& root)
{
    manager.loadStateFromXml (&root, true);

    if (! isManagersLibrary())
        loadStateFromXml (&root, true);
}

void QLLibraryManager::writeSequencerState (juce::XmlElement& slot)
{
    // The sequencer writes its attributes and its "Snake" and "DrawCurves" children directly onto the slot
    // element, under its edit lock.
    manager.getSequencer().saveStateToXml (&slot);
}

void QLLibraryManager::readSequencerState (const juce::XmlElement& slot)
{
    manager.getSequencer().loadStateFromXml (&slot);
}

//==============================================================================
void QLLibraryManager::savePreset (const juce::String& name)
{
    const juce::ScopedLock ml (manager.getLock());

    // A factory name is refused without a popup, while an invalid name or a failed write is
    // reported below.
    if (isFactoryPreset (name))
        return;

    const juce::ScopedLock sl (lock);
    // Saving gives the name to a file: it must be one that every system can hold.
    const auto file = QLPresetNameValidator::isValidName (name) ? getPresetFile (name) : juce::File();
    bool written = false;

    if (file != juce::File())
    {
        // The document is built from scratch, not edited, so saving over a preset that was marked
        // as favourite clears the mark.
        juce::XmlElement root (presetRootTag);
        root.setAttribute ("plugin-version", pluginVersion);
        root.setAttribute ("name", name);
        root.setAttribute ("favorite", "0");
        saveManagerState (root);
        written = writePresetFile (file, root);
    }

    if (! written)
    {
        postPopup (QLPopupType::presetSaveFailed, name);
        return;
    }

    // Reached only once the file is written; after a failed save the loaded name is still the old
    // one.
    loadedPreset = name;
    manager.setShowLibrary (false, false);
    notifyLoadedPresetChanged();
    updatePresetList();
}

void QLLibraryManager::loadPresetWithName (const juce::String& name)
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    const auto file = getPresetFile (name);
    auto root = file != juce::File() ? QLPresetFile::readDocument (file) : nullptr;

    // Checked before anything is applied, so a missing or foreign document leaves the current
    // state and the loaded name as they were.
    if (root == nullptr || ! QLPresetFile::isPresetRoot (*root))
    {
        postPopup (QLPopupType::presetLoadFailed, name);
        return;
    }

    // The new state and the new preset name belong in one transaction. It is opened here only on
    // the message thread, outside audio work, and if none is open yet; an open one is left for its
    // owner to commit.
    auto& undo = manager.getUndoHistory();
    const bool ownTransaction = QLProcessor::isMessageThreadOutsideAudio() && ! undo.isTransactionOpen();

    if (ownTransaction)
        undo.beginTransaction();

    loadManagerState (*root);

    loadedPreset = name;
    manager.setShowLibrary (false, false);
    notifyLoadedPresetChanged();

    if (ownTransaction)
        undo.commitTransaction();
}

void QLLibraryManager::loadNextPreset()
{
    stepPreset (1);
}

void QLLibraryManager::loadPreviousPreset()
{
    stepPreset (-1);
}

void QLLibraryManager::stepPreset (int step)
{
    juce::String target;

    {
        // The target is chosen under both locks and copied out of this scope; loadPresetWithName()
        // then takes the locks again itself.
        const juce::ScopedLock ml (manager.getLock());
        const juce::ScopedLock sl (lock);

        const auto n = presetList.size();

        if (n == 0)
            return;

        // Steps wrap round at both ends. With n = 5, position 0 and step -1, -1 % 5 is -1 in C++,
        // and adding 5 gives 4, the last preset; position 4 and step 1 give 5 % 5 = 0. A loaded
        // name that is not in the list has position -1 and leads to the first preset going
        // forward, or the last going back.
        const auto position = presetList.indexOf (loadedPreset);

        if (position < 0)
            target = step > 0 ? presetList[0] : presetList[n - 1];
        else
            target = presetList[((position + step) % n + n) % n];
    }

    loadPresetWithName (target);
}

bool QLLibraryManager::loadStartupPreset()
{
    // Reads the built-in document rather than the installed file, so it works even if the factory
    // folder could not be written. If the name is missing, indexOf() gives -1 and getDocument()
    // turns that into null.
    const auto* doc = factoryPresets.getDocument (factoryPresets.indexOf (QLFactoryPresets::startupPresetName));

    if (doc == nullptr || doc->data == nullptr || doc->size <= 0)
        return false;

    auto root = QLXmlGuard::parse (doc->data, (size_t) doc->size);

    // The last check before anything changes: whenever this method returns false, the current
    // state is untouched.
    if (root == nullptr || ! QLPresetFile::isPresetRoot (*root)
        || QLPresetFile::findChild (*root, "sequencer") == nullptr)
        return false;

    const juce::ScopedLock ml (manager.getLock());
    loadManagerState (*root);

    {
        const juce::ScopedLock sl (lock);
        loadedPreset = root->getStringAttribute ("name");
    }

    notifyLoadedPresetChanged();
    return true;
}

bool QLLibraryManager::removePreset (const juce::String& name)
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    if (isFactoryPreset (name))
        return false;

    const auto file = getPresetFile (name);

    // The folder test is needed because deleteFile() would remove an empty folder. deleteFile()
    // also succeeds if the file is already gone, so an outdated entry can still be dropped from
    // the list.
    if (file == juce::File() || file.isDirectory() || ! file.deleteFile())
        return false;

    presetList.removeString (name);

    // With the name cleared, later slot changes stay in memory, because
    // saveQuickPresetsToLoadedPreset() has no file to write to.
    if (loadedPreset == name)
    {
        loadedPreset.clear();
        notifyLoadedPresetChanged();
    }

    notifyPresetListChanged();
    return true;
}

bool QLLibraryManager::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    if (isFactoryPreset (oldName))
        return false;

    const auto trimmedNewName = newName.trim();

    if (trimmedNewName.isEmpty() || ! QLPresetNameValidator::isValidName (newName))
        return false;

    // The comparison ignores case and outer spaces, and the old name is among those compared.
    // Changing "Bass" to "bass" is therefore refused as a name already in use.
    for (const auto& name : getAllPresetNames())
    {
        if (name.trim().equalsIgnoreCase (trimmedNewName))
        {
            postPopup (QLPopupType::presetNameExists, newName);
            notifyPresetListChanged();
            return false;
        }
    }

    const auto oldFile = getPresetFile (oldName);
    auto root = oldFile != juce::File() ? QLPresetFile::readDocument (oldFile) : nullptr;

    if (root == nullptr || ! QLPresetFile::isPresetRoot (*root))
        return false;

    root->setAttribute ("name", newName);

    // The renamed document goes to its new file first; the old file goes only once that is written.
    const auto newFile = getPresetFile (newName);

    // exists() also catches a folder of that name, which existsAsFile() would miss. The document
    // must never replace something that is already there.
    if (newFile == juce::File() || newFile.exists() || ! writePresetFile (newFile, *root))
        return false;

    // If the old file cannot be removed, the new one is deleted again, so that the preset does not
    // end up under two names.
    if (! oldFile.deleteFile())
    {
        newFile.deleteFile();
        return false;
    }

    if (loadedPreset == oldName)
    {
        loadedPreset = newName;
        notifyLoadedPresetChanged();
    }

    presetList.removeString (oldName);
    presetList.addIfNotAlreadyThere (newName);
    presetList.sort (true);
    notifyPresetListChanged();
    return true;
}

// Flips the mark inside the file, for factory presets as well. Listeners are called even if the
// file could not be read or written, so they should ask for the mark again rather than assume that
// it changed.
void QLLibraryManager::setPresetFavorite (const juce::String& name)
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    const auto file = getPresetFile (name);

    if (auto root = file != juce::File() ? QLPresetFile::readDocument (file) : nullptr)
    {
        if (QLPresetFile::isPresetRoot (*root))
        {
            root->setAttribute ("favorite", root->getBoolAttribute ("favorite", false) ? "0" : "1");

            if (! writePresetFile (file, *root))
                postPopup (QLPopupType::presetSaveFailed, name);
        }
    }

    listeners.call ([] (Listener& l) { l.presetFavoriteChanged(); });
}

// The mark is not cached: each call finds the file and reads it, which matters when asking for a
// long list.
bool QLLibraryManager::isPresetFavorite (const juce::String& name)
{
    const auto file = getPresetFile (name);

    if (file == juce::File())
        return false;

    const auto root = QLPresetFile::readRoot (file);
    return root != nullptr && root->getBoolAttribute ("favorite", false);
}

bool QLLibraryManager::writePresetFile (const juce::File& file, const juce::XmlElement& root)
{
    return QLPresetFile::writeDocument (file, root);
}

//==============================================================================
void QLLibraryManager::setOnlyLoadedSlot (int slot)
{
    // Keeps at most one slot marked as loaded, since the flag is set on the matching index and
    // cleared on the rest. Whether a slot is occupied is not touched.
    for (auto& state : quickPresetStates)
        state.loaded = (int) state.index == slot;
}

// Shows a popup only for a real failure. Having no preset loaded, or a factory preset, counts as
// success.
void QLLibraryManager::writeBackAndReport()
{
    if (! saveQuickPresetsToLoadedPreset())
        postPopup (QLPopupType::presetSaveFailed, loadedPreset);
}

void QLLibraryManager::quickPresetClicked (juce::uint8 slot)
{
    if (slot >= numQuickPresets)
        return;

    const juce::ScopedLock ml (manager.getLock());

    // A click recalls an occupied slot and fills an empty one. Recalling changes the sequencer and
    // the loaded mark in memory but writes no file, whereas storing also writes the bank to the
    // loaded preset.
    if (getQuickPresetStates()[slot].occupied)
    {
        const juce::ScopedLock sl (lock);

        if (quickPresetsXml != nullptr && QLPresetFile::hasTag (*quickPresetsXml, bankTag))
        {
            if (auto* stored = QLPresetFile::findChild (*quickPresetsXml, slotTag (slot)))
            {
                readSequencerState (*stored);
                setOnlyLoadedSlot (slot);
            }
        }
    }
    else
    {
        storeQuickPreset (slot);
    }

    notifyQuickPresetsChanged();
}

void QLLibraryManager::overwriteQuickPreset (juce::uint8 slot)
{
    if (slot >= numQuickPresets)
        return;

    const juce::ScopedLock ml (manager.getLock());
    storeQuickPreset (slot);
    notifyQuickPresetsChanged();
}

// Keeps the current sequencer state in the slot, replacing what was there. The slot becomes the
// loaded one, because its content now equals what is playing in the sequencer's state.
void QLLibraryManager::storeQuickPreset (juce::uint8 slot)
{
    if (slot >= numQuickPresets)
        return;

    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    if (quickPresetsXml != nullptr && QLPresetFile::hasTag (*quickPresetsXml, bankTag))
    {
        quickPresetStates[slot].occupied = true;
        setOnlyLoadedSlot (slot);

        // The old element goes first, so that a slot has one element; findChild() could otherwise
        // return outdated content.
        QLPresetFile::removeChildren (*quickPresetsXml, slotTag (slot));
        auto* stored = quickPresetsXml->createNewChildElement (slotTag (slot));
        stored->setAttribute ("pv", pluginVersion);
        stored->setAttribute ("index", (int) slot);
        writeSequencerState (*stored);
    }

    if (loadedPreset.isEmpty())
        return;

    writeBackAndReport();
}

void QLLibraryManager::clearQuickPreset (juce::uint8 slot)
{
    if (slot >= numQuickPresets)
        return;

    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    quickPresetStates[slot].occupied = false;
    quickPresetStates[slot].loaded = false;

    // The element has to go along with the flags. Otherwise the cleared content would still be
    // written into the preset file with the rest of the bank.
    if (quickPresetsXml != nullptr)
        QLPresetFile::removeChildren (*quickPresetsXml, slotTag (slot));

    writeBackAndReport();
    notifyQuickPresetsChanged();
}

void QLLibraryManager::clearAllQuickPresets()
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    for (auto& state : quickPresetStates)
        state.occupied = state.loaded = false;

    quickPresetsXml = std::make_unique<juce::XmlElement> (bankTag);

    writeBackAndReport();
    notifyQuickPresetsChanged();
}

// True means that nothing failed, not that something was written: with no preset loaded, a factory
// preset, or a file that no longer exists, there is nothing to do. False is kept for a name
// without a usable path, an unreadable document or a failed write.
bool QLLibraryManager::saveQuickPresetsToLoadedPreset()
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    if (loadedPreset.isEmpty() || isFactoryPreset (loadedPreset))
        return true;

    const auto file = getPresetFile (loadedPreset);

    if (file == juce::File())
        return false;

    if (! file.existsAsFile())
        return true; // a deleted preset loses the write-back silently

    // The stored document is read and only its quick preset parts are replaced. Other edits made
    // since the preset was loaded do not reach the file this way.
    auto root = QLPresetFile::readDocument (file);

    if (root == nullptr || ! QLPresetFile::isPresetRoot (*root))
        return false;

    writeQuickPresetsToXml (*root);
    return writePresetFile (file, *root);
}

void QLLibraryManager::writeQuickPresetsToXml (juce::XmlElement& element)
{
    const juce::ScopedLock sl (lock);

    // The target may be a document that already holds a bank, as in the write-back. Without the
    // removal each write would add another pair of elements.
    QLPresetFile::removeChildren (element, bankStatusTag);
    QLPresetFile::removeChildren (element, bankTag);

    bool anyOccupied = false;

    for (const auto& state : quickPresetStates)
        anyOccupied = anyOccupied || state.occupied;

    // Despite its name, this attribute depends on occupied slots: it is 0 as soon as one slot is
    // occupied, even if none is marked as loaded.
    element.setAttribute ("noQuickPresetsLoaded", anyOccupied ? 0 : 1);

    auto* status = element.createNewChildElement (bankStatusTag);

    for (const auto& state : quickPresetStates)
    {
        status->setAttribute ("quickPreset_occupied" + juce::String ((int) state.index), state.occupied ? 1 : 0);
        status->setAttribute ("quickPreset_loaded" + juce::String ((int) state.index), state.loaded ? 1 : 0);
    }

    // A parent element takes ownership of its child, so it gets a copy and the library keeps its
    // own bank.
    element.addChildElement (quickPresetsXml != nullptr ? new juce::XmlElement (*quickPresetsXml)
                                                        : new juce::XmlElement (bankTag));
}

void QLLibraryManager::saveStateToXml (juce::XmlElement* state, bool preset)
{
    if (state == nullptr)
        return;

    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    // The loaded name and the last folder belong to the session, not to a preset, so they are left
    // out when a preset is written.
    if (! preset)
    {
        if (loadedPreset.isNotEmpty())
            state->setAttribute ("loadedPreset", loadedPreset);

        state->setAttribute ("lastPath", lastPath.getFullPathName());
    }

    writeQuickPresetsToXml (*state);
}

void QLLibraryManager::loadStateFromXml (juce::XmlElement* state, bool preset)
{
    if (state == nullptr)
        return;

    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    if (! preset)
    {
        if (state->hasAttribute ("loadedPreset"))
        {
            // The name comes from the host: one that would leave the presets folder means no preset.
            const auto name = state->getStringAttribute ("loadedPreset");
            loadedPreset = name.isEmpty() || QLPresetNameValidator::isSafeName (name) ? name : juce::String();
        }

        const auto path = state->getStringAttribute ("lastPath");
        // A missing or relative path becomes an empty File, and getDialogStartFolder() then falls
        // back to the presets folder.
        lastPath = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    readBank (*state);

    notifyQuickPresetsChanged();
    notifyLoadedPresetChanged();
}

// Replaces the bank and the slot flags together from a stored element. If there is no bank in it,
// the result is an empty bank with all slots unoccupied, so nothing of the previous bank remains.
void QLLibraryManager::readBank (const juce::XmlElement& element)
{
    auto bank = std::make_unique<juce::XmlElement> (bankTag);

    if (auto* stored = QLPresetFile::findChild (element, bankTag))
    {
        bank = std::make_unique<juce::XmlElement> (*stored);
        // quickPresetClicked() and storeQuickPreset() test for this exact tag before they use the
        // bank.
        bank->setTagName (bankTag);
    }

    const bool noneLoaded = element.getBoolAttribute ("noQuickPresetsLoaded", true);
    const auto* status = QLPresetFile::findChild (element, bankStatusTag);

    for (auto& state : quickPresetStates)
    {
        const juce::String n ((int) state.index);

        // A slot needs both its status flag and its element to count as occupied. A flag without
        // content would give a slot that looks filled but recalls nothing.
        state.occupied = status != nullptr && status->getBoolAttribute ("quickPreset_occupied" + n, false)
                         && QLPresetFile::findChild (*bank, slotTag (state.index)) != nullptr;
        // status can be used without a null test here, because occupied is false whenever status
        // is null and the expression stops there. If "noQuickPresetsLoaded" is missing it counts
        // as true, so no slot is marked as loaded.
        state.loaded = state.occupied && ! noneLoaded && status->getBoolAttribute ("quickPreset_loaded" + n, false);
    }

    quickPresetsXml = std::move (bank);
}

void QLLibraryManager::restoreHistoryState (const juce::String& loadedPresetName,
                                            const juce::String& quickPresetBankXml, const QLQuickPresetStates& states)
{
    const juce::ScopedLock ml (manager.getLock());
    const juce::ScopedLock sl (lock);

    const bool nameDiffers = loadedPresetName != loadedPreset;
    // The flags are compared first, and the bank is turned into text only if they are equal.
    // Without a bank, the flags alone decide.
    const bool bankUnchanged = sameQuickPresetStates (states, quickPresetStates)
                               && (quickPresetsXml == nullptr || getQuickPresetBankText() == quickPresetBankXml);

    if (! bankUnchanged)
    {
        auto bank = QLXmlGuard::parse (quickPresetBankXml.toRawUTF8(), quickPresetBankXml.getNumBytesAsUTF8());

        // Bank and flags are replaced together or not at all, so a text that cannot be parsed
        // leaves both as they were.
        if (bank != nullptr && QLPresetFile::hasTag (*bank, bankTag))
        {
            quickPresetsXml = std::move (bank);
            quickPresetStates = states;

            // loadedPreset still holds the old name at this point. If the name is about to change,
            // writing now would put the restored bank into the file of the wrong preset.
            if (! nameDiffers)
                writeBackAndReport();

            notifyQuickPresetsChanged();
        }
    }

    if (nameDiffers)
    {
        loadedPreset = loadedPresetName;
        notifyLoadedPresetChanged();
    }
}

//==============================================================================
juce::File QLLibraryManager::getDialogStartFolder() const
{
    const auto path = getLastPath();

    // The test for a file name excludes a root such as "/", which exists but has no last path
    // component.
    if (path.getFullPathName().isNotEmpty() && path.exists() && path.getFileName().isNotEmpty())
        return path;

    return presetsFolder;
}

void QLLibraryManager::openImportPresetsDialog()
{
    // Held in a member because the dialog runs asynchronously and the chooser has to outlive this
    // call.
    fileChooser = std::make_unique<juce::FileChooser> ("Please select the presets to import...", getDialogStartFolder(),
                                                       "*." + presetFileExtension, true, false, nullptr);

    // The library may be destroyed while the dialog is open; the callback then gets null and does
    // nothing. If the user cancels, the result is empty and importFiles() returns at once.
    const juce::WeakReference<QLLibraryManager> weak (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectMultipleItems,
                              [weak] (const juce::FileChooser& chooser)
                              {
                                  if (auto* library = weak.get())
                                      library->importFiles (chooser.getResults(), false);
                              });
}

void QLLibraryManager::openExportPresetsDialog()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Please select the destination Folder...",
                                                       getDialogStartFolder(), juce::String(), true, false, nullptr);

    const juce::WeakReference<QLLibraryManager> weak (this);

    // The chooser needs a mode besides the folder flag on every platform.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [weak] (const juce::FileChooser& chooser)
                              {
                                  if (auto* library = weak.get())
                                      library->exportPresetsTo (chooser.getResult());
                              });
}

void QLLibraryManager::importFiles (const juce::Array<juce::File>& files, bool overwrite)
{
    if (files.isEmpty())
        return;

    {
        const juce::ScopedLock sl (lock);
        // The next dialog opens in the folder of the last file in the selection.
        lastPath = files.getLast().getParentDirectory();
    }

    *importProgress = 0.0;
    // The popup has to be up before the job is queued. A quick job could otherwise finish first,
    // and its popup would be added after the removal.
    onImportStarted();

    // The pool deletes the job when it is done, as the last argument asks. The job also gets a
    // weak reference, since it may outlive the library.
    manager.getThreadPool().getPool().addJob (new QLPresetImportJob (jobTracker,
                                                                     juce::WeakReference<QLLibraryManager> (this),
                                                                     files, presetsFolder, overwrite),
                                              true);
}

// Ends the progress popup first, then reports each failed name in a popup of its own. Files that
// already exist are not an error: they lead to a question to the user.
void QLLibraryManager::handleImportResult (const juce::Array<juce::File>& existing, const juce::StringArray& failed)
{
    *importProgress = 1.0;
    onImportFinished();

    for (const auto& name : failed)
        postPopup (QLPopupType::importFailed, name);

    if (existing.isEmpty())
        return;

    juce::String names;

    for (const auto& file : existing)
        names << file.getFileName() << "\n";

    const juce::WeakReference<QLLibraryManager> weak (this);

    // Only the answer 1 starts a second import, limited to the files that already exist and with
    // overwriting switched on. The list is captured by value because the answer comes after this
    // method has returned.
    manager.getPopupController().addPopupMessage (QLPopupType::replacePresets, names,
                                                  [weak, existing] (int result)
                                                  {
                                                      if (result == 1)
                                                          if (auto* library = weak.get())
                                                              library->importFiles (existing, true);
                                                  });
}

void QLLibraryManager::exportPresetsTo (const juce::File& destination)
{
    // A cancelled dialog gives an empty path, so this case ends without a popup. A destination
    // that exists but is not a folder is reported.
    if (destination.getFullPathName().isEmpty() || ! destination.exists())
        return;

    if (! destination.isDirectory())
    {
        postPopup (QLPopupType::exportFailed, {});
        return;
    }

    // The pattern takes every file below the presets folder, not just presets. The list is made
    // before the job is queued, so files added later are not part of the export.
    const auto files =
        presetsFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles);
    manager.getThreadPool().getPool().addJob (new QLPresetExportJob (jobTracker, files, destination), true);
}

//==============================================================================
void QLLibraryManager::postPopup (QLPopupType type, const juce::String& text)
{
    manager.getPopupController().addPopupMessage (type, text);
}

void QLLibraryManager::notifyPresetListChanged()
{
    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

void QLLibraryManager::notifyLoadedPresetChanged()
{
    // Read at delivery: a queued call reports the name current then.
    listeners.call ([this] (Listener& l) { l.loadedPresetChanged (getLoadedPreset()); });
}

void QLLibraryManager::notifyQuickPresetsChanged()
{
    listeners.call ([] (Listener& l) { l.quickPresetsChanged(); });
}
