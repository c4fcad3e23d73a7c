#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace displaytest
{
    /** Counts the repaints a component asks for (invalidate runs on every repaint). */
    struct RepaintCounter : juce::CachedComponentImage
    {
        explicit RepaintCounter (std::shared_ptr<int> counter)
            : count (std::move (counter))
        {
        }

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++*count, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++*count, true; }
        void releaseResources() override {}

        // Shared: the counters stay on the components after the test body, until they go.
        std::shared_ptr<int> count;
    };

    /** Puts a counter on a component and each of its descendants. */
    inline void countRepaints (juce::Component& c, const std::shared_ptr<int>& counter)
    {
        c.setCachedComponentImage (new RepaintCounter (counter));
        for (auto* child : c.getChildren())
            countRepaints (*child, counter);
    }

    /** Takes the counters off a component and its descendants. */
    inline void stopCounting (juce::Component& c)
    {
        c.setCachedComponentImage (nullptr);
        for (auto* child : c.getChildren())
            stopCounting (*child);
    }
} // namespace displaytest
