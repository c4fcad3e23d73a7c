/*
 * Tells a click from a long press by a timer and the holdStarted flag. A press starts the timer; a
 * release while it runs is a click, and a release after it fired or was stopped is not.
 */
#include "ui/foundation/QLTextButton.h"

#include "ui/foundation/QLButtonClicks.h"

QLTextButton::QLTextButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    touchAndHold = std::make_unique<QLTouchAndHold>();
    touchAndHold->holdTime = QLTouchAndHold::defaultHoldTime;
    touchAndHold->onHold = [this] (const juce::MouseEvent* e)
    {
        if (onLongPress != nullptr && longPressEnabled)
            onLongPress (e);
    };
}

QLTextButton::~QLTextButton()
{
    touchAndHold.reset();
}

void QLTextButton::mouseDown (const juce::MouseEvent& e)
{
    if (QLButtonClicks::recordPress (*this, e, ignoreRightClick))
        return;

    holdStarted = false;

    if (! getTriggeredOnMouseDown() && longPressEnabled)
        holdStarted = touchAndHold->startHold (e);

    juce::TextButton::mouseDown (e);

    if (onPress != nullptr)
        onPress();
}

void QLTextButton::mouseDrag (const juce::MouseEvent& e)
{
    if (ignoreRightClick && e.mods.isRightButtonDown())
        return;

    // Moving more than 8 pixels stops the timer but leaves holdStarted set, so the release does
    // not click.
    if (longPressEnabled && touchAndHold->isTimerRunning() && e.getDistanceFromDragStart() > 8)
        touchAndHold->stopTimer();

    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseDrag (e);
}

void QLTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (ignoreRightClick && e.mods.isRightButtonDown())
        return;

    if (longPressEnabled)
    {
        if (touchAndHold->isTimerRunning())
        {
            touchAndHold->stopTimer();
        }
        else if (holdStarted)
        {
            // The long press fired or was dragged away: the release must not click.
            holdStarted = false;

            // The base class clicks on release if the button is still down, so the state is
            // cleared first; the base call then ends the press without a click.
            if (getState() != juce::Button::buttonNormal)
                setState (juce::Button::buttonNormal);

            juce::TextButton::mouseUp (e);
            return;
        }
    }

    holdStarted = false;
    juce::TextButton::mouseUp (e);

    // The base call comes first, so click handlers run before this callback.
    if (onRelease != nullptr)
        onRelease();
}
