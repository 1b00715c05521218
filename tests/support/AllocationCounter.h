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

/** The most heap memory (bytes as the allocator holds them) that the calling thread had in use
    at once, beyond what it held when the object was made, while the object lives. Not
    available under ThreadSanitizer (isAvailable() is false there). */
class ScopedAllocationPeak
{
public:
    ScopedAllocationPeak();
    ~ScopedAllocationPeak();

    long long getPeakBytes() const;

private:
    bool wasTracking;
    long long start, previousPeak;
};
}
