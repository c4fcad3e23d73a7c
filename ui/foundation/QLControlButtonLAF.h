#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of QLControlButton: a pill in the background colour with the name beside the icon;
    the main bypass ("Bypass") shows only its name, the freeze button ("Freeze") a fixed text.
    Reads the button properties "controlButtonTextStartX", "controlButtonTextWidth" and
    "controlButtonFontScale". [message thread] */
class QLControlButtonLAF : public juce::LookAndFeel_V4
{
public:
    QLControlButtonLAF() = default;

    /** Draws background and text; the icon is the button's child. */
    void drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QLControlButtonLAF)
};
