#include "ui/panels/QLSettingsPanel.h"

#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "ui/foundation/QLControlButton.h"
#include "ui/foundation/QLFontSizeSelector.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLTooltipTexts.h"
#include "ui/panels/QLMidiMappingsList.h"
#include "ui/panels/QLStandaloneDevices.h"

#include <algorithm>

namespace
{
    const juce::Colour panelFill { 0xff373743 };
    const juce::Colour labelText { 0xffb6c1cf };
    const juce::Colour dotColour { 0xfffffee1 };
    const juce::Colour inputText { 0xffe5e5e6 };

    int rnd (float x) noexcept
    {
        return juce::roundToInt (x);
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText (text, juce::dontSendNotification);
        label->setInterceptsMouseClicks (false, false);
        label->setColour (juce::Label::textColourId, labelText);
        label->setJustificationType (juce::Justification::centredRight);
        return label;
    }

    bool isListed (QLMidiInputs& inputs, const juce::String& identifier)
    {
        const auto devices = inputs.getAvailableDevices();
        return std::any_of (devices.begin(), devices.end(),
                            [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
    }
} // namespace

bool QLSettingsPanel::DeviceState::operator== (const DeviceState& other) const
{
    return currentType == other.currentType && openDevice == other.openDevice && openDeviceType == other.openDeviceType
           && setup == other.setup && numTypes == other.numTypes && open == other.open;
}

QLSettingsPanel::QLSettingsPanel (QLManager& m)
    : midiManager (m.getMidiManager())
    , mappingsManager (m.getMidiMappingsManager())
    , standalone (QLProcessor::isStandalone())
{
    if (standalone)
    {
        audioDeviceBox = std::make_unique<juce::ComboBox>();
        audioDeviceBox->setComponentID ("audioDevice");
        audioDeviceBox->setJustificationType (juce::Justification::centredLeft);
        audioDeviceBox->setLookAndFeel (&comboLook);
        audioDeviceBox->setColour (juce::ComboBox::backgroundColourId, panelFill);
        audioDeviceBox->addListener (this);
        addAndMakeVisible (*audioDeviceBox);

        midiInputsModel = std::make_unique<MidiInputsListModel> (*this, midiManager);
        midiInputsList = std::make_unique<juce::ListBox> ("midiInputs", midiInputsModel.get());
        midiInputsList->setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
        midiInputsList->setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (*midiInputsList);

        audioDeviceLabel = makeLabel ("Audio Device");
        addAndMakeVisible (*audioDeviceLabel);
        midiInputLabel = makeLabel ("MIDI Input");
        addAndMakeVisible (*midiInputLabel);
    }

    mappingsLabel = makeLabel ("MIDI Mappings");
    addAndMakeVisible (*mappingsLabel);
    channelLabel = makeLabel ("MIDI Map Channel");
    addAndMakeVisible (*channelLabel);
    fontSizeLabel = makeLabel ("Font Size");
    addAndMakeVisible (*fontSizeLabel);

    mappingsList = std::make_unique<QLMidiMappingsList> (mappingsManager);
    addAndMakeVisible (*mappingsList);

    auto& images = QLImageCache::getInstance();
    resetAllButton = std::make_unique<QLControlButton> ("Reset All");
    resetAllButton->setComponentID ("Reset_Midi_Maps");
    resetAllButton->setImages (images.resetdef.get(), nullptr, images.resetOn.get(), nullptr, images.resetOn.get());
    resetAllButton->setClickingTogglesState (false);
    resetAllButton->setTextWidth (55.0f);
    const auto& tooltips = getTooltipTexts();
    const auto tip = tooltips.find (resetAllButton->getComponentID());
    resetAllButton->setTooltip (tip != tooltips.end() ? tip->second : juce::String());
    resetAllButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    resetAllButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    resetAllButton->onClick = [this] { mappingsManager.resetMappingsList(); };
    addAndMakeVisible (*resetAllButton);

    channelBox = std::make_unique<juce::ComboBox>();
    channelBox->setComponentID ("midiMapChannel");
    channelBox->setLookAndFeel (&comboLook);
    channelBox->setColour (juce::ComboBox::backgroundColourId, panelFill);
    channelBox->addItem ("OMNI", 1);
    for (int channel = 1; channel <= QLMidiMappingsManager::maxChannel; ++channel)
        channelBox->addItem (juce::String (channel), channel + 1);
    channelBox->addListener (this);
    addAndMakeVisible (*channelBox);

    fontSizeSelector = std::make_unique<QLFontSizeSelector>();
    addAndMakeVisible (*fontSizeSelector);

    midiInputChannelChanged (mappingsManager.getMidiInputChannel());

    midiManager.addListener (this);
    mappingsManager.addListener (this);
}

QLSettingsPanel::~QLSettingsPanel()
{
    midiManager.removeListener (this);
    mappingsManager.removeListener (this);
    detachDeviceManager();

    if (audioDeviceBox != nullptr)
    {
        audioDeviceBox->removeListener (this);
        audioDeviceBox->setLookAndFeel (nullptr);
    }

    channelBox->removeListener (this);
    channelBox->setLookAndFeel (nullptr);
}

//==============================================================================
void QLSettingsPanel::attachStandaloneHolder (QLStandaloneDevices& newHolder)
{
    if (! standalone)
        return;

    detachDeviceManager();
    holder = &newHolder;
    deviceManager = &newHolder.getDeviceManager();
    deviceManager->addChangeListener (this);
    watchDeviceTypes();

    // Opened on this page (a restored state), the panel was shown before any holder could fill it.
    if (isVisible())
        refreshAudioDeviceList();
}

void QLSettingsPanel::detachDeviceManager()
{
    stopWatchingDeviceTypes();

    if (deviceManager != nullptr)
        deviceManager->removeChangeListener (this);

    deviceManager = nullptr;
    deviceListBuilt = false;
}

void QLSettingsPanel::watchDeviceTypes()
{
    if (deviceManager == nullptr)
        return;

    const auto& types = deviceManager->getAvailableDeviceTypes();

    // A type the manager has removed is deleted with it.
    watchedTypes.removeIf ([&types] (juce::AudioIODeviceType* t) { return ! types.contains (t); });

    for (auto* type : types)
    {
        if (! watchedTypes.contains (type))
        {
            type->addListener (&deviceListWatcher);
            watchedTypes.add (type);
        }
    }
}

void QLSettingsPanel::stopWatchingDeviceTypes()
{
    // Only the types the manager still owns: a removed one is already deleted.
    if (deviceManager != nullptr)
        for (auto* type : deviceManager->getAvailableDeviceTypes())
            if (watchedTypes.contains (type))
                type->removeListener (&deviceListWatcher);

    watchedTypes.clear();
}

QLSettingsPanel::DeviceState QLSettingsPanel::captureDeviceState() const
{
    DeviceState state;
    state.currentType = deviceManager->getCurrentAudioDeviceType();
    state.setup = deviceManager->getAudioDeviceSetup();
    state.numTypes = deviceManager->getAvailableDeviceTypes().size();

    if (auto* device = deviceManager->getCurrentAudioDevice())
    {
        state.open = true;
        state.openDevice = device->getName();
        state.openDeviceType = device->getTypeName();
    }

    return state;
}

void QLSettingsPanel::refreshAudioDeviceList()
{
    if (! standalone || holder == nullptr || deviceManager == nullptr)
        return;

    audioDeviceBox->clear (juce::dontSendNotification);
    deviceTypeNames.clear();

    const auto& types = deviceManager->getAvailableDeviceTypes();
    watchDeviceTypes();

    auto* open = deviceManager->getCurrentAudioDevice();

    for (int k = 0; k < types.size(); ++k)
    {
        auto* type = types.getUnchecked (k);
        const auto typeName = type->getTypeName();
        deviceTypeNames.add (typeName);

        if (typeName.isNotEmpty())
            audioDeviceBox->addSectionHeading (typeName);

        type->scanForDevices();

        const auto isOpenType = open != nullptr && open->getTypeName() == typeName;
        const auto blockStart = 1 + itemsPerDeviceType * k;
        int added = 0;

        // A combo-box item needs a name, and each type keeps to its own block of IDs.
        for (const auto& name : type->getDeviceNames (false))
        {
            if (name.isEmpty())
                continue;
            if (added == itemsPerDeviceType)
                break;

            const auto id = blockStart + added++;
            audioDeviceBox->addItem (name, id);

            if (isOpenType && name == open->getName() && audioDeviceBox->getSelectedId() == 0)
                audioDeviceBox->setSelectedId (id, juce::dontSendNotification);
        }
    }

    // A report that our own rescans caused describes the lists just read.
    deviceListWatcher.changed = false;
    lastDeviceState = captureDeviceState();
    deviceListBuilt = true;
}

void QLSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (deviceManager == nullptr || source != deviceManager)
        return;

    // The manager merges its broadcasts, and a MIDI input switch sends one too: rebuilding (and
    // rescanning every type) only when something the box shows may have changed keeps clicks quick.
    if (deviceListBuilt && ! deviceListWatcher.changed && captureDeviceState() == lastDeviceState)
        return;

    refreshAudioDeviceList();
}

//==============================================================================
void QLSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == channelBox.get())
        mappingsManager.setMidiInputChannel (channelBox->getSelectedItemIndex());
    else if (box != nullptr && box == audioDeviceBox.get())
        chooseAudioDevice();
}

