#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QLLibraryManager;

/** The link between a library manager and the jobs it hands to the shared worker pool. Each job holds
    the tracker (shared), enters it before touching the library and leaves it afterwards; the library's
    destructor detaches it, which makes every later enter fail, tells running jobs to stop, and waits
    until the jobs inside have left. [any thread] */
class QLLibraryJobTracker
{
public:
    explicit QLLibraryJobTracker (QLLibraryManager& library) noexcept;

    /** The library, now marked as in use by the calling job; null once detached. A job that got the
        library calls leave() when done with it. */
    QLLibraryManager* enter();

    /** Ends a use begun by a successful enter(). */
    void leave();

    /** True once the library is being destroyed: a running job stops at its next file. */
    bool isDetached() const noexcept { return detached.load(); }

    /** Makes enter() fail from now on and waits until every job inside has left. [the library's destructor] */
    void detachAndWait();

    /** A scoped use of the library: holds it between construction and destruction when get() is not null. */
    class Use
    {
    public:
        explicit Use (const std::shared_ptr<QLLibraryJobTracker>& tracker);
        ~Use();

        QLLibraryManager* get() const noexcept { return library; }

    private:
        std::shared_ptr<QLLibraryJobTracker> tracker;
        QLLibraryManager* library = nullptr;
    };

private:
    std::mutex mutex;
    std::condition_variable allLeft;
    QLLibraryManager* library;
    int inside = 0;
    std::atomic<bool> detached { false };
};
