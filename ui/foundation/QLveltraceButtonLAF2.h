#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of segmented button groups: the first and last segment have rounded outer corners,
    inner joints are square. Driven by the button properties "qlBackgroundMode" (empty, "group" or
    "textBounds"), "qlDrawBackgroundWhenOff", "qlGroupButtonIndex", "qlGroupButtonCount" and
    "qlDrawGroupBackgroundInParent", so any button carrying them is drawn as a segment. [message thread] */
class QLveltraceButtonLAF2 : public juce::LookAndFeel_V4
{
public:
    /** Orientation of the text: horizontal, or vertical (rotated to read from bottom to top). */
    enum Direction
    {
        horizontal = 0,
        vertical = 1
    };

    QLveltraceButtonLAF2() = default;

    /** Text height as a fraction of the button height. */
    float fontFactor = 0.2f;

    /** Corner size of backgrounds, in percent of the filled rectangle's height (or width). */
    float cornerPercent = 7.0f;

    /** Width of the horizontal text area as a fraction of the button width. */
    float textWidthFactor = 0.7f;

    /** Orientation of the text. */
    Direction direction = horizontal;

    /** The corner reference length is the filled rectangle's width instead of its height. */
    bool cornerFromWidth = false;

    /** Fills one segment of a group in the colour. */
    void drawGroupBackground (juce::Graphics& g, juce::Component& button, const juce::Colour& colour);

    /** The segment colour of an image button: on colour while held (non-toggling) or on. */
    static juce::Colour getSegmentColour (const juce::Button& button, bool down);

    /** @internal */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    /** @internal */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    /** @internal */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    /** @internal */
    void drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool highlighted, bool down) override;

private:
    float cornerFor (juce::Rectangle<float> area) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (QLveltraceButtonLAF2)
};
