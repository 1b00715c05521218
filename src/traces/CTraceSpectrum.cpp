/*
 * Turns the power spectrum in a held data set into what a graph reads: decibels per bin, or powers
 * per fractional-octave band. A bound trace fetches the module's newest set in update and moves a
 * plot stamp; getPlotData and getArray convert again only when that stamp differs from the one
 * their buffers were made from. Band requests go through computeBands, which configures the two
 * bandings, applies one and weights its list in place. Returned pointers lead into storage owned
 * by the trace, its bandings or the data set, so a later call or a new set can overwrite or
 * release what they point to.
 */
#include "traces/CTraceSpectrum.h"

#include "dsp/COctaveBands.h"
#include "dsp/CWeighting.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceFile.h"

#include <cmath>

namespace
{
constexpr float lowestBandHz = 11.0f;
constexpr float highestBandFraction = 0.5f * 0.94f;   // of the rate
// At a rate of 48000 the limit is 10800 Hz, whose 2nd harmonic of 21600 Hz still lies under the
// band ceiling of 0.47 x 48000 = 22560 Hz.
constexpr float distortionLimitFraction = 0.225f;     // of the rate: the 2nd harmonic stays below the band ceiling
}

int bandsPerOctave (const IBanding* banding)
{
    static constexpr int perOctave[] = { 1, 3, 6, 12, 24, 48 };
    const int id = banding != nullptr ? banding->getMenuId() : 0;
    // Id 6 reads entry 3 and gives 12, the lowest resolution getDistortion accepts. A null banding
    // counts as id 0 and so gives 0.
    return id >= 3 && id <= 8 ? perOctave[id - 3] : 0;
}


//==============================================================================
CTraceSpectrum::CTraceSpectrum (CMathModuleSpectrum* source, const juce::String& reference, const juce::String& traceId, const juce::String& traceName)
    : ModuleBoundTrace (spectrumKind, source, reference, traceId, traceName)
{
}

CTraceSpectrum::CTraceSpectrum (const juce::String& traceId, const juce::String& traceName)
    : ModuleBoundTrace (spectrumKind, nullptr, {}, traceId, traceName)
{
}

CTraceSpectrum::CTraceSpectrum()
    : ModuleBoundTrace (spectrumKind, nullptr, {}, {}, {})
{
}

//==============================================================================
void CTraceSpectrum::update()
{
    const juce::ScopedLock sl (lock);
    if (module == nullptr)
        return;
    auto newest = module->getDataSet();
    // Compared by pointer: the held reference keeps the old set alive, so a new set cannot have
    // its address. The same set polled again leaves the stamp and the converted buffers alone,
    // while a null from the module counts as a change and drops the held set.
    if (newest != dataSet)
    {
        dataSet = std::move (newest);
        dataChanges = newPlotStamp();
    }
}

juce::uint64 CTraceSpectrum::getPlotStamp()
{
    const juce::ScopedLock sl (lock);
    return dataChanges;
}

juce::int64 CTraceSpectrum::getDataTime (int kind)
{
    // This time is noted by getPlotData and computeBands, so after update it still names the
    // earlier set until one of them runs.
    return kind == levelData || kind == peakData ? getPlotDataTime() : 0;
}

int CTraceSpectrum::getNumBins()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->getBinCount() : 0;
}

// Needs the lock and a non-null data set, both left to the caller. The result is null when the set
// has neither array.
const double* CTraceSpectrum::sourcePowers (bool peak, bool raw) const
{
    if (peak)
    {
        const auto* averaged = raw ? nullptr : dataSet->getPeakLevels (true);
        return averaged != nullptr ? averaged : dataSet->getPeakLevels (false);
    }
    const auto* averaged = raw ? nullptr : dataSet->getLevels (true);
    return averaged != nullptr ? averaged : dataSet->getLevels (false);
}

// Prepares the dB curve for the bin axis only when the rate or bin count differs from the last
// preparation, so successive live sets of one format share it. Without frequencies the flag stays
// false, and callers then leave the levels unweighted.
void CTraceSpectrum::prepareBinWeighting()
{
    if (binWeighting == nullptr || dataSet == nullptr)
        return;
    const int n = dataSet->getBinCount();
    if (dataSet->sampleRate != weightingRate || n != weightingBins)
        binWeightingPrepared = false;
    if (! binWeightingPrepared && dataSet->getFrequencies() != nullptr && n > 0)
    {
        binWeighting->prepareForFrequencies (dataSet->getFrequencies(), n);
        binWeightingPrepared = true;
        weightingRate = dataSet->sampleRate;
        weightingBins = n;
    }
}

