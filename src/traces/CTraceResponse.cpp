/*
 * Serves the curves of a response data set to graphs: magnitude, phase, unwrapped phase, group
 * delay, coherence and impulse. update merely takes over the module's newest set; getPlotData
 * computes a curve when asked and leaves it in a member buffer. A cache key per buffer records the
 * set, its time and the averaging choice behind the contents. Setters drop the keys they affect
 * and renew the plot stamp instead of recomputing. The private helpers that read the data set take
 * no lock and expect their caller to hold it.
 */
#include "traces/CTraceResponse.h"

#include "dsp/NumericHelpers.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceSpectrum.h"
#include "traces/PhaseKernels.h"

CTraceResponse::CTraceResponse (CMathModuleResponse* source, const juce::String& reference, const juce::String& traceId, const juce::String& traceName)
    : ModuleBoundTrace (responseKind, source, reference, traceId, traceName)
{
}

// Without a module, update does nothing, so the trace shows what setDataSet, replaceLiveDataSet or
// assignFrom gives it.
CTraceResponse::CTraceResponse (const juce::String& traceId, const juce::String& traceName)
    : ModuleBoundTrace (responseKind, nullptr, {}, traceId, traceName)
{
}

CTraceResponse::CTraceResponse()
    : ModuleBoundTrace (responseKind, nullptr, {}, {}, {})
{
}

//==============================================================================
void CTraceResponse::update()
{
    const juce::ScopedLock sl (lock);
    if (module == nullptr)
        return;
    // Followed on every update, even when the module still offers the same data set.
    setMagnitudeThreshold (module->getThresholdDb());
    auto newest = module->getDataSet();
    // Compares the objects, not their contents, so the stamp changes only when the module offers
    // another set. The cache keys can stay as they are, because isCached finds that they name the
    // old set.
    if (newest != dataSet)
    {
        dataSet = std::move (newest);
        plotStamp = newPlotStamp();
    }
}

juce::uint64 CTraceResponse::getPlotStamp()
{
    const juce::ScopedLock sl (lock);
    return plotStamp;
}

// Tells the time of the set from which the buffered curve was made, not that of the current set.
// After update has swapped the set, the old time therefore stands until getPlotData is asked for
// that kind again. Group delay has no slot and gives 0.
juce::int64 CTraceResponse::getDataTime (int kind)
{
    const juce::ScopedLock sl (lock);
    switch (kind)
    {
        case magnitudeData:              return caches[magnitudeCache].time;
        case phaseData:                  return caches[phaseCache].time;
        case unwrappedPhaseData:         return caches[unwrappedCache].time;
        case coherenceData:              return caches[coherenceCache].time;
        case windowedMagnitudeData:      return caches[windowedMagnitudeCache].time;
        case windowedPhaseData:          return caches[windowedPhaseCache].time;
        case windowedUnwrappedPhaseData: return caches[windowedUnwrappedCache].time;
        case liveImpulseData:            return caches[liveImpulseCache].time;
        case impulseAuxData:             return caches[impulseAuxCache].time;
        default:                         return 0;
    }
}

int CTraceResponse::getNumBins()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->getBinCount() : 0;
}

//==============================================================================
bool CTraceResponse::hasAveragedMagnitude (bool windowed) const
{
    // Where this is false, the callers fall back to the instantaneous values even if raw was not
    // asked for.
    return dataSet != nullptr && dataSet->getMagnitude (true, windowed) != nullptr;
}

bool CTraceResponse::hasAveragedParts (bool windowed) const
{
    // Both parts are required, since a phase angle cannot be formed from one of them alone.
    return dataSet != nullptr && dataSet->getPart (true, windowed, false) != nullptr
        && dataSet->getPart (true, windowed, true) != nullptr;
}

bool CTraceResponse::isCached (CacheSlot slot, bool averaged) const
{
    const auto& key = caches[slot];
    // The address alone would not do: a later set may be allocated where a freed one lay, and a
    // differing time tells the two apart.
    return key.set == dataSet.get() && key.set != nullptr && key.averaged == averaged && key.time == dataSet->time;
}

