/*
 * Defines the palette as inline constants, so all sources that include it share one object per
 * colour. Several names carry the same value on purpose, so a change of shade that should show
 * everywhere has to be made under each of those names.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's palette: opaque ARGB colours shared by every look-and-feel class.
    Entries with equal values stay separate so one control's colour can change alone.
    Read-only after load: [any thread]. */
namespace QLColours
{
    // Digits run alpha, red, green, blue: 0xffb0d7ff is alpha 255, red 176, green 215, blue 255.
    // Without the leading ff the alpha would be 0 and the colour invisible.
    inline const juce::Colour controlPanelBlue { 0xffb0d7ffu };
    inline const juce::Colour darkBackground { 0xff373743u };
    inline const juce::Colour backgroundShadeLight { 0xff5f5f72u };
    inline const juce::Colour backgroundShadeDark { 0xff42424fu };
    inline const juce::Colour presetItemBackground { 0xff444452u };
    inline const juce::Colour fontSelectorBackground { 0xff3d3d49u };
    inline const juce::Colour menuItemBackground { 0xff484857u };
    // Close to iconGrey but not equal: b7c0ce against b6c1cf.
    inline const juce::Colour controlTextGrey { 0xffb7c0ceu };
    inline const juce::Colour controlPanelHighlight { 0xffe3e9f1u };
    inline const juce::Colour iconGrey { 0xffb6c1cfu };
    inline const juce::Colour accentYellow { 0xfffdf9bcu };
    inline const juce::Colour paleYellow { 0xffe6e196u };
    inline const juce::Colour creamText { 0xfffffee1u };
    inline const juce::Colour quickPresetOlive { 0xffabaa93u };
    inline const juce::Colour quickPresetGrey { 0xff5f5e5bu };
    inline const juce::Colour stepAlertRed { 0xffff9494u };
    inline const juce::Colour headerPink { 0xffffb1b1u };
    // Same value as menuBackground and scrollbarDark.
    inline const juce::Colour panelBackground { 0xff3e3e4au };
    inline const juce::Colour sectionOutline { 0xff5c5c6eu };
    inline const juce::Colour controlBackground { 0xff474757u };
    inline const juce::Colour textLight { 0xffe5e5e6u };
    inline const juce::Colour textMuted { 0xff8f99a6u };
    // This grey also serves as iconGrey, linkText, quickPresetText and infinityOffGrey.
    inline const juce::Colour settingsText { 0xffb6c1cfu };
    inline const juce::Colour linkText { 0xffb6c1cfu };
    // The numbers do not order the shades by brightness: 2 is the darkest and 3 the lightest.
    inline const juce::Colour diceShade1 { 0xff474756u };
    inline const juce::Colour diceShade2 { 0xff2d2d37u };
    inline const juce::Colour diceShade3 { 0xff5c5c70u };
    inline const juce::Colour diceShade4 { 0xff424251u };
    // Equal to actionButtonBlue, as menuHighlightBlue is to actionButtonBlueLight.
    inline const juce::Colour comboBoxBlue { 0xff2d88a7u };
    inline const juce::Colour menuHighlightBlue { 0xff56bcd1u };
    inline const juce::Colour menuBackground { 0xff3e3e4au };
    inline const juce::Colour scrollbarLight { 0xffe9eaebu };
    inline const juce::Colour actionButtonBlue { 0xff2d88a7u };
    inline const juce::Colour actionButtonBlueLight { 0xff56bcd1u };
    inline const juce::Colour quickPresetText { 0xffb6c1cfu };
    inline const juce::Colour scrollbarDark { 0xff3e3e4au };
    inline const juce::Colour scrollbarLightAlt { 0xffe9ecefu };
    inline const juce::Colour complexityAccent { 0xfffdf9bcu };
    inline const juce::Colour drawCanvasBackground { 0xff1b1c1fu };
    inline const juce::Colour white { 0xffffffffu };
    inline const juce::Colour infinityOnPink { 0xffff8694u };
    inline const juce::Colour infinityOffGrey { 0xffb6c1cfu };
    inline const juce::Colour libraryAccent { 0xfffef8b8u };
    // One step of blue away from darkBackground, 44 against 43.
    inline const juce::Colour libraryBackground { 0xff373744u };
} // namespace QLColours
