#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The editor's long-press timer: holdTime after a press it calls onHold once with a copy of the
    press event. The owner cancels it (stopTimer) on release or when the press moves away.

    The copy refers to the pressed component, which may be deleted while the hold runs (a list
    rebuilt, a panel switched): the hold watches it and drops itself when it is gone. [message thread] */
class QLTouchAndHold : public juce::Timer
{
public:
    /** Hold time of the editor's long presses, in milliseconds. */
    static constexpr int defaultHoldTime = 800;

    QLTouchAndHold() = default;
    ~QLTouchAndHold() override;

    /** Starts or restarts the hold for this press; does nothing (and returns false) when the pressed
        component has no component ID. [message thread] */
    bool startHold (const juce::MouseEvent& e);

    /** The event that started the last hold, or null; kept after the callback until the next start.
        Null as well once its component has been deleted. [message thread] */
    const juce::MouseEvent* getStoredEvent() const noexcept;

    /** Whether a press comes from a touch screen: the event's input source unless a test replaced
        the check (the framework reports no touch input on some platforms). [message thread] */
    static bool isTouchPress (const juce::MouseEvent& e);

    /** Replaces the touch check; null restores the input-source check. [message thread] */
    using TouchCheck = bool (*) (const juce::MouseEvent&);
    static void setTouchCheck (TouchCheck check) noexcept;

    /** Called with the stored event when the hold time has passed. */
    std::function<void (const juce::MouseEvent*)> onHold;

    /** Hold time in milliseconds (at least 1 is used). */
    int holdTime = defaultHoldTime;

    /** @internal */
    void timerCallback() override;

private:
    std::unique_ptr<juce::MouseEvent> storedEvent;
    juce::Component::SafePointer<juce::Component> eventComponent, originalComponent;

    JUCE_DECLARE_NON_COPYABLE (QLTouchAndHold)
};
