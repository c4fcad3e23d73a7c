#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the draw editor's toolbar: text buttons without a background, round toggle boxes and the
    extra-bold font, all sized by the editor's UI scale. Colours of a disabled control (or of one inside a
    disabled parent) are drawn at half alpha. Holds no per-control state. [message thread] */
class QLDrawLook : public juce::LookAndFeel_V4
{
public:
    /** Text of a button while it is held down. */
    static constexpr juce::uint32 downTextArgb = 0xFF8F99A6;
    /** Text of a button under the mouse or with the keyboard focus. */
    static constexpr juce::uint32 highlightTextArgb = 0xFFFDF9BC;
    /** Outer circle of a toggle. */
    static constexpr juce::uint32 toggleBoxArgb = 0xFF1B1C1F;

    QLDrawLook();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** UI scale of every text and size, set by the editor on each layout; 1 at full size. */
    float scale = 1.0f;

private:
    juce::Font getToolbarFont() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDrawLook)
};