void CTraceResponse::remember (CacheSlot slot, bool averaged)
{
    // To be called only with a data set present and after the buffer has been filled, because the
    // key vouches for the buffer's contents.
    caches[slot] = { dataSet.get(), averaged, dataSet->time };
}

void CTraceResponse::prepareSettings()
{
    const auto* f = dataSet->getFrequencies();
    const int n = dataSet->getBinCount();
    if (f == nullptr || n < 1)
        return;
    if (magnitudeSmoothing != nullptr && ! magnitudeSmoothingPrepared)
    {
        magnitudeSmoothing->prepareForFrequencies (f, n);
        magnitudeSmoothingPrepared = true;
    }
    if (phaseSmoothing != nullptr && ! phaseSmoothingPrepared)
    {
        phaseSmoothing->prepareForFrequencies (f, n);
        phaseSmoothingPrepared = true;
    }
    // A weighting depends on absolute frequencies, which move with the sample rate even if the bin
    // count stays. On the axis of a 1000-point FFT, bin 100 lies at 4800 Hz for a rate of 48000
    // and at 4410 Hz for 44100.
    if (weighting != nullptr && dataSet->sampleRate != weightingRate)
        weightingPrepared = false;
    if (weighting != nullptr && ! weightingPrepared)
    {
        weighting->prepareForFrequencies (f, n);
        weightingPrepared = true;
        weightingRate = dataSet->sampleRate;
    }
}

// Sizes all per-bin buffers together. While the bin count stays the same nothing is reallocated,
// so pointers handed out earlier keep their place; a new count may move every buffer.
bool CTraceResponse::ensureBinBuffers (int n)
{
    if (n < 1)
        return false;
    if (n != bins)
    {
        // The smoothings and the weighting were laid onto the old axis.
        magnitudeSmoothingPrepared = phaseSmoothingPrepared = weightingPrepared = false;
        // The bin buffers are about to be zeroed, and a key left standing would pass those zeros
        // off as a finished curve.
        for (auto& key : caches)
            key = {};
        for (auto* buffer : { &magnitude, &coherence, &phase, &unwrappedPhase, &windowedMagnitude,
                              &windowedPhase, &windowedUnwrappedPhase, &groupDelay })
            buffer->assign ((size_t) n, 0.0);
        frequencies.assign ((size_t) n, 0.0f);
        bins = n;
    }
    return true;
}

// The impulse length is tracked apart from the bin count, so a change of one leaves the other's
// buffers alone. Only the two impulse keys are dropped here.
bool CTraceResponse::ensureImpulseBuffers (int m)
{
    if (m < 1)
        return false;
    if (m != impulseLength)
    {
        forget (liveImpulseCache);
        forget (impulseAuxCache);
        impulse.assign ((size_t) m, 0.0);
        impulseAux.assign ((size_t) m, 0.0);
        impulseTimes.assign ((size_t) m, 0.0f);
        impulseLength = m;
    }
    return true;
}

// Fills out with the wrapped phase and then puts the marker back into bins without a value. That
// step comes after the smoothing, so it overwrites whatever the smoothing produced there. If the
// set has no matching magnitude, the phase is left unmarked.
bool CTraceResponse::copyPhase (double* out, bool averaged, bool windowed, ISmoothing* smoothing)
{
    const int n = dataSet->getBinCount();
    // Any count other than n is treated as failure; the caller then must not remember the buffer.
    if (dataSet->copyPhase (out, n, averaged, windowed, smoothing) != n)
        return false;
    // A bin without a value holds the marker in both parts, whose angle would read 45 degrees.
    if (const auto* level = dataSet->getMagnitude (averaged, windowed))
        for (int i = 0; i < n; ++i)
            if (level[i] == noValueMarker)
                out[i] = noValueMarker;
    return true;
}

