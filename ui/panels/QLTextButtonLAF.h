#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the side panels' plain text buttons: an optional rounded fill and outline and centred
    extra-bold text, each in an on colour (down or toggled on) and an off colour. Owners set the members
    after construction; the look keeps no per-button state. [message thread] */
class QLTextButtonLAF : public juce::LookAndFeel_V4
{
public:
    QLTextButtonLAF() = default;

    /** Text height in percent of the button height. */
    float fontPercent = 22.0f;

    juce::Colour fillOnColour { 0xFFFDF9BC };
    juce::Colour fillOffColour { 0xFFFDF9BC };
    juce::Colour outlineOnColour { 0xFF56BCD1 };
    juce::Colour outlineOffColour { 0xFF2D88A7 };
    juce::Colour textOffColour { 0xFFE5E5E6 };
    juce::Colour textOnColour { 0xFF8F99A6 };

    bool drawFill = false;
    bool drawOutline = true;

    /** Fill and outline (corner 6, outline 2 px) inside a 3 px margin; nothing when the button is
        smaller than 6 px either way. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;

    /** The extra-bold font at fontPercent of the button height, kerning 0.1. */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    /** The text, fitted on one line and centred; a right press that the button ignores (property
        "isRightMouseButtonAndIgnore") does not count as down. */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QLTextButtonLAF)
};
