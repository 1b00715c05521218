/*
 * Mirrors the results of one impulse analysis into arrays of the trace's own and answers the plots
 * from those arrays. update is where the two meet: it compares the analysis's time stamp for each
 * part with the one kept from the last copy and refreshes only the parts that differ. The impulse,
 * response and decay refreshes also take a new plot stamp, while the spectrogram is followed by
 * its own time. Readers take the trace lock for the call alone, so an array pointer they return
 * holds good only until a later update rewrites or resizes that array.
 */
#include "traces/CTraceImpulse.h"

#include "dsp/FftSizeLabels.h"
#include "dsp/IWeighting.h"
#include "dsp/NumericHelpers.h"

// All kept stamps start at 0, so the first update copies each part the analysis has stamped. A
// null source is accepted: update then returns at once and the arrays stay empty.
CTraceImpulse::CTraceImpulse (CImpulseAnalysis* source, const juce::String& traceId, const juce::String& traceName)
    : analysis (source)
{
    setKind (impulseKind);
    setId (traceId);
    setName (traceName);
}

//==============================================================================
void CTraceImpulse::update()
{
    const juce::ScopedLock sl (lock);
    if (analysis == nullptr)
        return;
    using Result = CImpulseAnalysis::Result;
    // Each stamp is read before its data is copied. If the analysis finishes again in between, the
    // copy is newer than the kept stamp and the next update simply copies once more; the other
    // order could miss a result.
    const auto analysed = analysis->getTimeStamp (Result::analysis);
    if (analysed != impulseTime)
        updateImpulse (analysed);
    const auto response = analysis->getTimeStamp (Result::frequencyResponse);
    if (response != responseTime)
        updateFrequencyResponse (response);
    // A decay follows a new analysis and every moved marker; bands come with their own stamp.
    const auto decay = juce::jmax (analysed, analysis->getTimeStamp (Result::bands));
    // With an analysis stamped 1000 and bands stamped 1400 the value is 1400, so the decay is
    // taken again while the impulse, still at 1000, is left alone.
    if (decay != decayTime)
        updateDecay (decay);
    if (analysis->hasResults())
    {
        const auto spectrogramStamp = analysis->getTimeStamp (Result::spectrogram);
        if (spectrogramStamp != spectrogramTime)
            updateSpectrogram (spectrogramStamp);
    }
    else if (spectrogramTime != 0)
    {
        // The analysis has lost its results. Resetting the stamp to 0 makes this run once and lets
        // a later spectrogram count as new.
        spectrogram.clear();
        spectrogramTime = 0;
    }
}

// The stamp is kept even when a copy below fails, so a failed part is not retried until the
// analysis stamps a new result.
void CTraceImpulse::updateImpulse (juce::int64 stamp)
{
    impulseTime = stamp;
    plotStamp = newPlotStamp();
    setOrigin (analysis->getSourceMode() == 2 ? live : loaded);
    bitDepth = analysis->getBitDepth();
    sampleRate = analysis->getSampleRate();
    const int m = analysis->getImpulseLength();
    // Reallocates only on a new length. A length of 0 empties all three arrays here, before the
    // early return.
    if (m != impulseLength)
    {
        impulseLength = m;
        impulse.assign ((size_t) m, 0.0);
        envelope.assign ((size_t) m, 0.0);
        timeAxis.assign ((size_t) m, 0.0f);
    }
    if (m == 0)
        return;
    // A band without data, or an envelope not asked for, leaves zeros.
    if (! analysis->copyDataSetImpulse (impulse.data(), m))
        std::fill (impulse.begin(), impulse.end(), 0.0);
    if (! analysis->copyEnergyTimeCurve (envelope.data(), m))
        std::fill (envelope.begin(), envelope.end(), 0.0);
    // The analysis delivers the times as doubles and the trace keeps floats, hence the temporary.
    // If the copy fails the old axis stays, which is all zeros right after a change of length.
    std::vector<double> times ((size_t) m);
    if (analysis->copyTimeAxis (times.data(), m))
        std::copy (times.begin(), times.end(), timeAxis.begin());
    double peakLevel = 0.0;
    float peakTime = 0.0f;
    if (! analysis->getPeak (peakIndex, peakLevel, peakTime))
        peakIndex = 0;
}

