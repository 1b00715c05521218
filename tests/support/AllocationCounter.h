#pragma once

namespace vantor::test
{
/** Counts the heap allocations (the C allocator's entry points, which operator new, the
    framework's heap blocks and aligned arrays go through) that the calling thread makes while
    the object lives. Under ThreadSanitizer, whose runtime owns the allocator, nothing is
    counted: isAvailable() is then false. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    long get() const;
    static bool isAvailable();

private:
    bool wasCounting;
    long start;
};
}
