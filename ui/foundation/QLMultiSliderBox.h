#pragma once

#include "ui/foundation/QLSliderBox.h"

#include "sequencer/QLSequencer.h"

#include <memory>
#include <vector>

class QLManager;

/** Two slider boxes side by side, drawn as one control (each box keeps its own look); the owner
    names the sliders, sets their ranges, value callbacks and display members. [message thread] */
class QLMultiSliderBox : public juce::Component, public QLSequencer::Listener
{
public:
    /** Both boxes are built on the manager's undo history. */
    QLMultiSliderBox (QLSequencer* sequencer, QLManager* manager);
    ~QLMultiSliderBox() override;

    QLSequencer* sequencer;
    QLManager* manager;

    /** The two boxes, visible children, left and right. */
    std::unique_ptr<QLSliderBox> firstBox, secondBox;

    /** The two boxes in order. */
    std::vector<QLSliderBox*> boxes;

    /** Two equal halves. */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLMultiSliderBox)
};