void CTraceImpulse::updateFrequencyResponse (juce::int64 stamp)
{
    responseTime = stamp;
    plotStamp = newPlotStamp();
    const int n = analysis->getFrequencyResponseLength();
    // A different bin count means a different frequency axis, so the smoothing must be prepared
    // again before its next use.
    if (n != (int) responseDb.size())
    {
        responseDb.assign ((size_t) n, 0.0);
        responseFrequencies.assign ((size_t) n, 0.0f);
        smoothingPrepared = false;
    }
    if (n == 0 || ! analysis->copyFrequencyResponse (responseDb.data(), responseFrequencies.data(), n))
    {
        // Emptying both arrays also makes the next response with bins differ in size, which
        // allocates them again and renews the smoothing's preparation.
        responseDb.clear();
        responseFrequencies.clear();
        smoothedTime = 0;
        return;
    }
    // Converted in place ahead of the smoothing, which therefore works on decibel values.
    powerToDecibels (responseDb.data(), n);
    if (smoothing != nullptr)
    {
        if (! smoothingPrepared)
        {
            smoothing->prepareForFrequencies (responseFrequencies.data(), n);
            smoothingPrepared = true;
        }
        smoothing->smooth (responseDb.data(), n);
        // The clock is used instead of the analysis's stamp because a new smoothing can change the
        // curve while the response keeps its stamp.
        smoothedTime = juce::Time::currentTimeMillis();
    }
    else
    {
        smoothedTime = 0;
    }
}

void CTraceImpulse::updateDecay (juce::int64 stamp)
{
    decayTime = stamp;
    plotStamp = newPlotStamp();
    const int length = analysis->getDecayCurveLength();
    // The clamp matters: a negative length cast to size_t would ask for an enormous array.
    decayCurve.resize ((size_t) juce::jmax (0, length));
    if (length <= 0 || ! analysis->copyDecayCurve (decayCurve.data(), length))
        decayCurve.clear();
    if (! analysis->copyCurrentDataSet (currentSet))
        currentSet.reset();

    // Back to index -1 and level -1 first, so markers of an earlier decay do not survive when the
    // new one has no curve or no data set.
    for (auto& point : decayPoints)
        point = {};
    if (currentSet != nullptr && ! decayCurve.empty())
    {
        const auto& s = *currentSet;
        decayPoints[markerLd] = { s.startIndex, s.startLevel };
        decayPoints[markerLn] = { s.curveLength, s.noiseLevel };
        decayPoints[markerLe] = { s.minus10Index, s.minus10Level };
        decayPoints[markerLr1] = { s.minus5Index, s.minus5Level };
        decayPoints[markerLr2] = { s.endIndex, s.endLevel };
    }

    // Fetched into a local list first, so the band lock is not held during the call into the
    // analysis.
    std::vector<CImpulseAnalysisDataSet> copies;
    if (! analysis->copyBandDataSets (copies))
        copies.clear();
    const juce::ScopedLock bl (bandLock);
    bands.clear();
    for (const auto& set : copies)
        bands.emplace_back (set);
}

void CTraceImpulse::updateSpectrogram (juce::int64 stamp)
{
    // Unlike the other parts, a failed copy keeps 0 and not the stamp, so the next update tries
    // again.
    spectrogramTime = analysis->copySpectrogram (spectrogram) ? stamp : 0;
    if (spectrogramTime == 0)
        spectrogram.clear();
}

//==============================================================================
juce::int64 CTraceImpulse::getDataTime (int kind)
{
    const juce::ScopedLock sl (lock);
    if (kind == levelData)
        return smoothing != nullptr ? smoothedTime : responseTime;
    // The decay's time counts too, so a moved marker makes the impulse plots look new although the
    // samples are the same.
    if (kind == impulseData || kind == impulseAuxData)
        return juce::jmax (impulseTime, decayTime);
    return juce::Time::currentTimeMillis();
}

juce::uint64 CTraceImpulse::getPlotStamp()
{
    const juce::ScopedLock sl (lock);
    return plotStamp;
}

int CTraceImpulse::getNumBins()
{
    const juce::ScopedLock sl (lock);
    return impulseLength;
}

const double* CTraceImpulse::getPlotData (int kind, int& count, bool)
{
    const juce::ScopedLock sl (lock);
    const std::vector<double>* data = kind == levelData ? &responseDb
                                    : kind == impulseData ? &impulse
                                    : kind == impulseAuxData ? &envelope : nullptr;
    count = data != nullptr ? (int) data->size() : 0;
    return count > 0 ? data->data() : nullptr;
}

const float* CTraceImpulse::getArray (int kind, int& count)
{
    const juce::ScopedLock sl (lock);
    const std::vector<float>* data = kind == levelData ? &responseFrequencies
                                   : kind == impulseData || kind == impulseAuxData ? &timeAxis : nullptr;
    count = data != nullptr ? (int) data->size() : 0;
    return count > 0 ? data->data() : nullptr;
}

