/*
 * Presents the mean held by a CLiveAvgSpectrum as an ordinary spectrum data set, so that the
 * inherited display and banding code can work on it. On a live trace, update recombines the
 * average, takes over its calibration offset and then swaps in a freshly built data set, all under
 * the trace lock. A copy made by assignFrom gets a cloned average and builds its data set from
 * that clone once.
 */
#include "traces/CTraceLiveAvgSpectrum.h"

namespace
{
/** The average's current result as a spectrum data set of its own (levels as powers); null
    while the average holds none. */
std::shared_ptr<CDataSetSpectrum> resultOf (CLiveAvgSpectrum& average)
{
    const int n = average.getBinCount();
    if (n < 1)
        return nullptr;
    auto set = std::make_shared<CDataSetSpectrum> (average.getName(), -1, n);
    auto* averaged = set->getLevelBuffer (true);
    auto* instantaneous = set->getLevelBuffer (false);
    // A recombination by another trace between the copies changes the bin count: no result.
    if (averaged == nullptr || instantaneous == nullptr || ! average.copyLevelsAsPower (averaged, n, false)
        || ! average.copyLevelsAsPower (instantaneous, n, true) || ! average.copyFrequencies (set->getFrequencies(), n))
        return nullptr;
    // Reached only when all three copies delivered n values, so a partly filled set never leaves
    // this function.
    average.copyFormatTo (*set);
    set->averagingName = liveAvgModeName (average.getMode());
    set->time = juce::Time::currentTimeMillis();
    return set;
}
}

CTraceLiveAvgSpectrum::CTraceLiveAvgSpectrum (std::shared_ptr<CLiveAvgSpectrum> liveAverage, const juce::String& traceId, const juce::String& traceName)
    : CTraceSpectrum (traceId, traceName), average (std::move (liveAverage))
{
    setKind (liveAvgSpectrumKind);
    setOrigin (live);
    plotDataTime = juce::Time::currentTimeMillis();
    takeAverageResult();
}

CTraceLiveAvgSpectrum::CTraceLiveAvgSpectrum()
{
    setKind (liveAvgSpectrumKind);
}

void CTraceLiveAvgSpectrum::takeAverageResult()
{
    // A null result is passed on as well, so an average that has run empty also clears the held
    // data set.
    replaceLiveDataSet (average != nullptr ? resultOf (*average) : nullptr);
}

void CTraceLiveAvgSpectrum::update()
{
    const juce::ScopedLock sl (lock);
    if (getOrigin() != live || average == nullptr)
        return;
    // Recombining comes before the two reads below, so the offset and the levels both describe the
    // average as it stands afterwards.
    average->update();
    setCalibrationOffset ((float) average->getCalibrationOffset());
    takeAverageResult();
    plotDataTime = juce::Time::currentTimeMillis();
}

const float* CTraceLiveAvgSpectrum::getArray (int kind, int& count)
{
    if (kind != levelData)
    {
        count = 0;
        return nullptr;
    }
    return CTraceSpectrum::getArray (kind, count);
}

bool CTraceLiveAvgSpectrum::hasData (int)
{
    return false;
}

double CTraceLiveAvgSpectrum::getValue (int kind, int index, bool raw)
{
    const juce::ScopedLock sl (lock);
    if (kind != levelData)
        return 0.0;
    // With banding the index counts bands, so the rule for bin 0 below must not be applied to it.
    if (hasBanding())
        return CTraceSpectrum::getValue (kind, index, raw);
    int count = 0;
    // With a count of 512, indices 1 to 511 give a level, while 0 and 512 give 0.0.
    const auto* levels = getLevelsDb (count, raw);
    // Bin 0 (DC) carries no level of its own.
    return levels != nullptr && index >= 1 && index < count ? levels[index] : 0.0;
}

int CTraceLiveAvgSpectrum::getBitDepth()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? average->getBitDepth() : 0;
}

float CTraceLiveAvgSpectrum::getSampleRate()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? (float) average->getSampleRate() : 0.0f;
}

juce::String CTraceLiveAvgSpectrum::getFFTLabel()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? average->getFFTLabel() : juce::String();
}

int CTraceLiveAvgSpectrum::getFFTSize()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? average->getFFTSize() : 0;
}

void CTraceLiveAvgSpectrum::setWeighting (std::unique_ptr<IWeighting> weighting)
{
    const juce::ScopedLock sl (lock);
    CTraceSpectrum::setWeighting (std::move (weighting));
    plotDataTime = 0;
}

const IBands* CTraceLiveAvgSpectrum::getPeakBands (bool)
{
    return nullptr;
}

void CTraceLiveAvgSpectrum::assignFrom (CTraceLiveAvgSpectrum& other)
{
    // Assigning a trace to itself would reset the average before it could be cloned.
    if (&other == this)
        return;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock otherLock (other.lock);
    CTraceSpectrum::assignFrom (other);
    setKind (liveAvgSpectrumKind);
    // The copy's own average: the combined arrays as they stand, never recombined.
    average.reset();
    // The cast relies on clone building a CLiveAvgSpectrum; release hands its ownership to the
    // shared pointer.
    if (other.average != nullptr)
        if (auto copy = other.average->clone())
            average.reset (static_cast<CLiveAvgSpectrum*> (copy.release()));
    // Builds the data set from the cloned average, so that the two agree whatever set the base
    // class assignment brought along.
    takeAverageResult();
}

std::unique_ptr<ITrace> CTraceLiveAvgSpectrum::clone()
{
    auto copy = std::make_unique<CTraceLiveAvgSpectrum>();
    copy->assignFrom (*this);
    copy->setId (getId());
    return copy;
}

std::shared_ptr<CLiveAvgSpectrum> CTraceLiveAvgSpectrum::getLiveAverage()
{
    const juce::ScopedLock sl (lock);
    return average;
}
