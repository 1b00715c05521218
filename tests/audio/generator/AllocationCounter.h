#pragma once

namespace vantor::test
{
/** Counts the heap allocations (malloc and its relatives, which operator new and the
    framework's heap blocks use) that the calling thread makes while the object lives. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    long get() const;

    /** False in sanitizer builds, whose own allocator must not be replaced: nothing is counted. */
    static bool isAvailable();

private:
    bool wasCounting;
    long start;
};
}
