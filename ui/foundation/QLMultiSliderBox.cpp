/*
 * Creates two slider boxes as visible children and shares the width equally between them, walking
 * the boxes list in left to right order.
 */
#include "ui/foundation/QLMultiSliderBox.h"

QLMultiSliderBox::QLMultiSliderBox (QLSequencer* sequencerToUse, QLManager* managerToUse)
    : sequencer (sequencerToUse)
    , manager (managerToUse)
{
    firstBox = std::make_unique<QLSliderBox> (manager, false);
    secondBox = std::make_unique<QLSliderBox> (manager, false);
    addAndMakeVisible (*firstBox);
    addAndMakeVisible (*secondBox);
    boxes = { firstBox.get(), secondBox.get() };
}

QLMultiSliderBox::~QLMultiSliderBox()
{
    // The list holds plain pointers into the two owned boxes, so it is emptied before they are
    // destroyed.
    boxes.clear();
    secondBox.reset();
    firstBox.reset();
}

void QLMultiSliderBox::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;

    for (auto* child : boxes)
    {
        juce::FlexItem item (*child);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        box.items.add (item);
    }

    box.performLayout (getLocalBounds());
}
