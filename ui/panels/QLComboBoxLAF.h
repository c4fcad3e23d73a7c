#pragma once

#include "ui/foundation/QLPopupLAF.h"

#include <functional>

/** The plain combo-box drawing the mapping look builds on: a rounded body in the box's background
    colour with the "pointer_down" image near its right end, and the text placed from an indent.
    No component carries it itself. [message thread] */
class QLComboBoxLAF : public QLPopupLAF
{
public:
    /** textIndentPercent: left edge of the text in percent of the box width. */
    explicit QLComboBoxLAF (float textIndentPercent = 0.0f);
    ~QLComboBoxLAF() override;

    /** Text indent in percent of the box width. */
    float textIndentPercent = 0.0f;

    /** Finds an image by its key; the image cache's lookup unless replaced. */
    std::function<juce::Drawable*(const juce::String& key)> findImage;

    /** Body (0, 0.12 H, W, 0.76 H), corner 0.15 of its height; the pointer, when the image exists, in a
        square of 0.2 body heights whose right edge lies 0.466 body heights from the box's right. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    /** Extra-bold at 27 % of the box height (rounded), kerning 0.1. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    /** The label from the indent to 3 pixels short of a square at the box's right end. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QLComboBoxLAF)
};