// Computes anew on every call; the key it remembers serves getDataTime. The wrapped phase buffer
// is used as workspace, so a pointer to the phase curve of the same windowing shows other values
// afterwards.
const double* CTraceResponse::unwrapped (bool windowed, bool raw, bool withDelay, int& count)
{
    const int n = dataSet->getBinCount();
    const bool averaged = ! raw && hasAveragedParts (windowed);
    auto& wrapped = windowed ? windowedPhase : phase;
    auto& out = windowed ? windowedUnwrappedPhase : unwrappedPhase;
    // The wrapped buffer now holds the unsmoothed phase: its cached smoothed result is gone.
    forget (windowed ? windowedPhaseCache : phaseCache);
    if (! copyPhase (wrapped.data(), averaged, windowed, nullptr))
        return nullptr;
    // Smoothing has to follow the unwrapping. Neighbouring bins at 179 and -179 degrees would
    // average to 0, the opposite direction, whereas unwrapped to 179 and 181 they average to 180.
    unwrapPhase (wrapped.data(), out.data(), n);
    if (phaseSmoothing != nullptr)
        phaseSmoothing->smooth (out.data(), n);
    remember (windowed ? windowedUnwrappedCache : unwrappedCache, averaged);
    count = n;
    if (! withDelay)
        return out.data();
    // The delay is the slope of the unwrapped phase over frequency, so phase smoothing steadies it
    // too. By the usual definition, a fall of 36 degrees over 100 Hz is 36 / 360 / 100 s, or 1 ms.
    groupDelayMs (out.data(), dataSet->getFrequencies(), groupDelay.data(), n);
    return groupDelay.data();
}

// Returns a pointer into a member buffer, good until a later call refills or resizes that buffer.
// On every failure the result is null and count stays 0, so a loop over count does nothing.
const double* CTraceResponse::getPlotData (int kind, int& count, bool raw)
{
    const juce::ScopedLock sl (lock);
    count = 0;
    if (dataSet == nullptr)
        return nullptr;
    prepareSettings();
    const int n = dataSet->getBinCount();

    // The test depends on the numeric order of the kinds. A new per-bin kind placed outside this
    // range would reach the switch without its buffers having been sized.
    if (kind >= magnitudeData && kind <= windowedUnwrappedPhaseData && ! ensureBinBuffers (n))
        return nullptr;

    switch (kind)
    {
        case magnitudeData:
        case windowedMagnitudeData:
        {
            const bool windowed = kind == windowedMagnitudeData;
            // The averaged and the instantaneous curve share one buffer. The choice is part of the
            // key, so switching raw recomputes the curve, and alternating between the two does so
            // each time.
            const bool averaged = ! raw && hasAveragedMagnitude (windowed);
            const auto slot = windowed ? windowedMagnitudeCache : magnitudeCache;
            auto& out = windowed ? windowedMagnitude : magnitude;
            // Made once per data set (a graph asks every frame); a change of weighting or
            // smoothing forgets it, so the next frame shows the change at once.
            if (! isCached (slot, averaged))
            {
                if (! dataSet->copyMagnitude (out.data(), n, averaged, windowed,
                                              weightingPrepared ? weighting.get() : nullptr, magnitudeSmoothing.get()))
                    return nullptr;
                remember (slot, averaged);
            }
            count = n;
            return out.data();
        }
        case phaseData:
        case windowedPhaseData:
        {
            const bool windowed = kind == windowedPhaseData;
            const bool averaged = ! raw && hasAveragedParts (windowed);
            const auto slot = windowed ? windowedPhaseCache : phaseCache;
            auto& out = windowed ? windowedPhase : phase;
            if (! isCached (slot, averaged))
            {
                if (! copyPhase (out.data(), averaged, windowed, phaseSmoothing.get()))
                    return nullptr;
                remember (slot, averaged);
            }
            count = n;
            return out.data();
        }
        case unwrappedPhaseData:          return unwrapped (false, raw, false, count);
        case windowedUnwrappedPhaseData:  return unwrapped (true, raw, false, count);
        case groupDelayData:              return unwrapped (false, raw, true, count);
        case coherenceData:
        {
            // Coherence has meaning only over several measurements, since a single one yields 1 in
            // every bin. A raw request therefore gets no curve.
            if (raw || ! hasAveragedMagnitude (false))
                return nullptr;
            if (! isCached (coherenceCache, true))
            {
                if (! dataSet->copyCoherence (coherence.data(), n))
                    return nullptr;
                remember (coherenceCache, true);
            }
            count = n;
            return coherence.data();
        }
        case liveImpulseData:
        case impulseAuxData:
        {
            const int m = dataSet->getImpulseLength();
            if (! ensureImpulseBuffers (m))
                return nullptr;
            const bool aux = kind == impulseAuxData;
            const auto slot = aux ? impulseAuxCache : liveImpulseCache;
            auto& out = aux ? impulseAux : impulse;
            // The impulse curves have no averaged variant here, so their keys hold false
            // throughout and raw has no effect.
            if (! isCached (slot, false))
            {
                if (! (aux ? dataSet->copyImpulseAux (out.data(), m) : dataSet->copyImpulse (out.data(), m)))
                    return nullptr;
                remember (slot, false);
            }
            count = m;
            return out.data();
        }
        default:
            return nullptr;
    }
}

