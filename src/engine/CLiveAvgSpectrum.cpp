/*
 * Averages the contributors' newest spectra into one averaged and one instantaneous array of
 * levels. An update first settles whether calibration offsets apply, then sums power or dB per
 * bin, depending on the mode, and finally divides, converts and takes the common offset off in
 * place. Between calls both arrays therefore hold dB in either mode, which the copy methods and
 * setLevels rely on. The inherited lock is held for the whole update, so a reader never meets
 * half-finished sums.
 */
#include "engine/CLiveAvgSpectrum.h"

#include "engine/CMathModuleSpectrum.h"
#include "dsp/NumericHelpers.h"

#include <cmath>

CLiveAvgSpectrum::CLiveAvgSpectrum (const juce::String& averageName) : ILiveAvg (averageName)
{
}

std::unique_ptr<ILiveAvg> CLiveAvgSpectrum::clone() const
{
    auto copy = std::make_unique<CLiveAvgSpectrum> (name);
    const juce::ScopedLock sl (lock);
    copy->contributors = contributors;
    copy->fftSize = fftSize;
    copy->bitDepth = bitDepth;
    copy->sampleRate = sampleRate;
    copy->mode = mode;
    copy->active = active;
    copy->calibrationOffset = calibrationOffset;
    if (binCount > 0 && copy->resize (binCount))
    {
        vantor::kit::copy (averaged.get(), copy->averaged.get(), binCount);
        vantor::kit::copy (instantaneous.get(), copy->instantaneous.get(), binCount);
        std::copy (frequencies.get(), frequencies.get() + binCount, copy->frequencies.get());
    }
    return copy;
}

bool CLiveAvgSpectrum::resize (int n)
{
    if (n == binCount && averaged)
        return true;
    // A changed size discards the old levels. Any failed allocation frees the rest, so the arrays
    // exist all together or not at all, and checking one of them is enough.
    freeResults();
    if (n < 1 || ! averaged.reset (n) || ! instantaneous.reset (n) || ! averagedWork.reset (n)
        || ! instantaneousWork.reset (n) || ! frequencies.reset (n))
    {
        freeResults();
        return false;
    }
    binCount = n;
    clear();
    vantor::kit::zero (frequencies.get(), n);
    return true;
}

void CLiveAvgSpectrum::freeResults()
{
    for (auto* array : { &averaged, &instantaneous, &averagedWork, &instantaneousWork })
        array->release();
    frequencies.release();
    binCount = 0;
}

void CLiveAvgSpectrum::clear()
{
    const juce::ScopedLock sl (lock);
    if (averaged && instantaneous)
    {
        vantor::kit::zero (averaged.get(), binCount);
        vantor::kit::zero (instantaneous.get(), binCount);
    }
}

bool CLiveAvgSpectrum::isActive()
{
    const juce::ScopedLock sl (lock);
    return active;
}

void CLiveAvgSpectrum::setActive (bool shouldBeActive)
{
    const juce::ScopedLock sl (lock);
    active = shouldBeActive;
    if (! active)
        freeResults();
}

int CLiveAvgSpectrum::getBinCount()
{
    const juce::ScopedLock sl (lock);
    return binCount;
}

