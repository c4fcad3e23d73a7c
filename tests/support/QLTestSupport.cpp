/*
 * Helpers that let a test run the message loop and get its own folders. pumpUntil checks its
 * predicate between five-millisecond runs of pumpMessages, which returns at once when no message
 * manager exists.
 */
#include "QLTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qltest
{
    void pumpMessages (int milliseconds)
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->runDispatchLoopUntil (milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (timeoutMs);

        while (! predicate())
        {
            // One more check after the deadline, because the last pump may have delivered what the
            // test waits for.
            if (juce::Time::getMillisecondCounter() > end)
                return predicate();

            pumpMessages (5);
        }
        return true;
    }

    juce::File makeTempFolder (const juce::String& prefix)
    {
        auto folder = getTestHome().getChildFile ("tmp").getNonexistentChildFile (prefix, {}, false);
        folder.createDirectory();
        return folder;
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> FakePlayHead::getPosition() const
    {
        if (! hasPosition)
            return {};
        return info;
    }
} // namespace qltest