const float* CTraceResponse::getArray (int kind, int& count)
{
    const juce::ScopedLock sl (lock);
    count = 0;
    if (dataSet == nullptr)
        return nullptr;
    if (kind >= magnitudeData && kind <= windowedUnwrappedPhaseData)
    {
        const int n = dataSet->getBinCount();
        if (dataSet->getFrequencies() == nullptr || ! ensureBinBuffers (n))
            return nullptr;
        // The axis is copied on each call and needs no cache key. Its count is the bin count that
        // getPlotData reports for the same set, so axis and values pair up index by index.
        std::copy (dataSet->getFrequencies(), dataSet->getFrequencies() + n, frequencies.begin());
        count = n;
        return frequencies.data();
    }
    if (kind == liveImpulseData || kind == impulseAuxData)
    {
        const int m = dataSet->getImpulseLength();
        if (! ensureImpulseBuffers (m) || ! dataSet->copyTimeAxis (impulseTimes.data(), m))
            return nullptr;
        count = m;
        return impulseTimes.data();
    }
    return nullptr;
}

double CTraceResponse::getDelay()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? (double) dataSet->delayMs : 0.0;
}

bool CTraceResponse::hasData (int kind)
{
    const juce::ScopedLock sl (lock);
    switch (kind)
    {
        case magnitudeData:
        case coherenceData:              return hasAveragedMagnitude (false);
        case phaseData:
        case unwrappedPhaseData:         return hasAveragedParts (false);
        case windowedMagnitudeData:      return hasAveragedMagnitude (true);
        case windowedPhaseData:
        case windowedUnwrappedPhaseData: return hasAveragedParts (true);
        default:                         return false;
    }
}

double CTraceResponse::getXValue (int kind, int index)
{
    const juce::ScopedLock sl (lock);
    if (dataSet == nullptr || index < 0)
        return 0.0;
    switch (kind)
    {
        case magnitudeData:
        case phaseData:
        case coherenceData:
        case windowedMagnitudeData:
        case windowedPhaseData:
        {
            const auto* f = dataSet->getFrequencies();
            return f != nullptr && index < dataSet->getBinCount() ? (double) f[index] : 0.0;
        }
        case liveImpulseData:
        {
            const int m = dataSet->getImpulseLength();
            // Written as a negated comparison so that a rate that is not a number is refused along
            // with zero and negative ones.
            if (index >= m || dataSet->getImpulseBuffer (false) == nullptr || ! (dataSet->sampleRate > 0.0f))
                return 0.0;
            // Converts samples to milliseconds: index 480 at 48000 Hz gives 480 * 1000 / 48000 =
            // 10 ms.
            return (double) index * 1000.0 / (double) dataSet->sampleRate;
        }
        default:
            return 0.0;
    }
}

// Goes through the whole curve to read one value. For cached kinds a loop over the bins computes
// the curve once, but for unwrapped phase and group delay each call repeats the full computation.
// The 0.0 for a missing value cannot be told from a real 0.0.
double CTraceResponse::getValue (int kind, int index, bool raw)
{
    // getPlotData takes this lock again, which works because a JUCE critical section may be
    // re-entered by the thread that holds it.
    const juce::ScopedLock sl (lock);
    int count = 0;
    const auto* values = getPlotData (kind, count, raw);
    return values != nullptr && index >= 0 && index < count ? values[index] : 0.0;
}

int CTraceResponse::getBitDepth()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->bitDepth : 0;
}

float CTraceResponse::getSampleRate()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->sampleRate : 0.0f;
}

juce::String CTraceResponse::getFFTLabel()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->fftSizeLabel : juce::String();
}

