#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "QLRealtimeCounter.h"

#include <atomic>
#include <functional>

namespace juce
{
    /** Readable failure messages for the framework's text types. */
    inline void PrintTo (const String& s, std::ostream* os)
    {
        *os << '"' << s.toStdString() << '"';
    }
    inline void PrintTo (const StringArray& a, std::ostream* os)
    {
        *os << "{ " << a.joinIntoString (" | ").toStdString() << " }";
    }
} // namespace juce

namespace qltest
{
    /** Runs the message loop for a while, delivering queued listener calls and timers. [message thread] */
    void pumpMessages (int milliseconds = 50);

    /** Pumps until the predicate holds or the timeout passes; returns the predicate's last value. */
    bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 2000);

    /** The temporary home folder that every test executable runs in. */
    juce::File getTestHome();

    /** A fresh empty folder under the test home. */
    juce::File makeTempFolder (const juce::String& prefix);

    /** A host play head whose position the test sets. */
    class FakePlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        /** No position information at all when false. */
        bool hasPosition = true;
        PositionInfo info;
    };

    /** Base fixture for tests that need the message thread (the test's own thread). */
    class MessageThreadTest : public ::testing::Test
    {
    protected:
        void TearDown() override { pumpMessages (5); }
    };
} // namespace qltest