juce::String QLSettingsPanel::inputForNewDevice (const juce::String& typeName, const juce::String& outputName) const
{
    juce::AudioIODeviceType* type = nullptr;
    for (auto* t : deviceManager->getAvailableDeviceTypes())
        if (t->getTypeName() == typeName)
            type = t;

    if (type == nullptr)
        return {};

    const auto inputs = type->getDeviceNames (true);

    // A type that opens one device for both directions takes the output's own inputs, if it has any.
    if (! type->hasSeparateInputsAndOutputs())
        return inputs.contains (outputName) ? outputName : juce::String();

    const auto current = deviceManager->getAudioDeviceSetup().inputDeviceName;
    if (current.isNotEmpty() && inputs.contains (current))
        return current;

    return inputs[type->getDefaultDeviceIndex (true)];
}

void QLSettingsPanel::chooseAudioDevice()
{
    if (deviceManager == nullptr)
        return;

    const auto id = audioDeviceBox->getSelectedId();
    if (id <= 0)
        return;

    const auto typeName = deviceTypeNames[(id - 1) / itemsPerDeviceType];

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = audioDeviceBox->getText();
    // An effect without input is silent: keep the input the user has, or the new type's nearest one.
    setup.inputDeviceName = inputForNewDevice (typeName, setup.outputDeviceName);

    deviceManager->setCurrentAudioDeviceType (typeName, true);
    deviceManager->setAudioDeviceSetup (setup, true);
}

