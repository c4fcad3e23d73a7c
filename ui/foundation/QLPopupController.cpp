#include "ui/foundation/QLPopupController.h"

QLPopupController::QLPopupController()
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

QLPopupController::~QLPopupController() = default;

void QLPopupController::addPopupMessage (QLPopupType type, const juce::String& text, std::function<void (int)> callback,
                                         double* progress)
{
    const juce::ScopedLock sl (messagesLock);
    messages.push_back ({ type, text, std::move (callback), progress });
}

void QLPopupController::removePopupMessage (QLPopupType type, int result)
{
    std::function<void (int)> callback;

    {
        const juce::ScopedLock sl (messagesLock);

        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        {
            if (it->type == type)
            {
                callback = std::move (it->callback);
                messages.erase (std::next (it).base());
                break;
            }
        }
    }

    if (callback)
        callback (result);
}

std::vector<QLPopupController::Message> QLPopupController::getMessages() const
{
    const juce::ScopedLock sl (messagesLock);
    return messages;
}