bool CTraceSpectrum::ensureBuffers (int n)
{
    // The three buffers are always sized together, so the size of levels speaks for all. Resizing
    // zeroes them; a new data set also brings a new stamp, which makes getPlotData and getArray
    // fill them again.
    if ((int) levels.size() != n)
    {
        levels.assign ((size_t) n, 0.0);
        peaks.assign ((size_t) n, 0.0);
        frequencies.assign ((size_t) n, 0.0f);
    }
    return n > 0;
}

const double* CTraceSpectrum::getPlotData (int kind, int& count, bool raw)
{
    const juce::ScopedLock sl (lock);
    count = 0;
    if (dataSet == nullptr || (kind != levelData && kind != peakData))
        return nullptr;

    const int n = dataSet->getBinCount();
    const bool peak = kind == peakData;
    // The peak hold follows the averaged levels whenever it has them; raw asks only for levels.
    const bool rawSource = peak ? false : raw;
    const auto* powers = sourcePowers (peak, rawSource);
    if (powers == nullptr || ! ensureBuffers (n))
        return nullptr;

    // A graph asks every frame; the data change far less often: converted once per change.
    auto& out = peak ? peaks : levels;
    auto& converted = plotDataMadeFrom[peak ? 1 : 0];
    // Levels and peaks each have one buffer, so asking in turn for raw and averaged levels
    // converts every time. For the peak hold rawSource is always false, and the raw argument never
    // causes a conversion.
    if (converted.changes != dataChanges || converted.raw != rawSource)
    {
        prepareBinWeighting();
        // The conversion works in place, so it runs on a copy: the set's own powers are still
        // needed by the bands and may be shared with other holders of the set.
        std::copy (powers, powers + n, out.begin());
        powerToDecibels (out.data(), n);
        // The curve goes on after the conversion because this weighting object works in decibels;
        // the one for powers is bandWeighting.
        if (binWeighting != nullptr && binWeightingPrepared)
            binWeighting->applyToArray (out.data(), n);
        converted = { dataChanges, rawSource };
    }
    plotDataTime = dataSet->time;
    count = n;
    return out.data();
}

const float* CTraceSpectrum::getArray (int kind, int& count)
{
    const juce::ScopedLock sl (lock);
    count = 0;
    if (dataSet == nullptr || (kind != levelData && kind != peakData) || dataSet->getFrequencies() == nullptr)
        return nullptr;
    const int n = dataSet->getBinCount();
    if (! ensureBuffers (n))
        return nullptr;
    // A new weighting moves the same stamp, so the axis is then copied again with unchanged
    // values.
    if (frequenciesMadeFrom != dataChanges)
    {
        std::copy (dataSet->getFrequencies(), dataSet->getFrequencies() + n, frequencies.begin());
        frequenciesMadeFrom = dataChanges;
    }
    count = n;
    return frequencies.data();
}

bool CTraceSpectrum::hasData (int kind)
{
    const juce::ScopedLock sl (lock);
    return kind == levelData && dataSet != nullptr && dataSet->getLevels (true) != nullptr;
}

double CTraceSpectrum::getXValue (int kind, int index)
{
    const juce::ScopedLock sl (lock);
    if (kind != levelData || dataSet == nullptr || index < 0)
        return 0.0;
    // With a banding the index counts bands, not bins. The list is the one left by the last level
    // band computation, so the answer is 0 until getBands or an unpeaked getValue has run.
    if (banding != nullptr)
    {
        const auto* band = bands != nullptr ? bands->getBand (index) : nullptr;
        return band != nullptr ? band->exactCentre : 0.0;
    }
    const auto* f = dataSet->getFrequencies();
    return f != nullptr && index < dataSet->getBinCount() ? (double) f[index] : 0.0;
}

