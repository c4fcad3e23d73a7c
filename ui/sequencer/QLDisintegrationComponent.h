#pragma once

#include "ui/sequencer/QLInfinitySliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The disintegration box: the disintegrate (left) and grow (right) toggles in its top half, the number
    of loop cycles (1..64, dragged up and down) in its bottom half; the button row lights up while either
    mode is on. It holds no model state: the sequencer panel connects the children to the sequencer and
    keeps them in step with it. [message thread] */
class QLDisintegrationComponent : public juce::Component
{
public:
    QLDisintegrationComponent();
    ~QLDisintegrationComponent() override;

    /** Height of the button row as a fraction of the height. */
    float topRowProportion = 0.5f;
    /** Split between the two buttons as a fraction of the width. */
    float splitProportion = 0.5f;
    /** Icon box: fraction of the component width by fraction of the button row height. */
    float iconWidthProportion = 0.35f, iconHeightProportion = 0.35f;
    /** Horizontal icon offsets as fractions of each button's width, towards each other. */
    float disintegrateIconOffset = 0.05f, growIconOffset = -0.05f;

    /** Creates one toggle button named id (also its component ID) into slot, with the image cache's
        drawables for offImage and onImage, and adds it as a visible child. */
    void addDrawableButton (std::unique_ptr<juce::DrawableButton>& slot, const juce::String& id,
                            const juce::String& offImage, const juce::String& onImage);

    juce::DrawableButton& getDisintegrateButton() noexcept { return *disintegrateButton; }
    juce::DrawableButton& getGrowButton() noexcept { return *growButton; }
    /** The loop-cycles number; its "counter" property (-1 for none) shows a countdown. */
    juce::Slider& getStepsSlider() noexcept { return *stepsSlider; }
    QLInfinitySliderLAF& getSliderLook() noexcept { return look; }

    /** The number's text colour follows the two toggles: light orange while either is on, grey-blue
        otherwise; repaints the number. */
    void updateStepsColour();

    /** Where a button's icon is fitted, in the button's coordinates. */
    juce::Rectangle<float> getIconBox (const juce::DrawableButton& button) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::DrawableButton> disintegrateButton, growButton;
    QLInfinitySliderLAF look { 1.0f };
    std::unique_ptr<juce::Slider> stepsSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDisintegrationComponent)
};
