/*
 * Runs the processor as a program of its own: it opens the audio devices, feeds the device
 * callbacks and MIDI inputs to a player that drives the processor, and owns the editor.
 * Construction builds these in dependency order and reads the state file before the editor is
 * made; the destructor takes the MIDI routes away first and deletes the processor last. Restoring
 * turns inputs on first and routes them to the collector afterwards. Saving writes the devices,
 * enabled inputs and MIDI mappings under the same tags that restoring looks for.
 */
#include "standalone/QLStandaloneHolder.h"

#include "core/QLAppFolders.h"
#include "core/QLConstants.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLProcessor.h"
#include "core/QLXmlGuard.h"
#include "presets/QLPresetFile.h"
#include "ui/foundation/QLEditor.h"
#include "ui/panels/QLSettingsPanel.h"

namespace
{
    const juce::String settingsTag { "Settings" };
    const juce::String deviceSetupTag { "DEVICESETUP" };
    const juce::String midiInputsTag { "MIDI-Inputs" };
    const juce::String midiInputTag { "I" };
    const juce::String midiMappingsTag { "midiMappings" };
    const juce::String audioDeviceAttribute { "audio-device" };
    const juce::String defaultDeviceName { "DeviceDefault" };

    // Fills only what the caller left unset, so the rest of the class can call the device factory
    // and the writer without checking them.
    QLStandaloneHolder::Options withDefaults (QLStandaloneHolder::Options options)
    {
        if (! options.createDeviceManager)
            options.createDeviceManager = [] { return std::make_unique<juce::AudioDeviceManager>(); };

        if (options.stateFile == juce::File())
            options.stateFile = QLAppFolders::get().supportFolder.getChildFile (QLStandaloneHolder::stateFileName);

        if (! options.writeDocument)
            options.writeDocument = [] (const juce::File& target, const juce::XmlElement& root)
            { return QLPresetFile::writeDocument (target, root); };

        return options;
    }
} // namespace

QLStandaloneHolder::QLStandaloneHolder()
    : QLStandaloneHolder (Options {})
{
}

QLStandaloneHolder::QLStandaloneHolder (Options o)
    : options (withDefaults (std::move (o)))
{
    deviceManager = options.createDeviceManager();
    jassert (deviceManager != nullptr);
    player = std::make_unique<juce::AudioProcessorPlayer> (false);

    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    // The AudioProcessor constructor picks up this type, so it must be set just before the
    // processor is made; it is put back to undefined so that a processor made later does not take
    // it over.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<QLProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    // Device calls go straight to the player as soon as the next line opens a device, so the
    // player must exist by now. It has no processor yet and plays silence until setProcessor.
    deviceManager->addAudioCallback (this);
    // These default devices stay in use when restoreState finds no file or gives up on it.
    deviceManager->initialiseWithDefaultDevices (getNumInputChannels(), getNumOutputChannels());
    player->setProcessor (processor.get());

    stateFile = options.stateFile;
    restoreState();

    editor.reset (dynamic_cast<QLEditor*> (processor->createEditorIfNeeded()));
    jassert (editor != nullptr);

    if (editor != nullptr)
        if (auto* settings = editor->getSettingsPanel())
            settings->attachStandaloneHolder (*this);
}

QLStandaloneHolder::~QLStandaloneHolder()
{
    // MIDI inputs deliver on their own thread until the device manager closes them: the collector they
    // feed goes with the player, so nothing may still be routed to it by then.
    unrouteAllInputs();

    // The processor keeps a pointer to its active editor and must drop it before the editor is
    // deleted.
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());

    // Removing the callback can call audioDeviceStopped, which uses the player, so the player must
    // still be alive here. The editor goes before the processor that made it.
    deviceManager->removeAudioCallback (this);
    player->setProcessor (nullptr);
    editor.reset();
    player.reset();
    deviceManager.reset();
    processor.reset();
}

int QLStandaloneHolder::getNumInputChannels() const
{
    return processor->getBusCount (true) > 0 ? processor->getMainBusNumInputChannels() : 0;
}

int QLStandaloneHolder::getNumOutputChannels() const
{
    return processor->getBusCount (false) > 0 ? processor->getMainBusNumOutputChannels() : 0;
}

