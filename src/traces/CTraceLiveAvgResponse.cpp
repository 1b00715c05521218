/*
 * Presents a live average as a transfer-function trace by turning its result into a data set that
 * the base class can plot. Construction, update and assignFrom all go through takeAverageResult,
 * which builds a new set with resultOf and swaps it in whole. The readers then narrow the base
 * class's answers to the kinds an average can give, and binValidity decides which bins count. Only
 * a live trace makes its average recombine; a copy holds an average of its own and stays as it was
 * taken.
 */
#include "traces/CTraceLiveAvgResponse.h"

namespace
{
/** Both result buffers of the average as a transfer-function data set of its own: buffer 0 as
    the averaged arrays, buffer 1 as the instantaneous ones, the bins where a contributor had
    data as their masks, and the coherence only when the average has it. Null while the
    average holds no result. */
std::shared_ptr<CDataSetResponse> resultOf (CLiveAvgResponse& average)
{
    const int n = average.getBinCount();
    if (n < 1)
        return nullptr;
    auto set = std::make_shared<CDataSetResponse> (juce::String(), -1, average.getName(), -1, n);
    for (const bool averaged : { true, false })
    {
        // The two classes use opposite flags: the set is asked for averaged, the average for
        // instantaneous. In the first pass averaged is true, so copyMagnitude gets false and fills
        // the averaged arrays.
        auto* magnitude = set->getMagnitudeBuffer (averaged, false);
        auto* re = set->getRealBuffer (averaged, false);
        auto* im = set->getImagBuffer (averaged, false);
        // A recombination by another trace between the copies changes the bin count: no result.
        if (magnitude == nullptr || re == nullptr || im == nullptr
            || ! average.copyMagnitude (magnitude, n, ! averaged, nullptr)
            || ! average.copyRealPart (re, n, ! averaged) || ! average.copyImagPart (im, n, ! averaged))
            return nullptr;
        for (int k = 0; k < n; ++k)
            set->setBinMask (k, averaged, average.hasDataAt (k, ! averaged));
    }
    // Without coherence the set's pointer stays null, which is what hasData, getPlotData and
    // binValidity test for.
    if (average.isAveragedAvailable())
    {
        auto* coherence = set->getCoherenceBuffer();
        if (coherence == nullptr || ! average.copyCoherence (coherence, n, false))
            return nullptr;
    }
    if (! average.copyFrequencies (set->getFrequencies(), n))
        return nullptr;
    average.copyFormatTo (*set);
    set->time = juce::Time::currentTimeMillis();
    return set;
}
}

// The trace lock is not needed for taking the result here, as no other thread can know the trace
// yet.
CTraceLiveAvgResponse::CTraceLiveAvgResponse (std::shared_ptr<CLiveAvgResponse> liveAverage, const juce::String& traceId, const juce::String& traceName)
    : CTraceResponse (traceId, traceName), average (std::move (liveAverage))
{
    setKind (liveAvgResponseKind);
    setOrigin (live);
    takeAverageResult();
}

CTraceLiveAvgResponse::CTraceLiveAvgResponse()
{
    setKind (liveAvgResponseKind);
}

void CTraceLiveAvgResponse::takeAverageResult()
{
    // A null result is handed on as well, so an average that has become empty clears the plot
    // instead of leaving the last curve.
    replaceLiveDataSet (average != nullptr ? resultOf (*average) : nullptr);
}

void CTraceLiveAvgResponse::update()
{
    const juce::ScopedLock sl (lock);
    // The origin test is what keeps a copy frozen, because a copy has a non-null average too.
    if (getOrigin() != live || average == nullptr)
        return;
    // Recombining must come first, otherwise the set would show the previous result under a new
    // data time.
    average->update();
    takeAverageResult();
    dataTime = juce::Time::currentTimeMillis();
}

juce::int64 CTraceLiveAvgResponse::getDataTime (int)
{
    const juce::ScopedLock sl (lock);
    return dataTime;
}