int CTraceResponse::getFFTSize()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->fftSize : 0;
}

void CTraceResponse::setWeighting (std::unique_ptr<IWeighting> newWeighting)
{
    const juce::ScopedLock sl (lock);
    weighting = std::move (newWeighting);
    weightingPrepared = false;
    // The data set is unchanged, so the new stamp is what tells a graph to redraw. The phase keys
    // stay, because the weighting enters the magnitude curves only.
    plotStamp = newPlotStamp();
    forget (magnitudeCache);
    forget (windowedMagnitudeCache);
}

juce::String CTraceResponse::getWeightingName()
{
    const juce::ScopedLock sl (lock);
    return weightingDisplayName (weighting.get());
}

int CTraceResponse::getAveragingForm()
{
    const juce::ScopedLock sl (lock);
    // A bound trace follows its module's present setting; the stored number counts only once there
    // is no module.
    if (module != nullptr)
        return module->isDbMagnitudeAveraging() ? 1 : 0;
    return averagingForm;
}

//==============================================================================
void CTraceResponse::getBlankingMask (juce::BigInteger& bits, int kind, bool raw)
{
    const juce::ScopedLock sl (lock);
    bits.clear();
    const int n = dataSet != nullptr ? dataSet->getBinCount() : 0;
    juce::ignoreUnused (kind);   // the mask always follows the magnitude's averaging choice
    const auto validity = binValidity (magnitudeData, raw);
    for (int i = 0; i < n; ++i)
        bits.setBit (i, validity.at (i));
}

// Unlike the bit set version, this one follows the kind, so a phase mask depends on whether
// averaged parts exist. Without a data set the vector comes back empty.
void CTraceResponse::getBlankingMask (std::vector<juce::uint8>& valid, int kind, bool raw)
{
    const juce::ScopedLock sl (lock);
    const int n = dataSet != nullptr ? dataSet->getBinCount() : 0;
    valid.resize ((size_t) n);
    const auto validity = binValidity (kind, raw);
    for (int i = 0; i < n; ++i)
        valid[(size_t) i] = validity.at (i) ? 1 : 0;
}

bool CTraceResponse::isBinValid (int kind, int index, bool raw)
{
    const juce::ScopedLock sl (lock);
    return binValidity (kind, raw).at (index);
}

bool CTraceResponse::BinValidity::at (int index) const noexcept
{
    if (set == nullptr)
        return withoutSet;
    // An index outside the bins is refused unless outsideAsUnmasked is set; the set's own mask
    // then decides, and the coherence is taken as 1.
    const bool inside = index >= 0 && index < set->getBinCount();
    if (! inside && ! outsideAsUnmasked)
        return false;
    if (! set->getBinMask (index, averagedMask))
        return false;
    if (! byCoherence)
        return true;
    // The comparison is strict: with a threshold of 0.5, a bin at exactly 0.5 is blanked and one
    // at 0.51 is kept. At a threshold of 1 even full coherence does not pass.
    return (coherence != nullptr && inside ? coherence[index] : 1.0) > (double) threshold;
}

// Settles once what is the same for all bins, so that loops calling at do only the work per bin.
// The result borrows plain pointers from the data set and must be used up while the lock is held.
CTraceResponse::BinValidity CTraceResponse::binValidity (int kind, bool raw)
{
    BinValidity validity;
    if (dataSet == nullptr)
        return validity;

    bool averaged = false;
    switch (kind)
    {
        case magnitudeData:
        case coherenceData:          averaged = ! raw && hasAveragedMagnitude (false); break;
        case phaseData:              averaged = ! raw && hasAveragedParts (false); break;
        case windowedMagnitudeData:  averaged = ! raw && hasAveragedMagnitude (true); break;
        case windowedPhaseData:      averaged = ! raw && hasAveragedParts (true); break;
        // Kinds without a mask of their own, such as unwrapped phase and the impulses, leave the
        // set null, so at gives its fixed withoutSet answer for every index.
        default:                     return validity;
    }
    validity.set = dataSet.get();
    validity.averagedMask = averaged;
    // Coherence blanks averaged curves only, and a threshold of 0 switches this off. The coherence
    // curve is exempt, as it would otherwise lose its own low stretches.
    validity.byCoherence = averaged && kind != coherenceData && coherenceBlanking > 0.0f;
    validity.coherence = dataSet->getCoherence();
    validity.threshold = coherenceBlanking;
    return validity;
}

