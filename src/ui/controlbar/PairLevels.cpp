/*
 * Sorts a stream of meter readings into two slots: follow sets the device hash and channel each
 * slot listens to, store keeps a reading where both match, and the getters return the last one
 * kept. Each field is its own relaxed atomic, so none of them says anything about the state of
 * another.
 */
#include "ui/controlbar/PairLevels.h"

PairLevels::PairLevels (float initialLevelDb) : measurementLevel (initialLevelDb), referenceLevel (initialLevelDb)
{
}

void PairLevels::follow (const juce::String& newMeasurementDevice, int newMeasurementChannel,
                         const juce::String& newReferenceDevice, int newReferenceChannel)
{
    measurementDevice.store (newMeasurementDevice.hashCode64(), std::memory_order_relaxed);
    referenceDevice.store (newReferenceDevice.hashCode64(), std::memory_order_relaxed);
    measurementChannel.store (newMeasurementChannel, std::memory_order_relaxed);
    referenceChannel.store (newReferenceChannel, std::memory_order_relaxed);
}

void PairLevels::store (const juce::String& device, int channel, float levelDb) noexcept
{
    const bool measured = channel == measurementChannel.load (std::memory_order_relaxed);
    const bool reference = channel == referenceChannel.load (std::memory_order_relaxed);
    if (! measured && ! reference)
        return;
    // The name is hashed only once a channel has matched, so readings from other channels cost
    // just two integer compares.
    const auto hash = device.hashCode64();
    if (measured && hash == measurementDevice.load (std::memory_order_relaxed))
        measurementLevel.store (levelDb, std::memory_order_relaxed);
    if (reference && hash == referenceDevice.load (std::memory_order_relaxed))
        referenceLevel.store (levelDb, std::memory_order_relaxed);
}

void PairLevels::reset (float levelDb) noexcept
{
    measurementLevel.store (levelDb, std::memory_order_relaxed);
    referenceLevel.store (levelDb, std::memory_order_relaxed);
}
