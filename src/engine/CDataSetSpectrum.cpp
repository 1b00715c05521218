/*
 * Holds levels and peak levels, plain and averaged, and converts the levels to decibels on
 * request. getLevelBuffer marks the decibel twin stale; getLevelsDb rebuilds it on the next call
 * and reuses it afterwards.
 */
#include "engine/CDataSetSpectrum.h"

#include "dsp/NumericHelpers.h"

CDataSetSpectrum::CDataSetSpectrum (const juce::String& sourceName, int channel, int bins)
    : CDataSet ({}, -1, sourceName, channel, bins)
{
}

double* CDataSetSpectrum::getLevelBuffer (bool averaged) noexcept
{
    {
        const std::lock_guard<std::mutex> sl (twinLock);
        // Cleared when the buffer is handed out, not when it is written, so take the buffer anew
        // for each refill.
        twinCurrent[averaged ? 1 : 0] = false;
    }
    return allocateOnFirstUse (averaged ? averagedLevels : levels, binCount);
}

double* CDataSetSpectrum::getPeakLevelBuffer (bool averaged) noexcept
{
    return allocateOnFirstUse (averaged ? averagedPeakLevels : peakLevels, binCount);
}

const double* CDataSetSpectrum::getLevels (bool averaged) const noexcept
{
    return (averaged ? averagedLevels : levels).get();
}

const double* CDataSetSpectrum::getPeakLevels (bool averaged) const noexcept
{
    return (averaged ? averagedPeakLevels : peakLevels).get();
}

const double* CDataSetSpectrum::getLevelsDb (bool averaged)
{
    const auto* source = getLevels (averaged);
    if (source == nullptr)
        return nullptr;

    const std::lock_guard<std::mutex> sl (twinLock);
    auto& twin = averaged ? averagedLevelsDb : levelsDb;
    bool& current = twinCurrent[averaged ? 1 : 0];
    if (current && twin)
        return twin.get();
    auto* db = allocateOnFirstUse (twin, binCount);
    if (db == nullptr)
        return nullptr;
    // The conversion works in place, so it runs on a copy and the levels stay powers: 0.01 becomes
    // -20 dB.
    vantor::kit::copy (source, db, binCount);
    powerToDecibels (db, binCount);
    current = true;
    return db;
}
