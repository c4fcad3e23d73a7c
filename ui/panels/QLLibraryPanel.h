#pragma once

#include "presets/QLPresetNameGenerator.h"
#include "ui/foundation/QLDrawableButton.h"
#include "ui/panels/QLPresetsList.h"
#include "ui/panels/QLTextButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;
class QLLibraryManager;

/** The preset library below the header bar: the presets list with "Import Presets" and
    "Backup & Export" (browse mode) and, in save mode, the name field with its dice and SAVE above the
    list. Keeps no library state: every action calls the library manager, the list follows its
    listener calls. [message thread] */
class QLLibraryPanel : public juce::Component, private juce::Button::Listener
{
public:
    QLLibraryPanel (QLManager& manager, QLLibraryManager& libraryManager);
    ~QLLibraryPanel() override;

    /** Switches between browse mode (false) and save mode (true); in save mode the field takes the
        loaded preset's name. When showing, refreshes the list and moves the keyboard focus. */
    void showSaveControls (bool save);
    bool areSaveControlsShown() const noexcept { return saveMode; }

    juce::TextEditor& getNameEditor() noexcept { return *nameEditor; }
    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    juce::TextButton& getImportButton() noexcept { return *importButton; }
    juce::TextButton& getExportButton() noexcept { return *exportButton; }
    QLDrawableButton& getDiceButton() noexcept { return *diceButton; }
    QLPresetsList& getPresetsList() noexcept { return *presetsList; }
    /** The rounded area painted behind the list. */
    juce::Rectangle<int> getBackgroundArea() const noexcept { return backgroundArea; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Dispatches the clicks of SAVE, dice, Import and Export. */
    void buttonClicked (juce::Button* button) override;

private:
    void save();
    void proposeName();

    QLManager& manager;
    QLLibraryManager& libraryManager;
    QLPresetNameGenerator nameGenerator;
    std::unique_ptr<juce::TextEditor> nameEditor;
    QLTextButtonLAF saveLook;
    std::unique_ptr<juce::TextButton> saveButton;
    QLTextButtonLAF buttonLook;
    std::unique_ptr<juce::TextButton> importButton, exportButton;
    std::unique_ptr<QLPresetsList> presetsList;
    std::unique_ptr<QLDrawableButton> diceButton;
    std::unique_ptr<juce::Drawable> diceNormal, diceDown;
    juce::Rectangle<int> backgroundArea;
    bool saveMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLLibraryPanel)
};
