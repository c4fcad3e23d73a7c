/*
 * Keeps one worker pool per process through a weak reference, so a call after the last holder has
 * let go builds a new one.
 */
#include "core/QLThreadPool.h"

int QLThreadPool::threadCountFor (int logicalCpus) noexcept
{
    return juce::jlimit (1, 4, logicalCpus);
}

std::shared_ptr<QLThreadPool> QLThreadPool::getShared()
{
    static juce::SpinLock lock;
    static std::weak_ptr<QLThreadPool> shared;

    // Held across check and creation, so two callers cannot each build a pool.
    const juce::SpinLock::ScopedLockType sl (lock);

    if (auto live = shared.lock())
        return live;

    auto created = std::make_shared<QLThreadPool> (threadCountFor (juce::SystemStats::getNumCpus()));
    shared = created;
    return created;
}

QLThreadPool::QLThreadPool (int numThreads)
    : pool (numThreads)
{
}

QLThreadPool::~QLThreadPool()
{
    // Asks running jobs to stop and waits up to 10 seconds for them.
    pool.removeAllJobs (true, 10000);
}
