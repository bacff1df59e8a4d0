#pragma once

#include <cstddef>

namespace arvo::test
{
/** Counts the allocations the calling thread makes while it lives. Only executables that link
    arvo_test_allocation_counting (which replaces the global allocation functions) count. */
struct AllocationCounter
{
    AllocationCounter();
    ~AllocationCounter();
    std::size_t count() const;
};
} // namespace arvo::test