//==============================================================================
void QLStandaloneHolder::restoreState()
{
    if (! stateFile.existsAsFile())
    {
        enableFirstInput();
        routeEnabledInputs();
        return;
    }

    // An unreadable or refused file, a foreign root or no settings: default devices and no input on.
    const auto root = QLXmlGuard::parseFile (stateFile);

    if (root == nullptr || ! QLPresetFile::hasTag (*root, pluginStateTag))
        return;

    const auto* settings = QLPresetFile::findChild (*root, settingsTag);

    if (settings == nullptr)
        return;

    auto preferred = settings->getStringAttribute (audioDeviceAttribute);

    if (preferred == defaultDeviceName)
        preferred = {};

    // The framework matches its own tag exactly in debug builds: hand it the element under its own name.
    std::unique_ptr<juce::XmlElement> deviceSetup;

    if (const auto* saved = QLPresetFile::findChild (*settings, deviceSetupTag))
    {
        deviceSetup = std::make_unique<juce::XmlElement> (*saved);
        deviceSetup->setTagName (deviceSetupTag);
    }

    // The preferred name matters only when there is no saved setup or it cannot be opened; true
    // allows falling back to a default device.
    deviceManager->initialise (getNumInputChannels(), getNumOutputChannels(), deviceSetup.get(), true, preferred,
                               nullptr);

    // Each child element names an input by its text, whatever its tag; text nodes are no children.
    juce::StringArray listed;

    if (const auto* inputs = QLPresetFile::findChild (*settings, midiInputsTag))
        for (const auto* input : inputs->getChildIterator())
            if (! input->isTextElement())
                listed.add (input->getAllSubText());

    // A file saved with every input off also lists none, so the first available input comes back
    // on at the next start.
    if (listed.isEmpty())
        enableFirstInput();

    for (const auto& identifier : listed)
        enableInput (identifier);

    // The saved device setup enables inputs of its own as well: every enabled input is heard.
    routeEnabledInputs();

    if (const auto* mappings = QLPresetFile::findChild (*settings, midiMappingsTag))
        processor->getManager().getMidiMappingsManager().loadFromXml (mappings, false);
}

void QLStandaloneHolder::enableFirstInput()
{
    const auto devices = getMidiInputs().getAvailableDevices();

    if (! devices.isEmpty())
        enableInput (devices.getReference (0).identifier);
}

void QLStandaloneHolder::enableInput (const juce::String& identifier)
{
    // A blank identifier would stand for every input.
    if (identifier.trim().isEmpty())
        return;

    auto& inputs = getMidiInputs();

    // A listed input that is not connected is passed over without notice. saveState lists
    // available inputs only, so the next save drops it from the list.
    for (const auto& device : inputs.getAvailableDevices())
        if (device.identifier == identifier)
        {
            if (! inputs.isEnabled (*deviceManager, identifier))
                inputs.enable (*deviceManager, identifier);
            return;
        }
}

void QLStandaloneHolder::routeEnabledInputs()
{
    auto& inputs = getMidiInputs();

    for (const auto& device : inputs.getAvailableDevices())
    {
        const auto& identifier = device.identifier;

        // Inputs already in routedInputs are skipped, so a repeated call does not register the
        // collector with them again.
        if (identifier.trim().isEmpty() || routedInputs.contains (identifier)
            || ! inputs.isEnabled (*deviceManager, identifier))
            continue;

        inputs.addCallback (*deviceManager, identifier, &getMidiMessageCollector());
        routedInputs.add (identifier);
    }
}

// The available devices alone would miss an input unplugged after it was routed, and routedInputs
// alone those routed elsewhere, so the two lists are joined.
void QLStandaloneHolder::unrouteAllInputs()
{
    auto& inputs = getMidiInputs();
    auto* collector = &getMidiMessageCollector();

    // The settings panel routes and unroutes inputs too: take every input the collector may be on.
    juce::StringArray identifiers (routedInputs);

    for (const auto& device : inputs.getAvailableDevices())
        identifiers.addIfNotAlreadyThere (device.identifier);

    // The empty identifier covers a callback registered for all inputs at once.
    identifiers.addIfNotAlreadyThere ({});

    for (const auto& identifier : identifiers)
        inputs.removeCallback (*deviceManager, identifier, collector);

    routedInputs.clear();
}

//==============================================================================
bool QLStandaloneHolder::saveState()
{
    juce::XmlElement root (pluginStateTag);
    processor->getManager().saveStateToXml (&root, false);

    auto* settings = root.createNewChildElement (settingsTag);

    // Null when no device setup was ever chosen explicitly; the element is then left out and
    // restoreState passes a null setup on. Otherwise the settings element takes ownership, hence
    // release.
    if (auto setup = deviceManager->createStateXml())
        settings->addChildElement (setup.release());

    if (auto* device = deviceManager->getCurrentAudioDevice())
        settings->setAttribute (audioDeviceAttribute, device->getName());

    auto* midiInputs = settings->createNewChildElement (midiInputsTag);
    auto& inputs = getMidiInputs();

    for (const auto& device : inputs.getAvailableDevices())
        if (device.identifier.isNotEmpty() && inputs.isEnabled (*deviceManager, device.identifier))
            midiInputs->createNewChildElement (midiInputTag)->addTextElement (device.identifier);

    processor->getManager().getMidiMappingsManager().saveToXml (settings->createNewChildElement (midiMappingsTag),
                                                                false);

    // Only the folders are made beforehand: an empty state file would read as unreadable next time.
    if (! stateFile.getParentDirectory().createDirectory())
        return false;

    return options.writeDocument (stateFile, root);
}

//==============================================================================
void QLStandaloneHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                           float* const* outputChannelData, int numOutputChannels,
                                                           int numSamples,
                                                           const juce::AudioIODeviceCallbackContext& context)
{
    // The holder, not the player, is registered with the device manager, so the player sees the
    // device only through this call and the two below.
    player->audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                              numSamples, context);
}

void QLStandaloneHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The player takes the device's rate and block size here and prepares the processor, if it has
    // one, with them in place of the constructor's 44100 Hz and 512.
    player->audioDeviceAboutToStart (device);
}

void QLStandaloneHolder::audioDeviceStopped()
{
    // Lets the player release the processor's resources; a later start prepares it again.
    player->audioDeviceStopped();
}
