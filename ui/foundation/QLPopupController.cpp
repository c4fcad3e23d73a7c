#include "ui/foundation/QLPopupController.h"

QLPopupController::QLPopupController()
    : self (this)
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

QLPopupController::~QLPopupController() = default;

void QLPopupController::addPopupMessage (QLPopupType type, const juce::String& text, std::function<void (int)> callback,
                                         std::shared_ptr<const std::atomic<double>> progress)
{
    Message message { type, text, std::move (callback), std::move (progress) };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        createPopup (std::move (message));
        return;
    }

    juce::MessageManager::callAsync (
        [target = self, m = std::move (message)]() mutable
        {
            if (auto* controller = target.getComponent())
                controller->createPopup (std::move (m));
        });
}

void QLPopupController::removePopupMessage (QLPopupType type, int result)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        removeNewestPopup (type, result);
        return;
    }

    juce::MessageManager::callAsync (
        [target = self, type, result]
        {
            if (auto* controller = target.getComponent())
                controller->removeNewestPopup (type, result);
        });
}

std::vector<QLPopupController::Message> QLPopupController::getMessages() const
{
    const juce::ScopedLock sl (messagesLock);
    return messages;
}

void QLPopupController::createPopup (Message message)
{
    const juce::ScopedLock sl (messagesLock);
    messages.push_back (std::move (message));
}

void QLPopupController::removeNewestPopup (QLPopupType type, int result)
{
    std::function<void (int)> callback;
    bool found = false, empty = false;

    {
        const juce::ScopedLock sl (messagesLock);

        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        {
            if (it->type == type)
            {
                callback = std::move (it->callback);
                messages.erase (std::next (it).base());
                found = true;
                break;
            }
        }

        empty = messages.empty();
    }

    // The callback runs outside the list's lock: it may post or close messages itself.
    if (found && callback)
        callback (result);

    if (empty)
        setVisible (false);
}

juce::String QLPopupController::getMessageText (QLPopupType type, const juce::String& text)
{
    switch (type)
    {
        case QLPopupType::presetLoadFailed: return "Failed to load preset with name:\r\n\r\n" + text;
        case QLPopupType::presetSaveFailed: return "Failed to save preset with name:\r\n\r\n" + text;
        case QLPopupType::importFailed: return "Failed Importing presets.";
        case QLPopupType::exportFailed: return "Failed Exporting presets.";
        case QLPopupType::exportFilesFailed: return "Failed Exporting presets:\r\n\r\n" + text;
        case QLPopupType::factoryInstallFailed:
            return "Failed to import factory presets on your drive.\r\n\r\n"
                   "Please contact support if the problem persists.";
        case QLPopupType::exporting: return "Exporting...\r\n\r\nPlease wait.";
        case QLPopupType::importing: return "Importing...\r\n\r\nPlease wait.";
        case QLPopupType::replacePresets: return "Are you sure you want to replace this Presets:\r\n\r\n";
        case QLPopupType::presetNameExists:
            return "Preset with the following name already exists:\r\n\r\n" + text
                   + "\r\n\r\n Do you want to overwrite it?";
        case QLPopupType::controllerMapped:
            return "This controller is already mapped to:\r\n\r\n" + text + "\r\n\r\n Do you want to overwrite it?";
    }

    return {};
}

juce::String QLPopupController::getTextBoxText (QLPopupType type, const juce::String& text)
{
    return type == QLPopupType::replacePresets ? text : juce::String();
}
