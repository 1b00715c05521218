#include "engine/CSampleRing.h"

#include "dsp/DspKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

// The four-lane copy is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

struct CSampleRing::Storage
{
    explicit Storage (int size) : capacity (size), slots (new (std::nothrow) std::atomic<double>[(size_t) size]) {}

    const int capacity;
    // Atomic slots with relaxed access cost nothing on the machines we run on, and keep the
    // reader's rare overlap with a writer (detected and retried) free of undefined behaviour.
    const std::unique_ptr<std::atomic<double>[]> slots;
    // Positions below this one were never stored here.
    int64_t firstPosition = 0;
};

namespace
{
template <typename Storage>
Storage* makeStorage (int capacity)
{
    std::unique_ptr<Storage> storage (new (std::nothrow) Storage (std::max (1, capacity)));
    return storage != nullptr && storage->slots != nullptr ? storage.release() : nullptr;
}

int slotOf (int64_t position, int capacity) noexcept
{
    return (int) (position % capacity);
}
}

CSampleRing::CSampleRing (int capacity)
{
    current.store (makeStorage<Storage> (capacity));
}

CSampleRing::~CSampleRing()
{
    delete current.load();
    delete pending.load();
    for (auto& slot : retired)
        delete slot.load();
}

void CSampleRing::push (const float* samples, int count) noexcept { pushSamples (samples, count); }
void CSampleRing::push (const double* samples, int count) noexcept { pushSamples (samples, count); }

