#pragma once

#include "ui/sequencer/QLInfinitySliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;

/** The infinity box: the infinity toggle in its top half and the number of steps (1..16, dragged up and
    down) in its bottom half, with a countdown beside the number while its "counter" property is 0 or
    more. It holds no model state: the sequencer panel connects the button and the slider to the
    sequencer, keeps them in step and gives the look its font. [message thread] */
class QLInfinityComponent : public juce::Component
{
public:
    /** The manager's undo history frames each drag of the number; null leaves drags unframed. */
    explicit QLInfinityComponent (QLManager* manager);
    ~QLInfinityComponent() override;

    /** Look of the number, text scaled to 0.7; the panel sets its font. */
    QLInfinitySliderLAF look { 0.7f };
    /** The infinity toggle ("Infinity_Active"); the panel listens to it and mirrors the model into it. */
    std::unique_ptr<juce::DrawableButton> infinityButton;
    /** The number of steps, 1..16 ("Infinity_Steps"); its "counter" property (-1 for none) shows the
        steps left. */
    std::unique_ptr<juce::Slider> stepsSlider;
    /** Height of the button as a fraction of the height. */
    float buttonProportion = 0.5f;
    /** Icon box as fractions of the width and of the button height. */
    float imageProportions[2] = { 0.55f, 0.55f };
    /** One step up or down; built and wired but not placed. */
    std::unique_ptr<juce::DrawableButton> incButton, decButton;

    /** Where the infinity icon is fitted, in the button's coordinates. */
    juce::Rectangle<float> getIconBox() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void updateStepsColour();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLInfinityComponent)
};