juce::String CTraceResponse::getSmoothingName (bool forMagnitude)
{
    const juce::ScopedLock sl (lock);
    const auto& smoothing = forMagnitude ? magnitudeSmoothing : phaseSmoothing;
    return smoothing != nullptr ? smoothing->getName() : juce::String();
}

void CTraceResponse::setMagnitudeSmoothing (std::unique_ptr<ISmoothing> smoothing)
{
    const juce::ScopedLock sl (lock);
    magnitudeSmoothing = std::move (smoothing);
    magnitudeSmoothingPrepared = false;
    plotStamp = newPlotStamp();
    // Coherence is copied without smoothing, so its key can stay.
    forget (magnitudeCache);
    forget (windowedMagnitudeCache);
}

void CTraceResponse::setPhaseSmoothing (std::unique_ptr<ISmoothing> smoothing)
{
    const juce::ScopedLock sl (lock);
    phaseSmoothing = std::move (smoothing);
    phaseSmoothingPrepared = false;
    plotStamp = newPlotStamp();
    // The unwrapped curves are smoothed as well, so their keys go too. Group delay needs no entry,
    // being derived afresh on each request.
    for (auto slot : { phaseCache, unwrappedCache, windowedPhaseCache, windowedUnwrappedCache })
        forget (slot);
}

const float* CTraceResponse::getFrequencies()
{
    const auto set = dataSet;
    // Hands out the data set's own axis, not the copy that getArray makes, so the pointer lasts
    // only as long as that set.
    return set != nullptr ? set->getFrequencies() : nullptr;
}

// Common frame of the three plain getters below: it runs the copier under the lock and sets count
// only on success. Their buffers are separate from the plot buffers, so reading plain values never
// disturbs a cached curve.
template <typename Copier>
const double* CTraceResponse::plainCopy (std::vector<double>& buffer, int& count, Copier&& copier)
{
    const juce::ScopedLock sl (lock);
    count = 0;
    if (dataSet == nullptr)
        return nullptr;
    const int n = dataSet->getBinCount();
    // A negative count is raised to 0 before the cast, which would otherwise turn it into an
    // enormous size.
    buffer.assign ((size_t) juce::jmax (0, n), 0.0);
    if (! copier (buffer.data(), n))
        return nullptr;
    count = n;
    return buffer.data();
}

const double* CTraceResponse::getMagnitude (int& count, bool raw)
{
    return plainCopy (plainMagnitude, count, [this, raw] (double* out, int n)
    {
        // The two null arguments leave out weighting and smoothing, so these values do not change
        // with the display settings.
        return dataSet->copyMagnitude (out, n, ! raw && hasAveragedMagnitude (false), false, nullptr, nullptr);
    });
}

const double* CTraceResponse::getRealPart (int& count, bool raw)
{
    return plainCopy (plainReal, count, [this, raw] (double* out, int n)
    {
        // The test asks for both parts, as it does for the imaginary part. For the same data set
        // and raw choice, the two getters thus never pair an averaged part with an instantaneous
        // one.
        return dataSet->copyRealPart (out, n, ! raw && hasAveragedParts (false));
    });
}

const double* CTraceResponse::getImagPart (int& count, bool raw)
{
    return plainCopy (plainImag, count, [this, raw] (double* out, int n)
    {
        return dataSet->copyImagPart (out, n, ! raw && hasAveragedParts (false));
    });
}

void CTraceResponse::setCoherenceBlanking (float threshold)
{
    const juce::ScopedLock sl (lock);
    coherenceBlanking = juce::jlimit (0.0f, 1.0f, threshold);
    // No cache key is dropped: the threshold acts through the blanking masks and leaves the curve
    // values as they are.
    plotStamp = newPlotStamp();
}

float CTraceResponse::getCoherenceBlanking()
{
    const juce::ScopedLock sl (lock);
    return coherenceBlanking;
}