double CTraceSpectrum::getValue (int kind, int index, bool raw)
{
    const juce::ScopedLock sl (lock);
    if (dataSet == nullptr || (kind != levelData && kind != peakData) || index < 0)
        return 0.0;
    const bool peak = kind == peakData;

    if (banding != nullptr)
    {
        // Computes the whole band list for a single value; for a pass over all bands, getBands
        // does that work once.
        const auto* list = computeBands (peak, raw);
        const auto* band = list != nullptr ? list->getBand (index) : nullptr;
        if (band == nullptr)
            return 0.0;
        // Converted in a local copy, since the list must keep powers. The weighting is already in
        // the value.
        double level = band->value;
        powerToDecibels (&level, 1);
        return level;
    }

    const auto* powers = sourcePowers (peak, peak ? false : raw);
    if (powers == nullptr || index >= dataSet->getBinCount())
        return 0.0;
    double level = powers[index];
    powerToDecibels (&level, 1);
    // Repeats the steps of getPlotData for one bin, including the preparation, because the cursor
    // may ask before any plot data were made.
    prepareBinWeighting();
    if (binWeighting != nullptr && binWeightingPrepared)
        binWeighting->applyAtBin (level, index);
    return level;
}

int CTraceSpectrum::getBitDepth()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->bitDepth : 0;
}

float CTraceSpectrum::getSampleRate()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->sampleRate : 0.0f;
}

juce::String CTraceSpectrum::getFFTLabel()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->fftSizeLabel : juce::String();
}

int CTraceSpectrum::getFFTSize()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr ? dataSet->fftSize : 0;
}

void CTraceSpectrum::setWeighting (std::unique_ptr<IWeighting> weighting)
{
    const juce::ScopedLock sl (lock);
    binWeighting = std::move (weighting);
    // Two objects are needed: one is prepared for the bin axis in decibels, the other for the band
    // centres in linear mode.
    bandWeighting = binWeighting != nullptr ? binWeighting->clone() : nullptr;
    if (bandWeighting != nullptr)
        bandWeighting->setLinear (true);   // band levels are powers
    binWeightingPrepared = bandWeightingPrepared = false;
    // The buffers hold weighted decibels, so without a new stamp getPlotData would go on returning
    // the old curve.
    dataChanges = newPlotStamp();
}

juce::String CTraceSpectrum::getWeightingName()
{
    const juce::ScopedLock sl (lock);
    return weightingDisplayName (binWeighting.get());
}

//==============================================================================
juce::int64 CTraceSpectrum::getPlotDataTime()
{
    const juce::ScopedLock sl (lock);
    return plotDataTime;
}

const IBands* CTraceSpectrum::computeBands (bool peak, bool raw)
{
    // setBanding and assignFrom set both bandings together, so a check of the chosen one also
    // covers the other, which is used below.
    auto& owner = peak ? peakBanding : banding;
    if (dataSet == nullptr || owner == nullptr)
        return nullptr;

    const float rate = dataSet->sampleRate;
    // Both bandings are configured together because one set of band centres and one prepared flag
    // serve the level and the peak list alike. Configuring only one could pair a list with a curve
    // made for other bands.
    if (banding->getFftSize() != dataSet->fftSize || banding->getSampleRate() != rate
        || peakBanding->getFftSize() != dataSet->fftSize || peakBanding->getSampleRate() != rate)
    {
        banding->configure (dataSet->fftSize, rate, lowestBandHz, rate * highestBandFraction);
        peakBanding->configure (dataSet->fftSize, rate, lowestBandHz, rate * highestBandFraction);
        bandWeightingPrepared = false;
    }
    plotDataTime = dataSet->time;

    const auto* powers = sourcePowers (peak, raw);
    // Runs on every call, cached or not, because the weighting below alters the values inside the
    // list. Half the rate is rounded down to whole hertz: 11025 gives 5512.
    const auto* list = owner->apply (dataSet->getFrequencies(), std::floor (rate * 0.5f), powers, dataSet->getBinCount());
    (peak ? peakBands : bands) = list;
    if (list == nullptr || bandWeighting == nullptr)
        return list;

    const int count = list->size();
    // An empty list leaves the flag unset, so the first list with bands still gets its curve.
    if (! bandWeightingPrepared && count > 0)
    {
        // The weighting leaves its first entry alone (it stands for DC on a bin axis), so the
        // band centres start at entry 1.
        bandCentres.assign ((size_t) count + 1, 0.0f);
        for (int i = 0; i < count; ++i)
            bandCentres[(size_t) i + 1] = (float) list->getBand (i)->exactCentre;
        bandWeighting->prepareForFrequencies (bandCentres.data(), count + 1);
        bandWeightingPrepared = true;
    }
    for (int i = 0; i < count; ++i)
    {
        // The band set belongs to this trace's own banding object; only the values change.
        auto* band = const_cast<CBandOctave*> (list->getBand (i));
        // The shift by one matches bandCentres: band 0 takes the weighting of entry 1. A refusal
        // ends the pass, and the remaining bands keep their plain powers.
        if (! bandWeighting->applyAtBin (band->value, i + 1))
            break;
    }
    return list;
}