bool CLiveAvgSpectrum::update()
{
    const juce::ScopedLock sl (lock);
    if (! active)
    {
        freeResults();
        return false;
    }
    clear();
    calibrationOffset = 0.0;
    const auto counted = countedContributors (0);

    // Offsets only when every contributor is calibrated; the largest is taken off at the end.
    bool useOffsets = ! counted.isEmpty();
    // The start value lies far below any real offset, so that negative offsets can win too.
    double largestOffset = -1.0e300;
    for (auto* c : counted)
    {
        const double offset = c->getContributorCalibrationOffset();
        // An offset of exactly 0 stands for an uncalibrated contributor, and one of those turns
        // the offsets off for all.
        useOffsets = useOffsets && offset != 0.0;
        largestOffset = std::max (largestOffset, offset);
    }
    if (useOffsets)
        calibrationOffset = largestOffset;

    int count = 0;
    for (auto* c : counted)
    {
        auto set = newestSet<CMathModuleSpectrum, CDataSetSpectrum> (*c);
        if (set == nullptr)
            continue;
        const int n = set->getBinCount();
        if (n != binCount)
        {
            if (! resize (n))
                return false;
            count = 0;   // what was summed belongs to another bin count
        }
        if (set->getFrequencies() != nullptr)
            std::copy (set->getFrequencies(), set->getFrequencies() + n, frequencies.get());

        const bool hasAverage = set->getLevels (true) != nullptr;
        const double offset = useOffsets ? c->getContributorCalibrationOffset() : 0.0;
        const double* averagedSource = mode == 2 ? set->getLevelsDb (hasAverage) : set->getLevels (hasAverage);
        const double* instantaneousSource = mode == 2 ? set->getLevelsDb (false) : set->getLevels (false);
        // This skip comes before the count is raised, so the mean divides only by contributors
        // that were added.
        if (averagedSource == nullptr || instantaneousSource == nullptr)
            continue;
        vantor::kit::copy (averagedSource, averagedWork.get(), n);
        vantor::kit::copy (instantaneousSource, instantaneousWork.get(), n);
        // An offset in dB is a factor on power: 10 dB multiplies by 10.
        const double factor = mode == 2 ? 1.0 : std::pow (10.0, offset / 10.0);
        for (int k = 0; k < n; ++k)
        {
            // The mode decides what the mean is: levels of 0 and -20 dB give -10 dB in mode 2,
            // while in mode 1 the powers 1 and 0.01 average to 0.505, about -3 dB.
            averaged[k] += mode == 2 ? averagedWork[k] + offset : averagedWork[k] * factor;
            instantaneous[k] += mode == 2 ? instantaneousWork[k] + offset : instantaneousWork[k] * factor;
        }
        ++count;
    }

    // Freeing makes copyLevels return false instead of passing on the cleared bins as 0 dB.
    if (count == 0)
    {
        freeResults();
        return false;
    }
    for (auto* sum : { &averaged, &instantaneous })
    {
        for (int k = 0; k < binCount; ++k)
            (*sum)[k] /= count;
        if (mode != 2)
            powerToDecibels (sum->get(), binCount);
        // The offset is in dB, so it comes off only after the conversion. Levels of -20 and -26 dB
        // with offsets of 94 and 100 both become 74, and the mean less 100 gives -26 dB.
        if (useOffsets)
            for (int k = 0; k < binCount; ++k)
                (*sum)[k] -= calibrationOffset;
    }
    return true;
}

bool CLiveAvgSpectrum::copyLevels (double* out, int n, bool wantInstantaneous)
{
    const juce::ScopedLock sl (lock);
    if (out == nullptr || n < 1 || n != binCount || ! averaged)
        return false;
    vantor::kit::copy ((wantInstantaneous ? instantaneous : averaged).get(), out, n);
    return true;
}

bool CLiveAvgSpectrum::copyLevelsAsPower (double* out, int n, bool wantInstantaneous)
{
    // The conversion works on the caller's array, after copyLevels has let go of its lock.
    return copyLevels (out, n, wantInstantaneous) && decibelsToPower (out, n);
}

bool CLiveAvgSpectrum::setLevels (const double* levelsDb, int n, bool wantInstantaneous)
{
    const juce::ScopedLock sl (lock);
    // The values must be dB in either mode, as nothing is converted here.
    if (levelsDb == nullptr || n < 1 || n != binCount || ! averaged)
        return false;
    vantor::kit::copy (levelsDb, (wantInstantaneous ? instantaneous : averaged).get(), n);
    return true;
}

double CLiveAvgSpectrum::getFrequencyAt (int bin)
{
    const juce::ScopedLock sl (lock);
    return bin >= 1 && bin < binCount && frequencies ? (double) frequencies[bin] : 0.0;
}

const float* CLiveAvgSpectrum::getFrequencies()
{
    const juce::ScopedLock sl (lock);
    return frequencies.get();
}

bool CLiveAvgSpectrum::copyFrequencies (float* out, int n)
{
    const juce::ScopedLock sl (lock);
    if (out == nullptr || n < 1 || n != binCount || ! frequencies)
        return false;
    std::copy (frequencies.get(), frequencies.get() + n, out);
    return true;
}

void CLiveAvgSpectrum::setFrequencies (const float* values, int n)
{
    const juce::ScopedLock sl (lock);
    if (values != nullptr && n >= 1 && resize (n))
        std::copy (values, values + n, frequencies.get());
}

int CLiveAvgSpectrum::getMode()
{
    const juce::ScopedLock sl (lock);
    return mode;
}

void CLiveAvgSpectrum::setMode (int newMode)
{
    const juce::ScopedLock sl (lock);
    // Other values are ignored. Levels already held stay as they are until the next update.
    if (newMode == 1 || newMode == 2)
        mode = newMode;
}

double CLiveAvgSpectrum::getCalibrationOffset()
{
    const juce::ScopedLock sl (lock);
    // Adding this to a combined level gives the calibrated one: in the example in update, -26 +
    // 100 = 74 dB.
    return calibrationOffset;
}
