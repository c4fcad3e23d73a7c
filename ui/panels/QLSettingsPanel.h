#pragma once

#include "core/QLMidiManager.h"
#include "core/QLMidiMappingsManager.h"
#include "ui/panels/QLMappingComboLAF.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;
class QLControlButton;
class QLFontSizeSelector;
class QLMidiMappingsList;
class QLStandaloneDevices;

/** The editor's settings page (extra panel 2): the MIDI mappings list with "Reset All", the channel
    filter for mappings and the font size; in the standalone application also the audio device, grouped
    by device type, and the MIDI inputs, once the holder has attached itself. Every control writes the
    models directly and follows them through their listeners; nothing here is an undo step.
    [message thread] */
class QLSettingsPanel : public juce::Component,
                        public juce::ComboBox::Listener,
                        public QLMidiManager::Listener,
                        public QLMidiMappingsManager::Listener,
                        public juce::ChangeListener
{
public:
    /** Item IDs per device type in the audio device box: type k owns k * 48 + 1 .. k * 48 + 48. */
    static constexpr int itemsPerDeviceType = 48;

    /** Builds the controls (the device controls only in the standalone) and registers with the MIDI
        manager and the mappings manager. */
    explicit QLSettingsPanel (QLManager& manager);
    /** Unregisters from every model and from the attached device manager and its device types. */
    ~QLSettingsPanel() override;

    /** Standalone only: takes the holder's device manager and follows its change broadcasts; fills the
        device box at once when the panel is already selected. The plug-in ignores it. */
    void attachStandaloneHolder (QLStandaloneDevices& holder);

    /** Standalone only, with a holder attached: rebuilds the audio device box, rescanning every device
        type. Called when the panel is shown. */
    void refreshAudioDeviceList();

    /** Switches the audio device (audio device box) or the mappings' channel (channel box). */
    void comboBoxChanged (juce::ComboBox* box) override;
    /** A broadcast of the attached device manager rebuilds the device box, unless the device type, the
        open device and its setup are as at the last rebuild and no device type reported a new list. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Shows the channel: "OMNI" for 0, else its number. */
    void midiInputChannelChanged (int channel) override;
    /** The MIDI input list re-reads its rows. */
    void midiDevicesChanged() override;

    /** Null in the plug-in. */
    juce::ComboBox* getAudioDeviceBox() const noexcept { return audioDeviceBox.get(); }
    juce::ListBox* getMidiInputsList() const noexcept { return midiInputsList.get(); }
    juce::Label* getAudioDeviceLabel() const noexcept { return audioDeviceLabel.get(); }
    juce::Label* getMidiInputLabel() const noexcept { return midiInputLabel.get(); }
    /** One type name per block of the audio device box, as last built. */
    const juce::StringArray& getDeviceTypeNames() const noexcept { return deviceTypeNames; }

    QLMidiMappingsList& getMappingsList() const noexcept { return *mappingsList; }
    QLControlButton& getResetAllButton() const noexcept { return *resetAllButton; }
    juce::ComboBox& getChannelBox() const noexcept { return *channelBox; }
    QLFontSizeSelector& getFontSizeSelector() const noexcept { return *fontSizeSelector; }
    juce::Label& getMappingsLabel() const noexcept { return *mappingsLabel; }
    juce::Label& getChannelLabel() const noexcept { return *channelLabel; }
    juce::Label& getFontSizeLabel() const noexcept { return *fontSizeLabel; }
    /** The look of the panel's combo boxes. */
    QLMappingComboLAF& getComboLook() noexcept { return comboLook; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

    /** The rows of the MIDI input list: one per input the MIDI manager lists. */
    class MidiInputsListModel : public juce::ListBoxModel
    {
    public:
        MidiInputsListModel (QLSettingsPanel& panel, QLMidiManager& midiManager);

        int getNumRows() override;
        /** The input's name, after a dot when it is enabled; only with a holder attached. */
        void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        /** Switches the row's input on (and routes it to the player) or off. */
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    private:
        QLSettingsPanel& panel;
        QLMidiManager& midiManager;
    };

private:
    /** Hears the device types' own list-change reports, which the device manager's broadcasts do not
        tell apart from the many others it sends. */
    struct DeviceListWatcher : public juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { changed = true; }
        bool changed = false;
    };

    /** What the device box shows depends on; compared on every broadcast. */
    struct DeviceState
    {
        juce::String currentType, openDevice, openDeviceType;
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        int numTypes = 0;
        bool open = false;

        bool operator== (const DeviceState& other) const;
    };

    DeviceState captureDeviceState() const;
    void watchDeviceTypes();
    void stopWatchingDeviceTypes();
    void detachDeviceManager();
    void chooseAudioDevice();
    juce::String inputForNewDevice (const juce::String& typeName, const juce::String& outputName) const;
    void toggleMidiInput (int row);

    QLMidiManager& midiManager;
    QLMidiMappingsManager& mappingsManager;
    const bool standalone;

    QLStandaloneDevices* holder = nullptr;
    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::Array<juce::AudioIODeviceType*> watchedTypes;
    DeviceListWatcher deviceListWatcher;
    DeviceState lastDeviceState;
    bool deviceListBuilt = false;

    // Before the controls that use it, so it outlives them.
    QLMappingComboLAF comboLook { 1.1f, 5.0f };

    std::unique_ptr<juce::ComboBox> audioDeviceBox;
    juce::StringArray deviceTypeNames;
    std::unique_ptr<MidiInputsListModel> midiInputsModel;
    std::unique_ptr<juce::ListBox> midiInputsList;
    std::unique_ptr<juce::Label> audioDeviceLabel, midiInputLabel;
    std::unique_ptr<juce::Label> mappingsLabel, channelLabel, fontSizeLabel;
    std::unique_ptr<QLMidiMappingsList> mappingsList;
    std::unique_ptr<QLControlButton> resetAllButton;
    std::unique_ptr<juce::ComboBox> channelBox;
    std::unique_ptr<QLFontSizeSelector> fontSizeSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSettingsPanel)
};
