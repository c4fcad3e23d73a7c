#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text-button look: an inset rounded background and centred extra-bold text (the font-size
    selector's buttons). [message thread] */
class QLveltraceButtonLAF : public juce::LookAndFeel_V4
{
public:
    QLveltraceButtonLAF (float cornerPercent, float insetPercent, float fontPercent);

    /** Corner size of the background, in percent of the button height. */
    float cornerPercent;

    /** Inset of the background on every side, in percent of the button height. */
    float insetPercent;

    /** Text height in percent of the button height, before the font-size setting. */
    float fontPercent;

    /** @internal */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool highlighted,
                               bool down) override;
    /** @internal */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    /** @internal */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QLveltraceButtonLAF)
};
