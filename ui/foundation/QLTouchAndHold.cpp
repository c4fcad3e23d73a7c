#include "ui/foundation/QLTouchAndHold.h"

namespace
{
    QLTouchAndHold::TouchCheck touchCheck = nullptr;
} // namespace

QLTouchAndHold::~QLTouchAndHold()
{
    stopTimer();
}

bool QLTouchAndHold::startHold (const juce::MouseEvent& e)
{
    if (e.eventComponent == nullptr || e.eventComponent->getComponentID().isEmpty())
        return false;

    storedEvent = std::make_unique<juce::MouseEvent> (e);
    eventComponent = e.eventComponent;
    originalComponent = e.originalComponent;
    startTimer (juce::jmax (1, holdTime));
    return true;
}

const juce::MouseEvent* QLTouchAndHold::getStoredEvent() const noexcept
{
    if (storedEvent == nullptr || eventComponent == nullptr || originalComponent == nullptr)
        return nullptr;
    return storedEvent.get();
}

void QLTouchAndHold::timerCallback()
{
    stopTimer();

    // The copied event points at components that may be gone by now.
    if (getStoredEvent() == nullptr)
    {
        storedEvent.reset();
        return;
    }

    // A copy, so that a callback which deletes the owner does not run a destroyed function.
    if (auto callback = onHold)
        callback (storedEvent.get());
}

bool QLTouchAndHold::isTouchPress (const juce::MouseEvent& e)
{
    if (touchCheck != nullptr)
        return touchCheck (e);
    return e.source.isTouch();
}

void QLTouchAndHold::setTouchCheck (TouchCheck check) noexcept
{
    touchCheck = check;
}
