#pragma once

#include "engine/CDataSet.h"

#include <mutex>

/** One frame's result of a spectrum module: the power per bin of the newest frame (levels),
    its average, their peak holds, and the dB twins of the two level arrays for readers.

    Powers are mean squares in full-scale units (a full-scale sine sums to 0.5 over its bins).
    The module fills a record through the buffer getters before publishing it; readers use the
    const getters and getLevelsDb, which several of them may call at once. Arrays hold binCount
    doubles, allocated zeroed on first use; a getter returns null when memory ran out. */
class CDataSetSpectrum : public CDataSet
{
public:
    CDataSetSpectrum (const juce::String& sourceName, int channel, int binCount);

    /** For filling: the averaged or the instantaneous level array. */
    double* getLevelBuffer (bool averaged) noexcept;
    /** For filling: the peak hold of the averaged or the instantaneous levels. */
    double* getPeakLevelBuffer (bool averaged) noexcept;

    /** The arrays as they are; null when never filled. */
    const double* getLevels (bool averaged) const noexcept;
    const double* getPeakLevels (bool averaged) const noexcept;

    /** The chosen level array in dB (a zero power becomes the 24-bit floor), or null when that
        array does not exist. Converted once per filling and then shared by every reader. */
    const double* getLevelsDb (bool averaged);

    int peakHoldMode = 0;   // 0 none, 1 timed, 2 infinite
    int peakHoldMs = 0;     // hold time of the timed mode

private:
    vantor::kit::AlignedArray<double> levels, peakLevels, averagedLevels, averagedPeakLevels;
    vantor::kit::AlignedArray<double> levelsDb, averagedLevelsDb;
    // The dB twins are made lazily by readers that may run at once.
    std::mutex twinLock;
    bool twinCurrent[2] = { false, false };   // [averaged]
};
