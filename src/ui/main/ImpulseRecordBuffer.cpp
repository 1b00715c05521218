/*
 * Collects one recording in storage allocated up front, so that append only copies and publishes.
 */
#include "ui/main/ImpulseRecordBuffer.h"

#include <algorithm>

void ImpulseRecordBuffer::start (float sampleRate, int bitDepth)
{
    samples.assign ((size_t) limit, 0.0f);
    count = 0;
    full = false;
    rate = sampleRate;
    bits = bitDepth;
}

void ImpulseRecordBuffer::release()
{
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<float>().swap (samples);
    count = 0;
    full = false;
}

void ImpulseRecordBuffer::append (const float* block, int numSamples, float sampleRate, int bitDepth) noexcept
{
    if (block == nullptr || numSamples <= 0 || samples.empty())
        return;
    int held = count.load (std::memory_order_relaxed);
    if (sampleRate != rate.load (std::memory_order_relaxed))
    {
        rate = sampleRate;   // what was recorded at the old rate is of no use
        held = 0;
    }
    bits.store (bitDepth, std::memory_order_relaxed);

    // With 5242800 held, a block of 512 gives 80 taken; once full, 0.
    const int taken = std::max (0, std::min (numSamples, limit - held));
    std::copy (block, block + taken, samples.data() + held);
    // Stored after the copy, so a reader of this count finds its samples written.
    count.store (held + taken, std::memory_order_release);
    if (held + taken >= limit)
        full.store (true, std::memory_order_release);
}
