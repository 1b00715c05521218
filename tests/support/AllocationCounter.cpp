// Replaces the C allocator's entry points of this test program with counting ones that pass
// on to glibc's own, except under ThreadSanitizer, which must see every allocation itself.

#include "AllocationCounter.h"

#include <cerrno>
#include <algorithm>
#include <cstddef>

namespace
{
// One set per thread, so other threads do not disturb a measurement and no locking is needed. The
// constant initial values mean that no initialiser has to run when malloc first touches them.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local bool tracking = false;
thread_local long long bytesInUse = 0;
thread_local long long peakBytes = 0;
}

#if ! defined(__SANITIZE_THREAD__)
extern "C"
{
size_t malloc_usable_size (void*);
}

namespace
{
void count() noexcept
{
    if (counting)
        ++allocations;
}

/** Adds a block the thread got to its bytes in use, or takes one it gave back away. */
void track (void* block, bool added) noexcept
{
    // Null arrives here from a failed allocation and from free (nullptr).
    if (! tracking || block == nullptr)
        return;
    // The usable size may exceed the size asked for, but it is the same when the block is given
    // back, so the sum balances.
    const auto size = (long long) malloc_usable_size (block);
    bytesInUse += added ? size : -size;
    if (bytesInUse > peakBytes)
        peakBytes = bytesInUse;
}

void* tracked (void* block) noexcept
{
    track (block, true);
    return block;
}
}

extern "C"
{
// glibc's own entry points: calling malloc from the replacement below would call itself without
// end.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    count();
    return tracked (__libc_malloc (size));
}

void* calloc (size_t numItems, size_t size)
{
    count();
    return tracked (__libc_calloc (numItems, size));
}

void* realloc (void* block, size_t size)
{
    count();
    // The old block must be measured while it is still valid, before realloc may free it.
    track (block, false);
    return tracked (__libc_realloc (block, size));
}

void* memalign (size_t alignment, size_t size)
{
    count();
    return tracked (__libc_memalign (alignment, size));
}

void* aligned_alloc (size_t alignment, size_t size)
{
    count();
    return tracked (__libc_memalign (alignment, size));
}

int posix_memalign (void** block, size_t alignment, size_t size)
{
    count();
    *block = tracked (__libc_memalign (alignment, size));
    return *block != nullptr ? 0 : ENOMEM;
}

void free (void* block)
{
    track (block, false);
    __libc_free (block);
}
}
#endif

namespace vantor::test
{
// Remembers the outer state, so the end of a nested scope leaves the outer one counting. The total
// is never set back; get() returns the difference, e.g. 8 - 5 = 3.
ScopedAllocationCount::ScopedAllocationCount()
    : wasCounting (counting), start (allocations)
{
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = wasCounting;
}

long ScopedAllocationCount::get() const
{
    return allocations - start;
}

bool ScopedAllocationCount::isAvailable()
{
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

// Saves the outer peak, then restarts the peak at the present level. With 100 bytes in use and a
// rise to 160, getPeakBytes() gives 60.
ScopedAllocationPeak::ScopedAllocationPeak()
    : wasTracking (tracking), start (bytesInUse), previousPeak (peakBytes)
{
    tracking = true;
    peakBytes = bytesInUse;
}

ScopedAllocationPeak::~ScopedAllocationPeak()
{
    tracking = wasTracking;
    // An outer scope sees the higher of both peaks: 200 from before and 160 from here leave 200.
    peakBytes = std::max (previousPeak, peakBytes);
}

long long ScopedAllocationPeak::getPeakBytes() const
{
    return peakBytes - start;
}
}
