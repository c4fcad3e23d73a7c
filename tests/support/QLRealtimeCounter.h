#pragma once

namespace qltest
{
    /** Counts allocations (operator new, malloc, calloc, realloc) and mutex locks made by the calling
        thread while alive. Only the thread that created it is counted. Needs the linker wraps that the
        counters library adds to every program linking it. */
    class RealtimeCounter
    {
    public:
        RealtimeCounter();
        ~RealtimeCounter();

        int allocations() const noexcept;
        int locks() const noexcept;

    private:
        int startAllocations, startLocks;
        bool wasArmed;
    };
} // namespace qltest
