// Counts allocations and mutex locks per thread through linker wraps (--wrap=malloc,calloc,realloc,
// pthread_mutex_lock on the test executables) and replaced global operator new; the same wraps make
// large allocations fail on request.

#include "QLFailingAllocations.h"
#include "QLRealtimeCounter.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <pthread.h>

// With the linker's --wrap option, a call to malloc goes to __wrap_malloc, and __real_malloc names
// the allocator's own function. The wrappers have to call the __real_ names, as the plain ones
// would lead back to themselves.
extern "C"
{
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);
    int __real_pthread_mutex_lock (pthread_mutex_t*);
}

namespace
{
    // One set of values for each thread, so other threads neither add to a count nor get refused.
    // Constant initial values mean that reading them inside malloc needs no set-up that could
    // itself allocate.
    thread_local bool armed = false;
    thread_local int allocationCount = 0;
    thread_local int lockCount = 0;

    // The largest size_t is the resting value: no ordinary request reaches it.
    thread_local size_t failingFromBytes = std::numeric_limits<size_t>::max();
    thread_local int failureCount = 0;

    inline void countAllocation() noexcept
    {
        if (armed)
            ++allocationCount;
    }

    // Sizes equal to the limit are refused as well. Failures are counted whether or not a
    // RealtimeCounter is alive.
    inline bool refuses (size_t size) noexcept
    {
        if (size < failingFromBytes)
            return false;

        ++failureCount;
        return true;
    }
} // namespace

extern "C"
{
    void* __wrap_malloc (size_t size)
    {
        // Counted before the decision, so a refused attempt is an allocation too.
        countAllocation();
        return refuses (size) ? nullptr : __real_malloc (size);
    }

    void* __wrap_calloc (size_t n, size_t size)
    {
        countAllocation();
        // Without this check a product that wraps would look small: with a 64-bit size_t, 2^62
        // items of 8 bytes multiply to 0. Such a request is treated as the largest size and so is
        // refused; the test for 0 avoids dividing by it.
        const bool overflows = size != 0 && n > std::numeric_limits<size_t>::max() / size;
        return refuses (overflows ? std::numeric_limits<size_t>::max() : n * size) ? nullptr : __real_calloc (n, size);
    }

    void* __wrap_realloc (void* p, size_t size)
    {
        countAllocation();
        // A refusal returns before the block is touched, so p stays valid and still belongs to the
        // caller, as realloc promises on failure.
        return refuses (size) ? nullptr : __real_realloc (p, size);
    }

    int __wrap_pthread_mutex_lock (pthread_mutex_t* m)
    {
        if (armed)
            ++lockCount;
        return __real_pthread_mutex_lock (m);
    }
}

void* operator new (size_t size)
{
    countAllocation();

    if (refuses (size))
        throw std::bad_alloc();

    // Calls the real malloc directly, since the wrapped one would count the same allocation twice.
    // A size of 0 becomes 1, because operator new must return a non-null pointer even then.
    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    // Forwards without counting, as the single-object form already does both the count and the
    // refusal.
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return refuses (size) ? nullptr : __real_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    return operator new (size, std::nothrow);
}

void operator delete (void* p) noexcept
{
    // Matches the operators above, which take their memory from malloc. Releasing memory isn't
    // counted.
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, size_t) noexcept
{
    std::free (p);
}

namespace qltest
{
    // Remembers where the counts stand instead of resetting them, so counters can be nested: if an
    // outer one sees 3 allocations before an inner one starts and 2 after, the inner reports 2 and
    // the outer 5.
    RealtimeCounter::RealtimeCounter()
        : startAllocations (allocationCount)
        , startLocks (lockCount)
        , wasArmed (armed)
    {
        armed = true;
    }

    RealtimeCounter::~RealtimeCounter()
    {
        // Goes back to the earlier state, so an outer counter keeps counting after an inner one
        // ends.
        armed = wasArmed;
    }

    int RealtimeCounter::allocations() const noexcept
    {
        // The count belongs to the thread that reads it, so call this on the thread that created
        // the counter.
        return allocationCount - startAllocations;
    }

    int RealtimeCounter::locks() const noexcept
    {
        return lockCount - startLocks;
    }

    FailingAllocations::FailingAllocations (size_t minBytes)
        : previousMinBytes (failingFromBytes)
        , startFailures (failureCount)
    {
        // Replaces the limit in force and does not combine with it: inside an outer limit of 1000
        // bytes, an inner one of 4000 lets a request for 2000 through until it ends.
        failingFromBytes = minBytes;
    }

    FailingAllocations::~FailingAllocations()
    {
        failingFromBytes = previousMinBytes;
    }

    int FailingAllocations::failures() const noexcept
    {
        return failureCount - startFailures;
    }
} // namespace qltest
