#pragma once

#include <cstddef>

namespace qltest
{
    /** While alive, every allocation of at least minBytes made by the calling thread fails: malloc, calloc
        and realloc return null (realloc keeps the old block) and operator new throws std::bad_alloc. Other
        threads and smaller allocations are untouched. Needs the linker wraps of the counters library. */
    class FailingAllocations
    {
    public:
        explicit FailingAllocations (size_t minBytes);
        ~FailingAllocations();

        /** Allocations refused on this thread since construction. */
        int failures() const noexcept;

    private:
        size_t previousMinBytes;
        int startFailures;
    };
} // namespace qltest
