#pragma once

#include "ui/foundation/QLPopupType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Message overlay of one instance. Until the editor's popups exist it keeps the posted messages in
    order, so the engine's failures can be observed; posting works from any thread. */
class QLPopupController : public juce::Component
{
public:
    /** One posted message. */
    struct Message
    {
        QLPopupType type;
        juce::String text;
        std::function<void (int)> callback;
        double* progress = nullptr;
    };

    QLPopupController();
    ~QLPopupController() override;

    /** Posts a message; the callback receives 1 for YES, 0 for NO, 2 for OK. [any thread] */
    void addPopupMessage (QLPopupType type, const juce::String& text, std::function<void (int)> callback = {},
                          double* progress = nullptr);

    /** Closes the newest message of a type, calling its callback with the result. [any thread] */
    void removePopupMessage (QLPopupType type, int result);

    /** The messages posted and not yet removed, oldest first. [any thread] */
    std::vector<Message> getMessages() const;

private:
    mutable juce::CriticalSection messagesLock;
    std::vector<Message> messages;

    JUCE_DECLARE_NON_COPYABLE (QLPopupController)
};