int CTraceResponse::getSmoothingValue (bool forMagnitude)
{
    const juce::ScopedLock sl (lock);
    const auto& smoothing = forMagnitude ? magnitudeSmoothing : phaseSmoothing;
    return smoothing != nullptr ? smoothing->getFraction() : 0;
}

//==============================================================================
void CTraceResponse::resetDerived()
{
    magnitudeSmoothingPrepared = phaseSmoothingPrepared = weightingPrepared = false;
    weightingRate = 0.0f;
    // A count of 0 matches no real size, so the next request sizes and clears the buffers again
    // even if the new set is as long as the old one.
    bins = impulseLength = 0;
    for (auto& key : caches)
        key = {};
    plotStamp = newPlotStamp();
}

void CTraceResponse::assignFrom (CTraceResponse& other)
{
    // Without this test, a trace assigned to itself would be unbound from its module before that
    // module is asked for its data.
    if (&other == this)
        return;
    const juce::ScopedLock sl (lock);
    copyCommonFrom (other);
    unbind();

    const juce::ScopedLock otherLock (other.lock);
    std::shared_ptr<CDataSetResponse> newest;
    if (other.module != nullptr)
        newest = other.module->getDataSet();
    // The other trace may lag behind its module, so the module's newest set is preferred and the
    // held one is the fallback. The set is shared, not duplicated; a later update of the other
    // trace swaps its pointer and leaves this trace's alone.
    dataSet = newest != nullptr ? newest : other.dataSet;
    magnitudeSmoothing = other.magnitudeSmoothing != nullptr ? other.magnitudeSmoothing->clone() : nullptr;
    phaseSmoothing = other.phaseSmoothing != nullptr ? other.phaseSmoothing->clone() : nullptr;
    weighting = other.weighting != nullptr ? other.weighting->clone() : nullptr;
    // The cloned settings have to be laid onto the axis again for this trace, and any curve still
    // in the buffers belongs to the former set.
    resetDerived();
    coherenceBlanking = other.coherenceBlanking;
    setKind (responseKind);
    // For a bound trace this asks the module, so the form in force now is kept as a number; this
    // trace has no module to ask later.
    setAveragingForm (other.getAveragingForm());
    setOrigin (copied);
}

std::shared_ptr<CDataSetResponse> CTraceResponse::getDataSet()
{
    const juce::ScopedLock sl (lock);
    return dataSet;
}

// Keeps the buffer sizes and the prepared smoothings and weighting, which setDataSet discards, and
// drops only the computed curves.
void CTraceResponse::replaceLiveDataSet (std::shared_ptr<CDataSetResponse> set)
{
    const juce::ScopedLock sl (lock);
    dataSet = std::move (set);
    for (auto& key : caches)
        key = {};
    plotStamp = newPlotStamp();
}

void CTraceResponse::setDataSet (std::shared_ptr<CDataSetResponse> set)
{
    const juce::ScopedLock sl (lock);
    dataSet = std::move (set);
    resetDerived();
}

bool CTraceResponse::saveToFile (const juce::String& path)
{
    // A juce::File has to be built from an absolute path, so a relative one is refused beforehand.
    if (! juce::File::isAbsolutePath (path))
        return false;
    // Held during the whole write, so the file records one state of the trace; an update from
    // another thread waits meanwhile.
    const juce::ScopedLock sl (lock);
    return CTraceFile::writeTraceFile (*this, juce::File (path));
}

std::unique_ptr<ITrace> CTraceResponse::clone()
{
    auto copy = std::make_unique<CTraceResponse>();
    copy->assignFrom (*this);
    copy->setId (getId());
    return copy;
}

bool CTraceResponse::getCurvePoints (std::vector<float>& frequencies, std::vector<double>& valuesDb)
{
    // Held across both getters, so that values and axis come from the same data set. The outputs
    // are cleared at once and stay empty on failure. The frequencies parameter hides the member of
    // that name.
    const juce::ScopedLock sl (lock);
    frequencies.clear();
    valuesDb.clear();
    int count = 0;
    const auto* values = getMagnitude (count, false);
    const auto* axis = getFrequencies();
    if (values == nullptr || axis == nullptr || count <= 0)
        return false;
    frequencies.assign (axis, axis + count);
    valuesDb.assign (values, values + count);
    return true;
}
