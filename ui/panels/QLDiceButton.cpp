/*
 * Right-button presses and releases return before they reach the base button, so they trigger no
 * click.
 */
#include "ui/panels/QLDiceButton.h"

void QLDiceButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    juce::TextButton::mouseDown (e);
}

void QLDiceButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    juce::TextButton::mouseUp (e);
}
