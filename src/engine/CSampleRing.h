#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** The newest input samples of one channel, as doubles, passed from a driver thread to a
    module thread without a lock.

    Every sample pushed gets an absolute position (0, 1, 2, ... since construction); the ring
    holds the newest `capacity` of them, and a full ring overwrites its oldest. One producer
    pushes (one thread at a time: a second thread may take over only after a happens-before
    hand-over, such as a lock or an atomic flag); any thread may read. Readers copy positions
    out and check afterwards that the producer did not overwrite them meanwhile, so a copy
    either succeeds with exactly the samples of those positions or fails.

    Cost: a push is one conversion and store per sample, wait-free, with no allocation and no
    lock: it may run on a driver thread. A copy is one load per sample. setCapacity allocates
    on the calling thread; the producer moves over to the new storage at its next push and
    carries the newest samples along (a copy of at most the smaller capacity, once per change),
    so a capacity change never makes the driver thread allocate or wait.

    Use: the module thread owns the ring and calls setCapacity and the copies; the driver
    thread calls push; clear may come from any thread. setCapacity frees the storage the
    producer left behind, so no other thread may read (copy, size, capacity) while it runs. */
class CSampleRing
{
public:
    /** A ring of capacity samples (at least 1); the storage is allocated here. */
    explicit CSampleRing (int capacity);
    ~CSampleRing();

    /** Driver thread: appends count samples (nothing for a null pointer or count <= 0). */
    void push (const float* samples, int count) noexcept;
    void push (const double* samples, int count) noexcept;

    /** Any thread: forgets every sample pushed so far (the positions go on counting). */
    void clear() noexcept;

    /** Position one past the newest sample: the number of samples ever pushed. */
    int64_t getWritePosition() const noexcept;

    /** The oldest position still held; getWritePosition() when the ring is empty. */
    int64_t getOldestPosition() const noexcept;

    /** Samples held: getWritePosition() - getOldestPosition(), at most the capacity. */
    int getSize() const noexcept;

    /** The capacity of the storage the producer writes now (a requested change shows once
        the producer has moved over to it). */
    int getCapacity() const noexcept;

    /** Asks for a new capacity (>= 1), keeping the newest samples; the producer moves over at
        its next push, and a change it has not taken up yet is replaced. Allocates here (and
        frees what the producer left); false when memory ran out. One thread at a time. */
    bool setCapacity (int capacity);

    /** What a copy saw of the samples as they were held (before any factors): the largest
        magnitude and whether one was exactly 0. */
    struct Extremes
    {
        double largestMagnitude = 0.0;
        bool anyZero = false;
    };

    /** Copies the samples of positions [position, position + count) into destination, each
        multiplied by factors[i] when factors is given (a data window applied in the same pass),
        and fills extremes when given; false, destination and extremes undefined, when any of
        them is not held or was overwritten during the copy. */
    bool copyFrom (int64_t position, double* destination, int count, const double* factors = nullptr,
                   Extremes* extremes = nullptr) const noexcept;

    /** Copies the count samples that end skip samples before the newest one (skip 0: the
        newest count samples, oldest first); false when the ring holds fewer than count + skip. */
    bool copyNewest (double* destination, int count, int skip) const noexcept;

private:
    struct Storage;

    template <typename Sample>
    void pushSamples (const Sample* samples, int count) noexcept;
    void moveToPendingStorage (Storage& next) noexcept;
    int64_t oldestIn (const Storage& storage, int64_t writePosition) const noexcept;
    template <typename Start>
    bool copyRange (Start&& startFor, double* destination, int count, const double* factors, Extremes* extremes) const noexcept;

    std::atomic<Storage*> current { nullptr };
    std::atomic<Storage*> pending { nullptr };      // made by setCapacity, taken by the producer
    std::atomic<Storage*> retired[2] { { nullptr }, { nullptr } };   // left by the producer, freed by setCapacity
    // Positions below written hold samples; reserved runs ahead of written while a push
    // stores its samples, so that a reader can tell whether it may have been overwritten.
    std::atomic<int64_t> written { 0 };
    std::atomic<int64_t> reserved { 0 };
    std::atomic<int64_t> cleared { 0 };

    JUCE_DECLARE_NON_COPYABLE (CSampleRing)
};