const IBands* CTraceSpectrum::getBands (bool raw)
{
    const juce::ScopedLock sl (lock);
    return computeBands (false, raw);
}

const IBands* CTraceSpectrum::getPeakBands (bool raw)
{
    const juce::ScopedLock sl (lock);
    return computeBands (true, raw);
}

float CTraceSpectrum::getFrequency (int index)
{
    const auto set = dataSet;
    if (set == nullptr || set->getFrequencies() == nullptr || index < 0 || index >= set->getBinCount())
        return 0.0f;
    return set->getFrequencies()[index];
}

const float* CTraceSpectrum::getFrequencies()
{
    // The local reference ends with the call, so the pointer lives only as long as the trace or
    // another owner holds the set. getCurvePoints calls this with the lock held for that reason.
    const auto set = dataSet;
    return set != nullptr ? set->getFrequencies() : nullptr;
}

const double* CTraceSpectrum::getLevelsDb (int& count, bool raw)
{
    const juce::ScopedLock sl (lock);
    count = 0;
    if (dataSet == nullptr)
        return nullptr;
    // Whether averaged decibels are asked for is decided by the presence of averaged powers, the
    // same test sourcePowers makes.
    const bool averaged = ! raw && dataSet->getLevels (true) != nullptr;
    const auto* db = dataSet->getLevelsDb (averaged);
    if (db != nullptr)
        count = dataSet->getBinCount();
    return db;
}

bool CTraceSpectrum::hasBanding()
{
    const juce::ScopedLock sl (lock);
    return banding != nullptr;
}

void CTraceSpectrum::setBanding (std::unique_ptr<IBanding> newBanding)
{
    const juce::ScopedLock sl (lock);
    banding = std::move (newBanding);
    // A band list lives in its banding, so the peak hold needs its own or computing it would
    // overwrite the level list.
    peakBanding = banding != nullptr ? banding->clone() : nullptr;
    bandingResolution = bandsPerOctave (banding.get());
    // The old lists went with the old bandings, so keeping these pointers would leave getXValue
    // reading freed memory. The plot stamp stays, as the per-bin data do not depend on the
    // banding.
    bands = peakBands = nullptr;
    bandWeightingPrepared = false;
    if (banding != nullptr && dataSet != nullptr)
    {
        const float rate = dataSet->sampleRate;
        banding->configure (dataSet->fftSize, rate, lowestBandHz, rate * highestBandFraction);
        peakBanding->configure (dataSet->fftSize, rate, lowestBandHz, rate * highestBandFraction);
    }
}

int CTraceSpectrum::getBandingResolution()
{
    const juce::ScopedLock sl (lock);
    return bandingResolution;
}

//==============================================================================
void CTraceSpectrum::resetDerived()
{
    // The lists are only forgotten here, not freed; they belong to the bandings.
    bands = peakBands = nullptr;
    binWeightingPrepared = bandWeightingPrepared = false;
    weightingRate = 0.0f;
    weightingBins = 0;
    levels.clear();
    peaks.clear();
    frequencies.clear();
    dataChanges = newPlotStamp();
}

void CTraceSpectrum::assignFrom (CTraceSpectrum& other)
{
    // Assigning a trace to itself would unbind it and drop the very data set it is to copy.
    if (&other == this)
        return;
    const juce::ScopedLock sl (lock);
    copyCommonFrom (other);
    unbind();
    dataSet.reset();
    resetDerived();
    setOrigin (copied);

    const juce::ScopedLock otherLock (other.lock);
    std::shared_ptr<CDataSetSpectrum> newest;
    // Asks the module directly, since the other trace may not have been updated since the last set
    // arrived. Its held set serves when the module has none. The set itself is shared, not
    // duplicated.
    if (other.module != nullptr)
        newest = other.module->getDataSet();
    dataSet = newest != nullptr ? newest : other.dataSet;
    // Band lists are not carried over, as they belong to the other trace's bandings; resetDerived
    // left both pointers null, and the first band call fills them. The cloned weightings are
    // likewise prepared afresh.
    banding = other.banding != nullptr ? other.banding->clone() : nullptr;
    peakBanding = other.peakBanding != nullptr ? other.peakBanding->clone() : nullptr;
    bandingResolution = other.bandingResolution;
    binWeighting = other.binWeighting != nullptr ? other.binWeighting->clone() : nullptr;
    bandWeighting = other.bandWeighting != nullptr ? other.bandWeighting->clone() : nullptr;
    plotDataTime = other.plotDataTime;
}

