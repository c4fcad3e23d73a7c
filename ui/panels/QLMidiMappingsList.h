#pragma once

#include "core/QLMidiMappingsManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The scrolling table of every MIDI-mappable control (the second drive and effect slot left out):
    its name, CC or KEY mode and the CC number or note it answers, each editable in its row. Edits go
    straight to the mappings manager, with no undo step; every change of the table, from here, a MIDI
    learn or a reset, refreshes the visible rows through the mappings listener. The row height is set
    by the owner on getListBox(). [message thread] */
class QLMidiMappingsList : public juce::Component, public juce::ListBoxModel, public QLMidiMappingsManager::Listener
{
public:
    /** Rows: 72 (85 table entries less the 13 of the second slot). */
    explicit QLMidiMappingsList (QLMidiMappingsManager& mappingsManager);
    ~QLMidiMappingsList() override;

    /** The list box, named "Midi Mappings List". */
    juce::ListBox& getListBox() noexcept { return *listBox; }
    /** For each row, the mapping-table index it shows. */
    const std::vector<int>& getControlIndices() const noexcept { return controlIndices; }

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    /** Builds or reuses a MidiMappingsListItem and shows row's entry in it; none outside the rows. */
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;

    /** Re-reads every visible row. */
    void mappingsChanged() override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    QLMidiMappingsManager& mappingsManager;
    std::vector<int> controlIndices;
    std::unique_ptr<juce::ListBox> listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLMidiMappingsList)
};
