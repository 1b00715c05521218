/*
 * Passes audio blocks between two threads through a ring of floats, each block stored as one
 * unbroken record so that the consumer can read it in place. push writes a record and then
 * publishes it by advancing written; front points a Block at the oldest record, and pop advances
 * read to give the space back. Both counts only grow, so their difference is the space in use. The
 * consumer has to call front before pop, since front is what steps over a wrap mark.
 */
#include "engine/CSoundLevelQueue.h"

#include <algorithm>
#include <cstring>

namespace
{
// A record is laid out in floats; its integer fields are stored bit for bit.
enum Field { kind, length, samples, channels, rate, depth, copied, headerSize };
constexpr int kindBlock = 1, kindWrap = 2;   // a wrap mark says: the next record starts at 0

// Copying the bits keeps every int exact, where converting by value would round many of those
// above 2^24.
float pack (int value) noexcept
{
    float f;
    std::memcpy (&f, &value, sizeof f);
    return f;
}

int unpack (float f) noexcept
{
    int value;
    std::memcpy (&value, &f, sizeof value);
    return value;
}
}

CSoundLevelQueue::CSoundLevelQueue (int capacityInSamples)
    : capacity ((std::uint64_t) std::max (64, capacityInSamples)),
      data (new float[(size_t) std::max (64, capacityInSamples)])
{
}

void CSoundLevelQueue::setPositions (const juce::BigInteger& positions) noexcept
{
    for (int w = 0; w < positionWords; ++w)
    {
        // Going through uint32_t stops a set bit 31 from being sign-extended into the upper half
        // of the word.
        const auto low = (std::uint64_t) (std::uint32_t) positions.getBitRangeAsInt (w * 64, 32);
        const auto high = (std::uint64_t) (std::uint32_t) positions.getBitRangeAsInt (w * 64 + 32, 32);
        positionMask[w].store (low | (high << 32), std::memory_order_relaxed);
    }
}

bool CSoundLevelQueue::push (const float* const* channelData, int numChannels, int numSamples, int sampleRate, int bitDepth) noexcept
{
    if (channelData == nullptr || numChannels <= 0 || numSamples <= 0 || sampleRate <= 0)
        return true;

    // One snapshot of the positions serves both the sizing and the copying.
    std::uint64_t mask[positionWords];
    int count = 0;
    for (int w = 0; w < positionWords; ++w)
    {
        mask[w] = positionMask[w].load (std::memory_order_relaxed);
        // Each turn takes the lowest set bit and clears it: 0b101 yields positions 0 and 2.
        // Positions the block lacks are removed from mask, so the copying pass writes exactly
        // count entries.
        for (auto bits = mask[w]; bits != 0; bits &= bits - 1)
        {
            const int position = w * 64 + __builtin_ctzll (bits);
            if (position >= numChannels || channelData[position] == nullptr)
                mask[w] &= ~(std::uint64_t (1) << (position - w * 64));
            else
                ++count;
        }
    }
    if (count == 0)
        return true;

    // Two channels of 512 samples need 7 + 2 * 513 = 1033 floats.
    const auto need = (std::uint64_t) headerSize + (std::uint64_t) count * (1 + (std::uint64_t) numSamples);
    const auto w = written.load (std::memory_order_relaxed);
    // Pairs with the release stores of read, so the consumer has finished with the floats before
    // they are overwritten here.
    const auto r = read.load (std::memory_order_acquire);
    auto index = w % capacity;
    const auto tail = capacity - index;
    // A record may not straddle the end, so a short tail is skipped and paid for: with capacity
    // 64, index 50 and need 20, the tail of 14 makes advance 34, and the record starts at 0.
    const auto advance = tail < need ? tail + need : need;
    if (need > capacity || w + advance - r > capacity)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    if (tail < need)
    {
        data[index] = pack (kindWrap);
        index = 0;
    }

    float* out = data.get() + index;
    out[kind] = pack (kindBlock);
    out[length] = pack ((int) need);
    out[samples] = pack (numSamples);
    out[channels] = pack (numChannels);
    out[rate] = pack (sampleRate);
    out[depth] = pack (bitDepth);
    out[copied] = pack (count);
    out += headerSize;
    for (int word = 0; word < positionWords; ++word)
    {
        for (auto bits = mask[word]; bits != 0; bits &= bits - 1)
        {
            const int position = word * 64 + __builtin_ctzll (bits);
            *out++ = pack (position);
            std::memcpy (out, channelData[position], sizeof (float) * (size_t) numSamples);
            out += numSamples;
        }
    }
    // One release store publishes the wrap mark and the record together, so a consumer that meets
    // the mark also finds the record behind it.
    written.store (w + advance, std::memory_order_release);
    return true;
}

bool CSoundLevelQueue::front (Block& block) noexcept
{
    for (;;)
    {
        const auto r = read.load (std::memory_order_relaxed);
        if (r == written.load (std::memory_order_acquire))
            return false;
        const auto index = r % capacity;
        if (unpack (data[index]) == kindWrap)
        {
            read.store (r + (capacity - index), std::memory_order_release);
            continue;
        }
        block.record = data.get() + index;
        return true;
    }
}

void CSoundLevelQueue::pop() noexcept
{
    const auto r = read.load (std::memory_order_relaxed);
    if (r == written.load (std::memory_order_acquire))
        return;
    // The length is valid only if read stands on a block record; a wrap mark carries none.
    read.store (r + (std::uint64_t) unpack (data[r % capacity + length]), std::memory_order_release);
}

void CSoundLevelQueue::clear() noexcept
{
    read.store (written.load (std::memory_order_acquire), std::memory_order_release);
}

int CSoundLevelQueue::Block::getNumSamples() const noexcept { return unpack (record[samples]); }
int CSoundLevelQueue::Block::getNumChannels() const noexcept { return unpack (record[channels]); }
int CSoundLevelQueue::Block::getSampleRate() const noexcept { return unpack (record[rate]); }
int CSoundLevelQueue::Block::getBitDepth() const noexcept { return unpack (record[depth]); }

const float* CSoundLevelQueue::Block::findChannel (int position) const noexcept
{
    const int n = getNumSamples();
    // Entries are 1 + n floats apart: with 512 samples the first starts at float 7 and the second
    // at 520. The pointer returned leads into the ring, so it lasts no longer than the record.
    const float* entry = record + headerSize;
    for (int i = unpack (record[copied]); --i >= 0; entry += 1 + n)
        if (unpack (*entry) == position)
            return entry + 1;
    return nullptr;
}