const double* CTraceLiveAvgResponse::getPlotData (int kind, int& count, bool raw)
{
    const juce::ScopedLock sl (lock);
    count = 0;
    if (kind == coherenceData)
    {
        // The coherence belongs to the averaged buffer; raw does not take it away.
        const auto set = getDataSet();
        return set != nullptr && set->getCoherence() != nullptr ? CTraceResponse::getPlotData (kind, count, false) : nullptr;
    }
    // Coherence was dealt with above, so the range ends at the group delay here, while getArray
    // also accepts coherence because it shares the same frequencies.
    if (kind < magnitudeData || kind > groupDelayData)
        return nullptr;
    return CTraceResponse::getPlotData (kind, count, raw);
}

const float* CTraceLiveAvgResponse::getArray (int kind, int& count)
{
    if (kind < magnitudeData || kind > coherenceData)
    {
        count = 0;
        return nullptr;
    }
    return CTraceResponse::getArray (kind, count);
}

bool CTraceLiveAvgResponse::hasData (int)
{
    const auto set = getDataSet();
    return set != nullptr && set->getCoherence() != nullptr;
}

double CTraceLiveAvgResponse::getXValue (int, int index)
{
    // All kinds share one frequency axis, so the magnitude's serves for any of them.
    return CTraceResponse::getXValue (magnitudeData, index);
}

int CTraceLiveAvgResponse::getBitDepth()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? average->getBitDepth() : 0;
}

float CTraceLiveAvgResponse::getSampleRate()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? (float) average->getSampleRate() : 0.0f;
}

juce::String CTraceLiveAvgResponse::getFFTLabel()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? average->getFFTLabel() : juce::String();
}

int CTraceLiveAvgResponse::getFFTSize()
{
    const juce::ScopedLock sl (lock);
    return average != nullptr ? average->getFFTSize() : 0;
}

CTraceResponse::BinValidity CTraceLiveAvgResponse::binValidity (int kind, bool raw)
{
    BinValidity validity;
    // For a kind not handled here, or with no set held, this false is the answer that goes back.
    validity.withoutSet = false;
    const auto set = getDataSet();
    if (set == nullptr || (kind != magnitudeData && kind != phaseData && kind != coherenceData))
        return validity;
    // The trace holds the set while its lock is held.
    validity.set = set.get();
    validity.outsideAsUnmasked = false;
    // raw picks the mask of the instantaneous buffer, matching the arrays that getPlotData returns
    // for it.
    validity.averagedMask = ! raw;
    validity.coherence = set->getCoherence();
    validity.threshold = getCoherenceBlanking();
    // A threshold of 0 turns blanking off. The coherence curve is exempt, so it stays visible
    // below the threshold that hides magnitude and phase.
    validity.byCoherence = kind != coherenceData && validity.coherence != nullptr && validity.threshold > 0.0f;
    return validity;
}

void CTraceLiveAvgResponse::assignFrom (CTraceLiveAvgResponse& other)
{
    // Without this return, a self-assignment would drop the average below before it could be
    // cloned.
    if (&other == this)
        return;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock otherLock (other.lock);
    CTraceResponse::assignFrom (other);
    // Set after the base assignment, so the trace ends up with this kind whatever the base class
    // copied.
    setKind (liveAvgResponseKind);
    // The copy's own average: the combined arrays as they stand, never recombined.
    average.reset();
    if (other.average != nullptr)
        if (auto copy = other.average->clone())
            average.reset (static_cast<CLiveAvgResponse*> (copy.release()));
    // Rebuilds the set from the copied average, so it must follow the replacement above; if no
    // clone was made the trace shows nothing.
    takeAverageResult();
    // The source's time is kept because the copied result is just as old.
    dataTime = other.dataTime;
}

std::unique_ptr<ITrace> CTraceLiveAvgResponse::clone()
{
    auto copy = std::make_unique<CTraceLiveAvgResponse>();
    copy->assignFrom (*this);
    copy->setId (getId());
    return copy;
}

std::shared_ptr<CLiveAvgResponse> CTraceLiveAvgResponse::getLiveAverage()
{
    const juce::ScopedLock sl (lock);
    // The caller shares ownership, so the average stays alive even if the trace is deleted
    // meanwhile.
    return average;
}
