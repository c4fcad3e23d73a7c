#include "ui/panels/QLMidiMappingsList.h"

#include "ui/panels/MidiMappingsListItem.h"

namespace
{
    /** The number an item stands for: 255 for "-" (the first item), else item index - 1. */
    int numberOfSelection (const juce::ComboBox& box)
    {
        const auto index = box.getSelectedItemIndex();
        return index <= 0 ? QLMidiMapping::unassigned : index - 1;
    }

    /** Selects the item of a number, or nothing for an unassigned one (the box then shows no text). */
    void showNumber (juce::ComboBox& box, int number)
    {
        const auto id = juce::isPositiveAndBelow (number, 128) ? number + 1 : 0;
        box.setSelectedId (id, juce::dontSendNotification);
    }

    /** The row's controls, bound once: each acts on the control the row shows at the time. Rebinding
        them on every refresh would replace a handler while it runs, since its own edit refreshes the row. */
    void bindActions (MidiMappingsListItem& item, QLMidiMappingsManager& manager)
    {
        auto* row = &item;

        item.mappingTypeButton->onClick = [row, &manager]
        { manager.setCCModeActiveWithIndex (row->controlIndex, row->mappingTypeButton->getToggleState()); };

        item.mappingCCBox->onChange = [row, &manager]
        { manager.setControllerCC (row->controlIndex, numberOfSelection (*row->mappingCCBox)); };

        item.mappingKeyBox->onChange = [row, &manager]
        { manager.setControllerNote (row->controlIndex, numberOfSelection (*row->mappingKeyBox)); };
    }
} // namespace

QLMidiMappingsList::QLMidiMappingsList (QLMidiMappingsManager& m)
    : mappingsManager (m)
{
    for (int i = 0; i < QLMidiMappingsManager::numMappings; ++i)
        if (QLMidiMappingsManager::isMappable (i))
            controlIndices.push_back (i);

    listBox = std::make_unique<juce::ListBox> ("Midi Mappings List", this);
    addAndMakeVisible (*listBox);

    mappingsManager.addListener (this);
}

QLMidiMappingsList::~QLMidiMappingsList()
{
    mappingsManager.removeListener (this);
}

int QLMidiMappingsList::getNumRows()
{
    return (int) controlIndices.size();
}

void QLMidiMappingsList::paintListBoxItem (int, juce::Graphics&, int, int, bool)
{
}

void QLMidiMappingsList::listBoxItemClicked (int, const juce::MouseEvent&)
{
}

void QLMidiMappingsList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
}

juce::Component* QLMidiMappingsList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    std::unique_ptr<MidiMappingsListItem> item;

    if (auto* reused = dynamic_cast<MidiMappingsListItem*> (existing))
    {
        item.reset (reused);
    }
    else
    {
        delete existing;
        item = std::make_unique<MidiMappingsListItem>();
        bindActions (*item, mappingsManager);
    }

    if (row < 0 || row >= getNumRows())
        return nullptr;

    const auto mapping = mappingsManager.getMapping (controlIndices[(size_t) row]);
    item->controlIndex = mapping.controlIndex;
    item->setName (QLMidiMappingsManager::getControlDisplayName (mapping.controlId));
    showNumber (*item->mappingCCBox, mapping.cc);
    showNumber (*item->mappingKeyBox, mapping.note);
    item->mappingTypeButton->setToggleState (mapping.ccMode, juce::dontSendNotification);
    item->mappingCCBox->setVisible (mapping.ccMode);
    item->mappingKeyBox->setVisible (! mapping.ccMode);

    return item.release();
}

void QLMidiMappingsList::mappingsChanged()
{
    listBox->updateContent();
}

void QLMidiMappingsList::paint (juce::Graphics&)
{
}

void QLMidiMappingsList::resized()
{
    listBox->setBounds (getLocalBounds());
    listBox->setOutlineThickness (juce::roundToInt (0.03f * (float) getHeight()));
    listBox->getViewport()->setScrollBarThickness (juce::roundToInt (0.03f * (float) getWidth()));
}
