#pragma once

#include "ui/panels/QLCCKeyButtonLAF.h"
#include "ui/panels/QLMappingComboLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One row of the MIDI mappings list: the control's name, its CC/KEY switch and the CC box or the KEY
    box (exactly one shown, by mode). The list sets the row's content and aims its actions at the
    row's current control on every refresh. [message thread] */
class MidiMappingsListItem : public juce::Component
{
public:
    /** Item ID of the "-" entry of both boxes; item n + 1 stands for CC or note n (0..127). */
    static constexpr int unassignedItemId = 255;

    MidiMappingsListItem();
    ~MidiMappingsListItem() override;

    /** Shows the text in the name label (no notification); the component's own name stays. */
    void setName (const juce::String& newName) override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

    /** The mapping-table index the row's actions write to; -1 before the first refresh. */
    int controlIndex = -1;

    // Looks first: they outlive the controls that use them.
    QLCCKeyButtonLAF ccKeyLook;
    QLMappingComboLAF ccBoxLook { 1.15f, 0.0f };
    QLMappingComboLAF keyBoxLook { 1.1f, 0.0f };

    std::unique_ptr<juce::Label> mappingNameLabel;
    std::unique_ptr<juce::ComboBox> mappingCCBox;
    std::unique_ptr<juce::ComboBox> mappingKeyBox;
    std::unique_ptr<juce::ToggleButton> mappingTypeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMappingsListItem)
};