void QLSettingsPanel::midiInputChannelChanged (int channel)
{
    channelBox->setSelectedId (channel + 1, juce::dontSendNotification);
}

void QLSettingsPanel::midiDevicesChanged()
{
    if (midiInputsList != nullptr)
        midiInputsList->updateContent();
}

void QLSettingsPanel::toggleMidiInput (int row)
{
    if (holder == nullptr || deviceManager == nullptr)
        return;

    const auto& devices = midiManager.getDevices();
    if (! juce::isPositiveAndBelow (row, devices.size()))
        return;

    const auto identifier = devices.getReference (row).identifier;
    auto& inputs = holder->getMidiInputs();
    auto* collector = &holder->getMidiMessageCollector();

    if (inputs.isEnabled (*deviceManager, identifier))
    {
        inputs.disable (*deviceManager, identifier);
        inputs.removeCallback (*deviceManager, identifier, collector);
    }
    else if (isListed (inputs, identifier) && inputs.enable (*deviceManager, identifier))
    {
        // Only an identifier the system lists: the manager rewrites its saved setup even when an
        // input fails to open.
        inputs.addCallback (*deviceManager, identifier, collector);
    }

    if (midiInputsList != nullptr)
        midiInputsList->repaintRow (row);
}

//==============================================================================
QLSettingsPanel::MidiInputsListModel::MidiInputsListModel (QLSettingsPanel& p, QLMidiManager& m)
    : panel (p)
    , midiManager (m)
{
}

int QLSettingsPanel::MidiInputsListModel::getNumRows()
{
    return midiManager.getDevices().size();
}

