#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The process-wide worker pool (at most four threads) shared by every instance; it goes with the
    last instance that holds it. [message thread] */
class QLThreadPool
{
public:
    /** Threads for a machine with the given number of logical CPUs: min(cpus, 4), at least 1. */
    static int threadCountFor (int logicalCpus) noexcept;

    /** The live pool, or a new one when none exists. */
    static std::shared_ptr<QLThreadPool> getShared();

    explicit QLThreadPool (int numThreads);
    ~QLThreadPool();

    juce::ThreadPool& getPool() noexcept { return pool; }

private:
    juce::ThreadPool pool;

    JUCE_DECLARE_NON_COPYABLE (QLThreadPool)
};
