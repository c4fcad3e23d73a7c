/*
 * Turns a JUCE slider into a whole-number field that changes by vertical dragging, set up entirely
 * in the constructor.
 */
#include "ui/draw/QLDrawGridValue.h"

QLDrawGridValue::QLDrawGridValue()
{
    setSliderStyle (juce::Slider::LinearBarVertical);
    setMouseDragSensitivity (220);
    // With snapping on, a click would jump the value to the mouse and the drag distance would not
    // count.
    setSliderSnapsToMousePosition (false);
    setTextBoxStyle (juce::Slider::TextBoxLeft, false, 44, 24);
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFFFDF9BC));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xFF5F5E5B));
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setRange ((double) minDivisions, (double) maxDivisions, 1.0);
}