void QLSettingsPanel::MidiInputsListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (panel.holder == nullptr || panel.deviceManager == nullptr)
        return;

    const auto& devices = midiManager.getDevices();
    if (! juce::isPositiveAndBelow (row, devices.size()))
        return;

    const auto& device = devices.getReference (row);
    const auto inset = 0.0221495f * (float) height;
    const auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (inset);

    g.setFont (getExtraBoldFont (0.38f * area.getHeight() * 1.1f, 0.1f));
    auto textX = area.getX() + 0.0575f * area.getWidth();

    if (panel.holder->getMidiInputs().isEnabled (*panel.deviceManager, device.identifier))
    {
        const auto diameter = 0.2f * area.getHeight();
        g.setColour (dotColour);
        g.fillEllipse (area.getX() + 0.045f * area.getWidth(), area.getCentreY() - diameter / 2.0f, diameter, diameter);
        textX += 0.025f * area.getWidth();
    }

    g.setColour (inputText);
    g.drawText (device.name,
                juce::Rectangle<float> (textX, area.getY(), std::max (0.0f, area.getRight() - textX), area.getHeight()),
                juce::Justification::centredLeft, true);
}

void QLSettingsPanel::MidiInputsListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    panel.toggleMidiInput (row);
}

//==============================================================================
void QLSettingsPanel::paint (juce::Graphics& g)
{
    const auto corner = (float) rnd (0.0075f * (float) getHeight());
    g.setColour (panelFill);
    g.fillRoundedRectangle (mappingsList->getBounds().toFloat(), corner);

    if (midiInputsList != nullptr)
        g.fillRoundedRectangle (midiInputsList->getBounds().toFloat(), corner);
}

void QLSettingsPanel::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    const auto x0 = rnd (0.285701f * W);
    const auto cw = std::max (0, getWidth() - 2 * x0);
    auto rem = std::max (0, getHeight());
    rem -= std::min (rem, rnd (0.0819f * H));
    const auto t = std::min (rem, rnd (0.07f * H));
    auto y = t;
    rem -= t;

    const auto labelFont = getExtraBoldFont (H * 0.014f * 1.1f, 0.1f);
    const auto lw = rnd (0.2f * W);
    const auto lx = x0 - rnd (0.0198f * W) - lw;
    const auto lh = rnd (0.03f * H);
    const auto gap = rnd (0.018f * H);

    const auto placeLabel = [&] (juce::Label& label, const juce::Component& control)
    {
        label.setFont (labelFont);
        label.setBounds (lx, control.getY() + control.getHeight() / 2 - lh / 2, lw, lh);
    };

    const auto advance = [&] (int by)
    {
        y += by;
        rem -= by;
        const auto g = std::min (rem, gap);
        y += g;
        rem -= g;
    };

    if (standalone)
    {
        const auto b = std::min (rem, rnd (0.04f * H));
        audioDeviceBox->setBounds (x0, y, cw, b);
        placeLabel (*audioDeviceLabel, *audioDeviceBox);
        advance (b);

        const auto l = std::min (rem, rnd (0.1645f * H));
        midiInputsList->setBounds (x0, y, cw, l);
        midiInputsList->setRowHeight (std::max (1, rnd (0.035f * H)));
        placeLabel (*midiInputLabel, *midiInputsList);
        advance (l);
    }

    const auto b = std::min (rem, rnd (0.04f * H));
    channelBox->setBounds (x0, y, cw, b);
    placeLabel (*channelLabel, *channelBox);
    advance (b);

    const auto f = std::min (rem, rnd (0.031f * H));
    rem -= f;
    fontSizeSelector->setBounds (x0, y + rem, cw, f);
    placeLabel (*fontSizeLabel, *fontSizeSelector);
    rem -= std::min (rem, gap);

    mappingsList->setBounds (x0, y, cw, rem);
    mappingsList->getListBox().setRowHeight (std::max (1, rnd (0.04f * H)));
    mappingsLabel->setFont (labelFont);
    mappingsLabel->setBounds (lx, mappingsList->getY() + rnd (0.03f * H) - lh / 2, lw, lh);

    const auto textWidth = getRegularFont (H * 0.014f * 1.1f, 0.1f).getStringWidthFloat (resetAllButton->getName());
    const auto bw = std::max (rnd (0.084f * W), rnd (textWidth / 0.55f) + 4);
    const auto bx = mappingsList->getRight() + rnd (0.018f * W);
    resetAllButton->setBounds (bx, mappingsLabel->getY(), std::max (0, std::min (getWidth() - bx, bw)),
                               mappingsLabel->getHeight());
    resetAllButton->getProperties().set ("controlButtonFontScale",
                                         (double) (H * 0.014f * 1.1f)
                                             / ((double) std::max (1, resetAllButton->getHeight()) * 0.35));
}
