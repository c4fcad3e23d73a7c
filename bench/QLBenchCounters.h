#pragma once

namespace qlbench
{
    /** Counts allocations (operator new, malloc, calloc, realloc) and mutex locks made by the calling thread
        while alive. */
    class RealtimeCounter
    {
    public:
        RealtimeCounter() noexcept;
        ~RealtimeCounter();

        long allocations() const noexcept;
        long locks() const noexcept;

    private:
        long startAllocations, startLocks;
        bool wasArmed;
    };
} // namespace qlbench
