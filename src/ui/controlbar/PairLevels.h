#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The newest input levels of a transfer-function pair's measurement and reference channels,
    as a meter thread reports them by device and channel: the rows store them here and their
    timers show them. Devices are kept as 64-bit hashes of their names, so that the meter
    thread never reads a text the message thread may be replacing. Lock-free. */
class PairLevels
{
public:
    explicit PairLevels (float initialLevelDb);

    /** Message thread: the devices and device channels the two levels come from. */
    void follow (const juce::String& measurementDevice, int measurementChannel,
                 const juce::String& referenceDevice, int referenceChannel);
    /** Meter thread: the level becomes the measurement's and/or the reference's when the
        device and channel are theirs (both when the pair measures one channel twice). */
    void store (const juce::String& device, int channel, float levelDb) noexcept;
    /** Both levels back to that value. */
    void reset (float levelDb) noexcept;

    float getMeasurementLevel() const noexcept { return measurementLevel.load (std::memory_order_relaxed); }
    float getReferenceLevel() const noexcept { return referenceLevel.load (std::memory_order_relaxed); }

private:
    std::atomic<juce::int64> measurementDevice { 0 }, referenceDevice { 0 };
    std::atomic<int> measurementChannel { -1 }, referenceChannel { -1 };
    std::atomic<float> measurementLevel, referenceLevel;   // dB
};
