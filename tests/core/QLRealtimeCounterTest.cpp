/*
 * Checks the counter that other tests use to show that code neither allocates nor locks. One test
 * runs small actions under a fresh counter and compares what it saw with what each action is known
 * to do, including one that does nothing. The other allocates on a second thread while a counter
 * is alive on the first, which must stay at zero.
 */
#include "QLTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
    // Keeps the optimiser from eliding allocation and release pairs.
    void* volatile sink = nullptr;

    template <typename Fn>
    std::pair<int, int> countDuring (Fn&& fn)
    {
        // Created right before the call and read while still alive, so the counts cover fn alone.
        const qltest::RealtimeCounter counter;
        fn();
        return { counter.allocations(), counter.locks() };
    }
} // namespace

// The counters behind every "allocates nothing, takes no lock" check must see what they claim to.
TEST (RealtimeCounterTest, SeesEachKindOfAllocationAndLock)
{
    struct Case
    {
        const char* name;
        std::function<void()> fn;
        bool allocates, locks;
    };

    const Case cases[] = {
        { "malloc",
          []
          {
              sink = std::malloc (16);
              std::free (sink);
          },
          true, false },
        { "calloc",
          []
          {
              sink = std::calloc (4, 4);
              std::free (sink);
          },
          true, false },
        { "realloc",
          []
          {
              // Given a null pointer, realloc acts as a plain allocation.
              sink = std::realloc (nullptr, 32);
              std::free (sink);
          },
          true, false },
        { "operator new",
          []
          {
              auto* p = new int (3);
              sink = p;
              delete p;
          },
          true, false },
        { "framework buffer",
          []
          {
              juce::HeapBlock<float> b (100);
              sink = b.get();
          },
          true, false },
        { "std::mutex",
          []
          {
              static std::mutex m;
              m.lock();
              m.unlock();
          },
          false, true },
        { "CriticalSection",
          []
          {
              static juce::CriticalSection cs;
              const juce::ScopedLock sl (cs);
          },
          false, true },
        { "nothing", [] { sink = nullptr; }, false, false },
    };

    for (const auto& c : cases)
    {
        const auto [allocations, locks] = countDuring (c.fn);
        // Only zero or non-zero is compared, since the exact number of calls inside a library may
        // vary.
        EXPECT_EQ (allocations > 0, c.allocates) << c.name;
        EXPECT_EQ (locks > 0, c.locks) << c.name;
    }
}

TEST (RealtimeCounterTest, CountsOnlyItsOwnThread)
{
    std::atomic<bool> go { false }, done { false };
    std::thread other (
        [&]
        {
            // Holds the allocation back until the counter on the test thread exists.
            while (! go.load())
                std::this_thread::yield();
            auto* p = new int (4);
            sink = p;
            delete p;
            done.store (true);
        });

    int allocations = 0;
    {
        // Created after the thread, because starting one may itself allocate on this thread.
        const qltest::RealtimeCounter counter;
        go.store (true);
        while (! done.load())
            std::this_thread::yield();
        // Read once done is set, so the other thread's allocation has certainly happened within
        // the counter's lifetime.
        allocations = counter.allocations();
    }
    other.join();
    EXPECT_EQ (allocations, 0);
}
