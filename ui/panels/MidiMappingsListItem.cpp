/*
 * Builds one mapping row and lays it out from the right edge inwards. The CC and key boxes share
 * the same bounds and both start hidden, so whoever fills the row decides which one appears. The
 * name label takes the width that remains. The row attaches its own looks to the three controls
 * and detaches them on destruction.
 */
#include "ui/panels/MidiMappingsListItem.h"

#include "ui/foundation/QLFonts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
    // The box only refers to the look, so the look has to stay alive until the destructor detaches
    // it.
    void styleBox (juce::ComboBox& box, juce::LookAndFeel& look)
    {
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff3e3e4a));
        box.setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
        box.setLookAndFeel (&look);
        box.setJustificationType (juce::Justification::centred);
    }
} // namespace

MidiMappingsListItem::MidiMappingsListItem()
    : mappingNameLabel (std::make_unique<juce::Label>())
    , mappingCCBox (std::make_unique<juce::ComboBox>())
    , mappingKeyBox (std::make_unique<juce::ComboBox>())
    , mappingTypeButton (std::make_unique<juce::ToggleButton> ("CC mapping"))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The row itself lets clicks through to what lies behind it, while its child controls still
    // receive theirs.
    setInterceptsMouseClicks (false, true);

    mappingNameLabel->setComponentID ("mappingName");
    mappingNameLabel->setMinimumHorizontalScale (1.0f);
    mappingNameLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*mappingNameLabel);

    mappingCCBox->setComponentID ("mappingCC");
    mappingCCBox->addItem ("-", unassignedItemId);
    // IDs start at 1 because a combo box reserves 0 for no selection: CC0 is 1 and CC127 is 128,
    // well clear of the unassigned ID.
    for (int n = 0; n < 128; ++n)
        mappingCCBox->addItem ("CC" + juce::String (n), n + 1);
    styleBox (*mappingCCBox, ccBoxLook);
    addChildComponent (*mappingCCBox);

    mappingKeyBox->setComponentID ("mappingKey");
    mappingKeyBox->addItem ("-", unassignedItemId);
    for (int n = 0; n < 128; ++n)
        mappingKeyBox->addItem (juce::MidiMessage::getMidiNoteName (n, true, true, 3), n + 1);
    // Selects note 0 silently, so building a row does not look like a user's edit.
    mappingKeyBox->setSelectedId (1, juce::dontSendNotification);
    styleBox (*mappingKeyBox, keyBoxLook);
    addChildComponent (*mappingKeyBox);

    mappingTypeButton->setComponentID ("mappingType");
    mappingTypeButton->setTitle ("MIDI mapping type: CC or KEY");
    mappingTypeButton->setTooltip ("CC: MIDI control changes. KEY: MIDI notes.");
    mappingTypeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mappingTypeButton->setClickingTogglesState (true);
    mappingTypeButton->setLookAndFeel (&ccKeyLook);
    addAndMakeVisible (*mappingTypeButton);
}

MidiMappingsListItem::~MidiMappingsListItem()
{
    mappingCCBox->setLookAndFeel (nullptr);
    mappingKeyBox->setLookAndFeel (nullptr);
    mappingTypeButton->setLookAndFeel (nullptr);
}

void MidiMappingsListItem::setName (const juce::String& newName)
{
    mappingNameLabel->setText (newName, juce::dontSendNotification);
}

void MidiMappingsListItem::paint (juce::Graphics&)
{
}

void MidiMappingsListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto w = (float) W;

    const auto inset = juce::roundToInt (0.1f * (float) H);
    const auto rowH = std::max (0, H - 2 * inset);

    const auto measureFont = getExtraBoldFont ((float) juce::roundToInt (0.27f * (float) rowH) * 1.15f, 0.1f);

    // From here on, right is the free edge moving left, and each step takes no more than is left,
    // so a narrow row gives zero widths, not negative ones. At a width of 500 the margin is 27 and
    // right starts at 473.
    auto right = std::max (0, W) - std::min (std::max (0, W), juce::roundToInt (0.0532f * w));

    const auto sampleWidth = (int) std::ceil (measureFont.getStringWidthFloat ("CC127"));
    // Takes 16 percent of the row, or more if CC127 needs it: with W = 500, rowH = 40 and a text
    // width of 40, the choice is between 80 and 88, so 88 wins.
    const auto boxW = std::min (right, std::max (juce::roundToInt (0.16f * w), rowH + sampleWidth + 8));
    right -= boxW;
    mappingCCBox->setBounds (right, inset, boxW, rowH);
    mappingKeyBox->setBounds (right, inset, boxW, rowH);

    right -= std::min (right, juce::roundToInt (0.04f * w));
    // Continuing that example, right is 385 after the box and 365 after the gap; the switch takes
    // 127 and ends at 238, and the label gets 11 to 238.
    const auto typeW = std::min (right, juce::roundToInt (0.2535f * w));
    right -= typeW;
    mappingTypeButton->setBounds (right, inset, typeW, rowH);

    const auto left = std::min (right, juce::roundToInt (0.022f * w));
    mappingNameLabel->setBounds (left, inset, right - left, rowH);
    // The size is cut to a whole number before scaling: a row height of 30 gives 14.25, then 14,
    // then 15.4.
    mappingNameLabel->setFont (getExtraBoldFont ((float) (int) ((float) rowH * 0.475f) * 1.1f, 0.1f));
}
