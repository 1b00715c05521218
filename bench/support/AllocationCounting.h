#pragma once

// Counts every allocation of a benchmark program: operator new and the C allocator (which the
// framework's heap blocks use), its aligned forms (memalign, posix_memalign, aligned_alloc,
// which FFTW's and the kit's aligned arrays use) add to allocationCount, so that a benchmark can fail when a path
// that must not allocate does. Include this in exactly one source file of a program: it
// replaces the program's allocation functions.

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> allocationCount { 0 };
}

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    return __libc_realloc (block, size);
}

void* memalign (size_t alignment, size_t size)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    return memalign (alignment, size);
}

int posix_memalign (void** block, size_t alignment, size_t size)
{
    // The alignment must be a power of two multiple of sizeof (void*).
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* memory = memalign (alignment, size);
    if (memory == nullptr)
        return ENOMEM;
    *block = memory;
    return 0;
}

void free (void* block)
{
    __libc_free (block);
}
}

void* operator new (size_t size)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    if (auto* block = __libc_malloc (size > 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void operator delete (void* block) noexcept { __libc_free (block); }
void operator delete[] (void* block) noexcept { __libc_free (block); }
void operator delete (void* block, size_t) noexcept { __libc_free (block); }
void operator delete[] (void* block, size_t) noexcept { __libc_free (block); }
