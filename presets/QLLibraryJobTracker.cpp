/*
 * Counts the jobs inside the library under one mutex, so that detachAndWait() can turn new jobs
 * away and block until the count is back at zero.
 */
#include "presets/QLLibraryJobTracker.h"

QLLibraryJobTracker::QLLibraryJobTracker (QLLibraryManager& lib) noexcept
    : library (&lib)
{
}

QLLibraryManager* QLLibraryJobTracker::enter()
{
    const std::lock_guard<std::mutex> sl (mutex);

    if (library == nullptr)
        return nullptr;

    ++inside;
    return library;
}

void QLLibraryJobTracker::leave()
{
    const std::lock_guard<std::mutex> sl (mutex);

    if (--inside == 0)
        allLeft.notify_all();
}

void QLLibraryJobTracker::detachAndWait()
{
    std::unique_lock<std::mutex> sl (mutex);
    detached = true;
    library = nullptr;
    allLeft.wait (sl, [this] { return inside == 0; });
}

// With a null tracker or a failed enter(), library stays null and the destructor skips leave().
QLLibraryJobTracker::Use::Use (const std::shared_ptr<QLLibraryJobTracker>& t)
    : tracker (t)
    , library (t != nullptr ? t->enter() : nullptr)
{
}

QLLibraryJobTracker::Use::~Use()
{
    if (library != nullptr)
        tracker->leave();
}
