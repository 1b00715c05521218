#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

/** The input blocks a sound-level meter has received and not yet measured: a single-producer,
    single-consumer ring that the driver thread fills and the meter thread drains, so that every
    sample is measured however small the driver's blocks are and however late the meter thread
    turns.

    Only the channels at the chosen block positions are copied (the positions of the meter's
    channels; positions from 0 to maxPositions - 1). Each block becomes one record: its sample
    count, channel count, rate and bit depth, then every copied channel as its position and its
    samples. The ring is allocated once when the queue is made; push() and the consumer side take
    no lock and allocate nothing. A block that does not fit (the meter thread has fallen a whole
    ring behind) is dropped whole and counted.

    Threads: push() on the one driver thread; front(), pop() and clear() on the one consumer
    thread; setPositions() on any thread (a block copied while it changes takes the old or the new
    positions, and its record says which it took). */
class CSoundLevelQueue
{
public:
    static constexpr int maxPositions = 256;
    /** About 1 MB: over two seconds of two channels at 48 kHz. */
    static constexpr int defaultCapacity = 1 << 18;

    /** capacity is in samples (floats), at least 64. */
    explicit CSoundLevelQueue (int capacity = defaultCapacity);

    /** The block positions whose samples are copied from now on. */
    void setPositions (const juce::BigInteger& positions) noexcept;

    /** Driver thread: copies the chosen channels of one block. A null channel pointer is left
        out. False when the block was dropped for want of room; a block with none of the chosen
        channels is not queued (true). */
    bool push (const float* const* channels, int numChannels, int numSamples, int sampleRate, int bitDepth) noexcept;

    /** One queued block, valid until pop() or clear(). */
    class Block
    {
    public:
        int getNumSamples() const noexcept;
        /** The channel count of the device's block (not only the copied ones). */
        int getNumChannels() const noexcept;
        int getSampleRate() const noexcept;
        int getBitDepth() const noexcept;
        /** The samples of the channel at that block position, or null when it was not copied. */
        const float* findChannel (int position) const noexcept;

    private:
        friend class CSoundLevelQueue;
        const float* record = nullptr;
    };

    /** Consumer: the oldest queued block; false when the queue is empty. */
    bool front (Block& block) noexcept;
    /** Consumer: forgets the block front() gave. */
    void pop() noexcept;
    /** Consumer: forgets every queued block. */
    void clear() noexcept;

    /** Blocks dropped because the ring was full (or a block larger than the ring). */
    std::uint64_t getDroppedBlockCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    static constexpr int positionWords = maxPositions / 64;

    const std::uint64_t capacity;
    std::unique_ptr<float[]> data;
    // Monotonic counts of floats written and read; the ring index is count % capacity.
    std::atomic<std::uint64_t> written { 0 }, read { 0 };
    std::atomic<std::uint64_t> positionMask[positionWords] {};
    std::atomic<std::uint64_t> dropped { 0 };
};
