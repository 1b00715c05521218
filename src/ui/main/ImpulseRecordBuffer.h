#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/** The samples of one impulse recording: made whole when the recording starts, filled by the
    audio driver's thread and read by the message thread once the device no longer delivers.

    The driver thread only copies (no allocation, no lock) and publishes the count; it stops at
    exactly the limit and raises the full flag, which the message thread polls. A block at
    another sample rate than the one before discards what was recorded. */
class ImpulseRecordBuffer
{
public:
    /** Samples a recording holds at most (5 x 2^20). */
    static constexpr int limit = 5242880;

    /** Message thread, before the device delivers: an empty buffer of the limit's size. */
    void start (float sampleRate, int bitDepth);
    /** Message thread, after the device stopped delivering: frees the samples. */
    void release();
    bool isAllocated() const noexcept { return ! samples.empty(); }

    /** Driver thread. */
    void append (const float* block, int numSamples, float sampleRate, int bitDepth) noexcept;

    int getCount() const noexcept { return count.load (std::memory_order_acquire); }
    bool isFull() const noexcept { return full.load (std::memory_order_acquire); }
    float getSampleRate() const noexcept { return rate.load(); }
    int getBitDepth() const noexcept { return bits.load(); }
    /** The recorded samples (getCount of them); valid until release or start. */
    const float* getSamples() const noexcept { return samples.data(); }

private:
    std::vector<float> samples;
    std::atomic<int> count { 0 }, bits { 0 };
    std::atomic<float> rate { 0.0f };
    std::atomic<bool> full { false };
};
