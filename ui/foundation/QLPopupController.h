#pragma once

#include "ui/foundation/QLPopupType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The message overlay of one instance. It keeps the posted messages in order, oldest first; any
    thread may post or close a message, and off the message thread the request is posted to it.
    Until the overlay's popups are built, the list is what shows the messages. */
class QLPopupController : public juce::Component
{
public:
    /** One posted message. */
    struct Message
    {
        QLPopupType type;
        juce::String text;
        std::function<void (int)> callback; ///< receives 1 for YES, 0 for NO, 2 for OK; may be empty
        /** Fraction 0..1 of a progress message (types 9, 10), written by the job's thread; shared, so it
            lives as long as the message that shows it. */
        std::shared_ptr<const std::atomic<double>> progress;
    };

    QLPopupController();
    ~QLPopupController() override;

    /** Posts a message. On the message thread it is on the list when the call returns; elsewhere it is
        created later on the message thread, in posting order, unless the controller is gone by then.
        The progress value is required for types 9 and 10 and ignored for the others. [any thread] */
    void addPopupMessage (QLPopupType type, const juce::String& text, std::function<void (int)> callback = {},
                          std::shared_ptr<const std::atomic<double>> progress = {});

    /** Closes the newest message of a type, calling its callback with the result, and hides the
        overlay when no message is left; posted to the message thread from other threads. [any thread] */
    void removePopupMessage (QLPopupType type, int result);

    /** The messages on the list, oldest first. [any thread] */
    std::vector<Message> getMessages() const;

    /** The label text of a message: fixed by the type, with the text where the type shows it (types 1, 2,
        7, 12 and 13). [any thread] */
    static juce::String getMessageText (QLPopupType type, const juce::String& text);

    /** The text of the read-only text box of a message: the text for type 11, else empty. [any thread] */
    static juce::String getTextBoxText (QLPopupType type, const juce::String& text);

private:
    void createPopup (Message message);
    void removeNewestPopup (QLPopupType type, int result);

    // Made once on the constructing thread: copies taken by other threads then share it safely.
    const juce::Component::SafePointer<QLPopupController> self;

    mutable juce::CriticalSection messagesLock;
    std::vector<Message> messages;

    JUCE_DECLARE_NON_COPYABLE (QLPopupController)
};
