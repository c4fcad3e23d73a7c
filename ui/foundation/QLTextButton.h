#pragma once

#include "ui/foundation/QLTouchAndHold.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A text button that can ignore right clicks, calls back on press and on release, and can run a
    press-and-hold action of its own instead of a click. Every press records in the property
    "isRightMouseButtonAndIgnore" whether it is an ignored right click. [message thread] */
class QLTextButton : public juce::TextButton
{
public:
    QLTextButton();
    ~QLTextButton() override;

    /** A press, drag or release with the right mouse button is ignored. */
    bool ignoreRightClick = true;

    /** Called at the end of every handled press. */
    std::function<void()> onPress;

    /** Called at the end of every handled release that does not end a long press. */
    std::function<void()> onRelease;

    /** The long-press action, called with the press event. */
    std::function<void (const juce::MouseEvent*)> onLongPress;

    /** Presses arm the long press (only on buttons with a component ID that do not trigger on
        mouse down; other presses behave as short presses). */
    bool longPressEnabled = false;

    /** The long-press timer (800 ms). */
    std::unique_ptr<QLTouchAndHold> touchAndHold;

    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool holdStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLTextButton)
};