// Driver thread.
template <typename Sample>
void CSampleRing::pushSamples (const Sample* samples, int count) noexcept
{
    if (samples == nullptr || count <= 0)
        return;
    if (pending.load (std::memory_order_relaxed) != nullptr)
        if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
            moveToPendingStorage (*next);

    auto* storage = current.load (std::memory_order_acquire);
    if (storage == nullptr)
        return;

    const int capacity = storage->capacity;
    const auto start = written.load (std::memory_order_relaxed);
    const auto end = start + count;
    // Announce the positions first: a reader that sees any of these stores also sees this.
    reserved.store (end, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    // Only the newest capacity samples stay, in at most two runs of slots (the second from 0).
    const int first = std::max (0, count - capacity);
    const int slot = slotOf (start + first, capacity);
    const int firstRun = std::min (count - first, capacity - slot);
    auto* slots = storage->slots.get();
    for (int i = 0; i < firstRun; ++i)
        slots[slot + i].store ((double) samples[first + i], std::memory_order_relaxed);
    for (int i = first + firstRun; i < count; ++i)
        slots[i - first - firstRun].store ((double) samples[i], std::memory_order_relaxed);
    written.store (end, std::memory_order_release);
}

// Driver thread: carries the newest samples over and hands the old storage back for freeing.
void CSampleRing::moveToPendingStorage (Storage& next) noexcept
{
    auto* old = current.load (std::memory_order_relaxed);
    const auto end = written.load (std::memory_order_relaxed);
    auto keepFrom = end;
    if (old != nullptr)
    {
        keepFrom = std::max (oldestIn (*old, end), end - next.capacity);
        int from = slotOf (keepFrom, old->capacity), to = slotOf (keepFrom, next.capacity);
        for (auto position = keepFrom; position < end; ++position)
        {
            next.slots[to].store (old->slots[from].load (std::memory_order_relaxed), std::memory_order_relaxed);
            if (++from == old->capacity)
                from = 0;
            if (++to == next.capacity)
                to = 0;
        }
    }
    next.firstPosition = keepFrom;
    current.store (&next, std::memory_order_release);

    // Between two setCapacity calls at most two storages are taken over (the one waiting when
    // the call began and the one it made), so a free slot always exists.
    for (auto& slot : retired)
    {
        Storage* empty = nullptr;
        if (old == nullptr || slot.compare_exchange_strong (empty, old, std::memory_order_acq_rel))
            return;
    }
    jassertfalse;   // unreachable; rather keep the storage than free it on this thread
}

void CSampleRing::clear() noexcept
{
    const auto end = written.load (std::memory_order_acquire);
    auto mark = cleared.load (std::memory_order_relaxed);
    while (mark < end && ! cleared.compare_exchange_weak (mark, end, std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
}

int64_t CSampleRing::oldestIn (const Storage& storage, int64_t writePosition) const noexcept
{
    const auto oldest = std::max ({ cleared.load (std::memory_order_acquire),
                                    writePosition - storage.capacity,
                                    storage.firstPosition });
    return std::min (oldest, writePosition);
}

int64_t CSampleRing::getWritePosition() const noexcept
{
    return written.load (std::memory_order_acquire);
}

int64_t CSampleRing::getOldestPosition() const noexcept
{
    auto* storage = current.load (std::memory_order_acquire);
    const auto end = written.load (std::memory_order_acquire);
    return storage != nullptr ? oldestIn (*storage, end) : end;
}

int CSampleRing::getSize() const noexcept
{
    auto* storage = current.load (std::memory_order_acquire);
    const auto end = written.load (std::memory_order_acquire);
    return storage != nullptr ? (int) (end - oldestIn (*storage, end)) : 0;
}

int CSampleRing::getCapacity() const noexcept
{
    auto* storage = current.load (std::memory_order_acquire);
    return storage != nullptr ? storage->capacity : 0;
}

bool CSampleRing::setCapacity (int capacity)
{
    if (capacity < 1)
        return false;

    for (auto& slot : retired)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);

    auto* waiting = pending.load (std::memory_order_acquire);
    if (waiting != nullptr && waiting->capacity == capacity)
        return true;
    auto* storage = current.load (std::memory_order_acquire);
    if (storage != nullptr && storage->capacity == capacity)
    {
        delete pending.exchange (nullptr, std::memory_order_acq_rel);   // a change no longer wanted
        return true;
    }

    auto* next = makeStorage<Storage> (capacity);
    if (next == nullptr)
        return false;
    // A storage the producer has not taken yet is replaced; one it took is not returned here.
    delete pending.exchange (next, std::memory_order_acq_rel);
    return true;
}

namespace
{
// One run of slots into destination, each multiplied by its factor when factors is given; with
// extremes the largest magnitude and exact zeros of the slots' own values are gathered too, in
// the same pass. Four samples at a time (built for AVX2 and plain x86-64): each slot is one
// relaxed load, the rest vector arithmetic with no chain from one sample to the next.
VANTOR_KIT_CLONES
void copyRun (const std::atomic<double>* from, double* to, int length, const double* factors, CSampleRing::Extremes* extremes) noexcept
{
    using vantor::kit::detail::Double4;
    using vantor::kit::detail::Mask4;
    const auto load4 = [from] (int i)
    {
        return Double4 { from[i].load (std::memory_order_relaxed), from[i + 1].load (std::memory_order_relaxed),
                         from[i + 2].load (std::memory_order_relaxed), from[i + 3].load (std::memory_order_relaxed) };
    };
    const Double4 one = Double4 {} + 1.0;
    Double4 largest {};
    Mask4 zero {};
    int i = 0;
    for (; i + 4 <= length; i += 4)
    {
        const Double4 x = load4 (i);
        Double4 f = one;
        if (factors != nullptr)
            std::memcpy (&f, factors + i, sizeof (f));
        const Double4 y = factors != nullptr ? x * f : x;
        std::memcpy (to + i, &y, sizeof (y));
        if (extremes != nullptr)
        {
            const Double4 magnitude = vantor::kit::detail::absOf (x);
            largest = largest < magnitude ? magnitude : largest;   // a NaN is passed over
            zero |= x == 0.0;
        }
    }
    double largestSeen = std::max (std::max (largest[0], largest[1]), std::max (largest[2], largest[3]));
    bool zeroSeen = (zero[0] | zero[1] | zero[2] | zero[3]) != 0;
    for (; i < length; ++i)
    {
        const double x = from[i].load (std::memory_order_relaxed);
        to[i] = factors != nullptr ? x * factors[i] : x;
        largestSeen = std::max (largestSeen, std::abs (x));
        zeroSeen |= x == 0.0;
    }
    if (extremes != nullptr)
    {
        extremes->largestMagnitude = std::max (extremes->largestMagnitude, largestSeen);
        extremes->anyZero |= zeroSeen;
    }
}

// The slots [first, first + count) in order, at most two contiguous runs of the storage (the
// second from slot 0).
void copySlots (const std::atomic<double>* slots, int capacity, int first, double* destination, int count, const double* factors,
                CSampleRing::Extremes* extremes) noexcept
{
    CSampleRing::Extremes seen;
    const int firstRun = std::min (count, capacity - first);
    for (int run = 0, done = 0; run < 2 && done < count; ++run)
    {
        const std::atomic<double>* from = slots + (run == 0 ? first : 0);
        const int length = run == 0 ? firstRun : count - firstRun;
        const double* runFactors = factors != nullptr ? factors + done : nullptr;
        copyRun (from, destination + done, length, runFactors, extremes != nullptr ? &seen : nullptr);
        done += length;
    }
    if (extremes != nullptr)
        *extremes = seen;
}
}

template <typename Start>
bool CSampleRing::copyRange (Start&& startFor, double* destination, int count, const double* factors, Extremes* extremes) const noexcept
{
    if (destination == nullptr || count <= 0)
        return false;

    // A retry is needed only when the producer moved to a new storage or lapped the copy.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        auto* storage = current.load (std::memory_order_acquire);
        if (storage == nullptr)
            return false;
        const auto end = written.load (std::memory_order_acquire);
        const int64_t start = startFor (end);
        if (start < oldestIn (*storage, end) || start + count > end)
            return false;

        const int capacity = storage->capacity;
        copySlots (storage->slots.get(), capacity, slotOf (start, capacity), destination, count, factors, extremes);

        std::atomic_thread_fence (std::memory_order_acquire);
        if (current.load (std::memory_order_relaxed) == storage
            && start >= reserved.load (std::memory_order_relaxed) - capacity)
            return true;
    }
    return false;
}

bool CSampleRing::copyFrom (int64_t position, double* destination, int count, const double* factors, Extremes* extremes) const noexcept
{
    return copyRange ([position] (int64_t) { return position; }, destination, count, factors, extremes);
}

bool CSampleRing::copyNewest (double* destination, int count, int skip) const noexcept
{
    if (skip < 0)
        return false;
    return copyRange ([count, skip] (int64_t end) { return end - skip - count; }, destination, count, nullptr, nullptr);
}