bool CTraceSpectrum::hasPeakData()
{
    const juce::ScopedLock sl (lock);
    return dataSet != nullptr && (dataSet->getPeakLevels (true) != nullptr || dataSet->getPeakLevels (false) != nullptr);
}

bool CTraceSpectrum::getDistortion (float f, float& percent)
{
    const juce::ScopedLock sl (lock);
    // Written as a negated comparison so that a NaN frequency is refused along with zero and
    // negative ones.
    if (banding == nullptr || bandingResolution < 12 || dataSet == nullptr
        || ! (f > 0.0f) || f > dataSet->sampleRate * distortionLimitFraction)
        return false;

    // Uses the averaged levels when there are some, with the band weighting included. A null list
    // and a list of another type both end in false.
    const auto* octaveBands = dynamic_cast<const COctaveBands*> (computeBands (false, false));
    if (octaveBands == nullptr)
        return false;
    int hint = 0;
    const auto* fundamental = octaveBands->findBand (f, hint);
    if (fundamental == nullptr)
        return false;

    // Band values are powers: the ratio of the powers is the square of the amplitude ratio.
    double harmonics = 0.0;
    // At a rate of 48000 and f = 10000, the 2nd harmonic at 20000 Hz counts, but the 3rd at 30000
    // lies above the band ceiling and ends the sum.
    for (int h = 2; h <= 5; ++h)
    {
        const auto* band = octaveBands->findBand (f * (float) h, hint);
        if (band == nullptr)
            break;
        harmonics += band->value;
    }
    // A silent fundamental takes the tiny non-zero floor (its magnitude: the floor is negative).
    const double fundamentalPower = std::fabs (nonZeroDouble (fundamental->value));
    // Harmonic power of 0.0001 against a fundamental of 1 gives a root of 0.01, so 1 percent.
    percent = (float) (100.0 * std::sqrt (harmonics / fundamentalPower));
    return true;
}

std::shared_ptr<CDataSetSpectrum> CTraceSpectrum::getDataSet()
{
    const juce::ScopedLock sl (lock);
    return dataSet;
}

void CTraceSpectrum::replaceLiveDataSet (std::shared_ptr<CDataSetSpectrum> set)
{
    const juce::ScopedLock sl (lock);
    dataSet = std::move (set);
    dataChanges = newPlotStamp();
}

void CTraceSpectrum::setDataSet (std::shared_ptr<CDataSetSpectrum> set)
{
    const juce::ScopedLock sl (lock);
    dataSet = std::move (set);
    // The bandings stay and need no call here: computeBands compares their FFT size and rate with
    // the new set and configures them when they differ.
    resetDerived();
}

bool CTraceSpectrum::saveToFile (const juce::String& path)
{
    // juce::File expects an absolute path, so a relative one is refused before it is built.
    if (! juce::File::isAbsolutePath (path))
        return false;
    // Held through the whole write so that the data set cannot change halfway; other threads wait
    // meanwhile. The lock is re-entrant, so the writer can call this trace's locking getters.
    const juce::ScopedLock sl (lock);
    return CTraceFile::writeTraceFile (*this, juce::File (path));
}

std::unique_ptr<ITrace> CTraceSpectrum::clone()
{
    auto copy = std::make_unique<CTraceSpectrum>();
    // The result is a snapshot even of a live trace: unbound, with the newest set at this moment
    // and the same id.
    copy->assignFrom (*this);
    copy->setId (getId());
    return copy;
}

bool CTraceSpectrum::getCurvePoints (std::vector<float>& frequencies, std::vector<double>& valuesDb)
{
    const juce::ScopedLock sl (lock);
    // These are the caller's vectors; the parameter hides the member of the same name. They are
    // emptied first, so a false return leaves no old points behind.
    frequencies.clear();
    valuesDb.clear();
    int count = 0;
    const auto* values = getLevelsDb (count, false);
    const auto* axis = getFrequencies();
    if (values == nullptr || axis == nullptr || count <= 0)
        return false;
    // Count and axis come from the same set because the lock spans both calls, and copying lets
    // the caller use the points after it is released.
    frequencies.assign (axis, axis + count);
    valuesDb.assign (values, values + count);
    return true;
}