// Tells about averaging, not about filled arrays: a single capture answers false even with an
// impulse to draw.
bool CTraceImpulse::hasData (int)
{
    return analysis != nullptr && analysis->getAverages() > 1;
}

double CTraceImpulse::getXValue (int kind, int index)
{
    int count = 0;
    const float* xs = getArray (kind, count);
    return xs != nullptr && index >= 0 && index < count ? (double) xs[index] : 0.0;
}

double CTraceImpulse::getValue (int kind, int index, bool raw)
{
    int count = 0;
    const double* values = getPlotData (kind, count, raw);
    return values != nullptr && index >= 0 && index < count ? values[index] : 0.0;
}

int CTraceImpulse::getBitDepth()
{
    const juce::ScopedLock sl (lock);
    return bitDepth;
}

float CTraceImpulse::getSampleRate()
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

juce::String CTraceImpulse::getFFTLabel()
{
    const int size = getFFTSize();
    return size > 0 ? fftSizeToString (size) : juce::String();
}

// Asked of the analysis at each call, not copied by update, so it can already differ from the
// arrays held.
int CTraceImpulse::getFFTSize()
{
    return analysis != nullptr ? analysis->getFFTSize() : 0;
}

void CTraceImpulse::setWeighting (std::unique_ptr<IWeighting>) {}

juce::String CTraceImpulse::getWeightingName() { return {}; }

bool CTraceImpulse::saveToFile (const juce::String&) { return false; }

std::unique_ptr<ITrace> CTraceImpulse::clone() { return nullptr; }

//==============================================================================
void CTraceImpulse::setSmoothing (std::unique_ptr<ISmoothing> newSmoothing)
{
    const juce::ScopedLock sl (lock);
    smoothing = std::move (newSmoothing);
    smoothingPrepared = false;
    // The smoothing overwrites responseDb in place, so a new one needs the unsmoothed response
    // from the analysis. With 0 kept here, a response stamped 5000 differs and is fetched by the
    // next update.
    responseTime = smoothedTime = 0;
}

bool CTraceImpulse::hasAnalysis()
{
    const juce::ScopedLock sl (lock);
    return analysis != nullptr && ! decayCurve.empty();
}

double CTraceImpulse::getDirectToReverberant()
{
    const juce::ScopedLock sl (lock);
    // hasAnalysis takes the lock a second time, which works because juce::CriticalSection is
    // re-entrant. The data set is tested separately since the curve can be there without it.
    return hasAnalysis() && currentSet != nullptr && currentSet->hasDecay() ? currentSet->directToReverberant : 0.0;
}

double CTraceImpulse::getEDT()
{
    const juce::ScopedLock sl (lock);
    return hasAnalysis() && currentSet != nullptr && currentSet->hasDecay() ? currentSet->edt : 0.0;
}

double CTraceImpulse::getRT60()
{
    const juce::ScopedLock sl (lock);
    return hasAnalysis() && currentSet != nullptr && currentSet->hasDecay() ? currentSet->rt60 : 0.0;
}

double CTraceImpulse::getDecayRate()
{
    const juce::ScopedLock sl (lock);
    return hasAnalysis() && currentSet != nullptr && currentSet->hasDecay() ? currentSet->rt60Slope : 0.0;
}

float CTraceImpulse::getLengthMs()
{
    const juce::ScopedLock sl (lock);
    // 24000 samples at 48000 Hz give 500 ms. The rate is 0 until the first impulse is taken, hence
    // the test.
    return sampleRate > 0.0f ? (float) impulseLength / sampleRate * 1000.0f : 0.0f;
}

const double* CTraceImpulse::getDecayCurve (int& count)
{
    const juce::ScopedLock sl (lock);
    count = (int) decayCurve.size();
    return count > 0 ? decayCurve.data() : nullptr;
}

CTraceImpulse::DecayPoint CTraceImpulse::getDecayPoint (int marker)
{
    const juce::ScopedLock sl (lock);
    // Valid markers are 0 to 4; a marker of 5 gives the same -1 and -1 as one not computed.
    return marker >= 0 && marker < markerCount ? decayPoints[marker] : DecayPoint();
}

int CTraceImpulse::getPeakIndex()
{
    const juce::ScopedLock sl (lock);
    return peakIndex;
}

juce::int64 CTraceImpulse::getSpectrogramTime()
{
    const juce::ScopedLock sl (lock);
    return spectrogramTime;
}
