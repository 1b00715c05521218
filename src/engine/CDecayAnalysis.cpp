/*
 * Turns the impulse held in a data set into a decay curve in dB, markers on that curve and the
 * reverberation figures read from them, all written back into the same set. Order matters: the
 * curve length shapes the curve, the curve places the markers, and the figures then take markers,
 * levels and length from the set. Moving a marker therefore reruns just the steps that depend on
 * it. The object itself holds a sample rate and a window length; results live in the sets. A
 * search that finds no drop reports index 0, which the later steps treat as missing.
 */
#include "engine/CDecayAnalysis.h"

#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{
constexpr float clarityWindows[] = { 10.0f, 35.0f, 50.0f, 80.0f };
// Shared by the curve and the markers of an unusable decay. Equal levels make decayTime refuse, so
// RT60 and EDT come out as 0.
constexpr double fallbackLevel = -12.0;

// Sum of x^2 over [from, to], both inclusive; 0 for an empty range.
double energy (const double* x, int from, int to) noexcept
{
    double sum = 0.0;
    // Only the lower bound is clamped: callers must keep to below the array length.
    for (int i = std::max (0, from); i <= to; ++i)
        sum += x[i] * x[i];
    return sum;
}

// 10 log10 (a / b) with zeros replaced (never infinite, never NaN for finite a and b).
double ratioDecibels (double a, double b) noexcept
{
    return 10.0 * (log10AbsDouble (a) - log10AbsDouble (b));
}

// Sends a single value through the conversion used for whole curves, so both treat zero alike.
double powerDecibels (double power) noexcept
{
    powerToDecibels (&power, 1);
    return power;
}

double amplitudeDecibels (double amplitude) noexcept
{
    amplitudeToDecibels (&amplitude, 1);
    return amplitude;
}

// The index of the peak of the impulse in dB, as amplitudeToDecibels and a plain peak search
// give it: |x|, with a zero reading as the 24-bit floor (so it beats values below that floor).
int decibelPeakIndex (const double* x, int n) noexcept
{
    // The floor is converted back to a linear amplitude once, so the search compares magnitudes
    // without a logarithm per sample.
    static const double zeroAmplitude = std::pow (10.0, amplitudeDecibels (0.0) / 20.0);
    int index = 0;
    double best = -1.0;
    for (int i = 0; i < n; ++i)
    {
        const double magnitude = x[i] == 0.0 ? zeroAmplitude : std::fabs (x[i]);
        // Strictly greater keeps the first of several equal peaks.
        if (magnitude > best)
        {
            best = magnitude;
            index = i;
        }
    }
    return index;
}
}

CDecayAnalysis::CDecayAnalysis (float rate, int directWindow) : sampleRate (rate), directWindowMs (directWindow)
{
}

//==============================================================================
int CDecayAnalysis::findTruncation (const double* impulse, int n, float rate)
{
    if (impulse == nullptr || n <= 0 || ! (rate > 0.0f))
        return 0;

    // The last tenth serves as the noise sample and its start as the fallback result: n = 48000
    // gives 43200.
    const int noiseStart = (int) (n * 0.9);
    // Kept from call to call: an analysis of every band would otherwise take fresh memory (and
    // its page faults) for each.
    thread_local std::vector<double> forward;
    try
    {
        // The buffer only grows. Values beyond n may be left from a longer impulse, but the loops
        // below write each index before reading it.
        if (forward.size() < (size_t) n)
            forward.resize ((size_t) n);
    }
    catch (const std::bad_alloc&)
    {
        return noiseStart;
    }

    // Weight of a new sample in the smoothing: at 48000 Hz, 47 ms are 2256 samples, so each square
    // counts 1/2256 and the previous value keeps the rest.
    const float a = 1.0f / (rate * 0.047f);
    const double keepA = (double) (1.0f - a);
    forward[0] = impulse[0] * impulse[0];
    for (int i = 1; i < n; ++i)
        forward[(size_t) i] = (double) a * (impulse[i] * impulse[i]) + keepA * forward[(size_t) i - 1];

    const double noiseMean = energy (impulse, noiseStart, n - 1) / (double) std::max (1, n - noiseStart);
    const float b = 1.0f / (rate * 0.47f);
    const double keepB = (double) (1.0f - b);
    double backward = noiseMean;
    for (int i = n - 1; i >= 0; --i)
    {
        if (i < n - 1)
            backward = (double) b * (impulse[i] * impulse[i]) + keepB * backward;
        // Four times the power is about 6 dB. A tail of exact zeros passes at once as 0 >= 0 and
        // gives n - 1. Index 0 would mean an empty curve, so the fallback replaces it.
        if (forward[(size_t) i] >= 4.0 * backward)
            return i > 0 ? i : noiseStart;
    }
    return noiseStart;
}

bool CDecayAnalysis::schroederCurve (double* curve, int m, const double* impulse, int n)
{
    if (curve == nullptr || impulse == nullptr || m < 1 || m > n)
        return false;

    // Summing backwards gives each index the energy from there to m - 1 in one pass, so the curve
    // never rises with time. Samples from m on stay out, which keeps the noise behind the
    // truncation point from being added up.
    double sum = 0.0;
    for (int i = m - 1; i >= 0; --i)
    {
        sum += impulse[i] * impulse[i];
        curve[i] = sum;
    }
    powerToDecibels (curve, m);

    // The peak is sought in all n samples, even those past the curve. If the curve reads 3 dB at a
    // peak of -6 dB, the shift is 9 and that point ends at -6 dB.
    const int peak = std::max (0, findPeakIndex (impulse, n, true));
    const double peakLevel = amplitudeDecibels (impulse[peak]);
    const double curveLevel = peak < m ? curve[peak] : *std::max_element (curve, curve + m);
    // Signed, so that a curve that ends before the peak is lifted up to it rather than pushed
    // further down.
    const double shift = curveLevel - peakLevel;
    if (shift != 0.0)
        for (int i = 0; i < m; ++i)
            curve[i] -= shift;
    return true;
}

// Measures from the curve's own level at from, not from a marker's stored level: at -6 dB, a drop
// of 10 looks for -16 dB or lower. The search starts behind from, so a hit is at least 1 and 0 is
// free to mean none.
int CDecayAnalysis::findDrop (const double* curve, int m, int from, double dB)
{
    if (curve == nullptr || m < 1 || from < 0 || from >= m)
        return 0;
    const double target = curve[from] - dB;
    for (int k = from + 1; k < m; ++k)
        if (curve[k] <= target)
            return k;
    return 0;
}

// Extends the line between two markers to a fall of 60 dB. From -5 dB at sample 4800 to -35 dB at
// 52800, at 48000 Hz, the span is 1 s, the slope -30 dB/s and the time 2 s. The outputs are zeroed
// first, so callers may ignore the returned flag.
bool CDecayAnalysis::decayTime (int i1, int i2, double level1, double level2, double& seconds, double& slope) const
{
    seconds = slope = 0.0;
    // The later marker must come after the earlier one: a marker that is missing (index 0) or
    // placed before gives no result rather than a slope of the wrong span.
    if (i2 <= i1 || ! (sampleRate > 0.0f) || level2 == level1)
        return false;
    const double span = (i2 - i1) / (double) sampleRate;
    const double s = (level2 - level1) / span;
    if (! (s < 0.0) || ! std::isfinite (s))
        return false;
    seconds = std::fabs (60.0 / s);
    slope = s;
    return true;
}

//==============================================================================
bool CDecayAnalysis::hasCurve (const CImpulseAnalysisDataSet& set)
{
    return set.getImpulse() != nullptr && set.getDecayCurve() != nullptr;
}

bool CDecayAnalysis::analyseDecay (CImpulseAnalysisDataSet& set, int curveLength) const
{
    const double* impulse = set.getImpulse();
    const int n = set.getImpulseLength();
    if (impulse == nullptr || n <= 0)
        return false;

    int m = curveLength > 0 ? curveLength : set.getDecayCurveLength();
    if (m <= 0)
        m = findTruncation (impulse, n, sampleRate);
    // A single-sample impulse gets 0 from findTruncation; the limit lifts it to 1.
    m = juce::jlimit (1, n, m);

    double* curve = set.ensureDecayCurve (m);
    if (curve == nullptr || ! schroederCurve (curve, m, impulse, n))
        return false;
    // Has to be stored before the figures are computed, since D/R and clarity take it as their
    // end.
    set.curveLength = m;

    // The flag is not needed here: after a failed search the fallback markers give zero RT60 and
    // EDT, and the analysis still counts as done.
    findDecayMarkers (set, false);
    computeRt60 (set);
    computeEdt (set);
    computeDirectToReverberant (set);
    computeClarity (set);
    return true;
}

bool CDecayAnalysis::findDecayMarkers (CImpulseAnalysisDataSet& set, bool keepStart) const
{
    double* curve = set.getDecayCurve();
    const double* impulse = set.getImpulse();
    const int m = set.getDecayCurveLength(), n = set.getImpulseLength();
    if (curve == nullptr || impulse == nullptr || m < 1)
        return false;

    // A start outside the curve is replaced by the peak even with keepStart. A kept start also
    // keeps its stored level, which EDT uses, while the drops below are measured from the curve.
    if (! (keepStart && set.startIndex >= 0 && set.startIndex < m))
    {
        const int peak = decibelPeakIndex (impulse, n);
        set.startIndex = peak < m ? peak : 0;
        set.startLevel = curve[set.startIndex];
    }
    const int start = set.startIndex;

    set.minus10Index = findDrop (curve, m, start, 10.0);
    set.minus10Level = curve[set.minus10Index];
    set.minus5Index = findDrop (curve, m, start, 5.0);
    set.minus5Level = curve[set.minus5Index];

    bool endFound = false;
    set.endIndex = m - 1;
    for (const double drop : { 30.0, 20.0, 10.0 })
    {
        // The largest drop that stays clear of the curve's end wins. With m = 1000 the limit is
        // 850: a 30 dB drop at 900 is refused, a 20 dB drop at 700 is taken.
        const int end = findDrop (curve, m, set.minus5Index, drop);
        if (end > set.minus5Index && end < 0.85 * m)
        {
            set.endIndex = end;
            endFound = true;
            break;
        }
    }
    set.endLevel = curve[set.endIndex];

    // Averages up to 50 samples on each side of the curve's end; the factor 4 matches the
    // threshold in findTruncation.
    const int low = std::max (0, m - 50), high = std::min (n, m + 50);
    set.noiseLevel = powerDecibels (high > low ? 4.0 * energy (impulse, low, high - 1) / (high - low) : 0.0);

    // A usable decay has a -5 dB point (found after the start) and an end point that one of the
    // drops placed before it ran into the noise.
    if (set.minus5Index > 0 && endFound && set.minus5Index < set.endIndex)
        return true;

    // The real curve is overwritten, so another marker search on this set finds no drop until
    // analyseDecay builds the curve again.
    std::fill (curve, curve + m, fallbackLevel);
    set.startIndex = (int) (0.2 * m);
    set.minus10Index = (int) (0.4 * m);
    set.minus5Index = (int) (0.6 * m);
    set.endIndex = (int) (0.8 * m);
    set.startLevel = set.minus10Level = set.minus5Level = set.endLevel = set.noiseLevel = fallbackLevel;
    return false;
}

void CDecayAnalysis::computeRt60 (CImpulseAnalysisDataSet& set) const
{
    decayTime (set.minus5Index, set.endIndex, set.minus5Level, set.endLevel, set.rt60, set.rt60Slope);
}

void CDecayAnalysis::computeEdt (CImpulseAnalysisDataSet& set) const
{
    double slope;
    decayTime (set.startIndex, set.minus10Index, set.startLevel, set.minus10Level, set.edt, slope);
}

void CDecayAnalysis::computeDirectToReverberant (CImpulseAnalysisDataSet& set) const
{
    set.directToReverberant = 0.0;
    const double* impulse = set.getImpulse();
    // The curve length may equal the impulse length, while energy reads its end inclusively.
    const int last = std::min (set.curveLength, set.getImpulseLength() - 1);
    const int start = set.startIndex, direct = set.minus10Index;
    if (impulse == nullptr || start < 0 || direct <= start || direct > last)
        return;
    // The sample at the -10 dB point counts as direct. With d = 0.9 and total = 1.0, the ratio is
    // 9, or about 9.5 dB.
    const double d = energy (impulse, start, direct);
    const double total = energy (impulse, start, last);
    set.directToReverberant = ratioDecibels (d, total - d);
}

void CDecayAnalysis::computeClarity (CImpulseAnalysisDataSet& set) const
{
    // The entries are rebuilt as invalid first, so an early return below still leaves one per
    // window.
    set.clarity.clear();
    for (const float window : clarityWindows)
        set.clarity.push_back ({ false, window, 0.0 });

    const double* impulse = set.getImpulse();
    const int start = set.startIndex, end = set.curveLength, n = set.getImpulseLength();
    // A short clean decay is truncated at its last sample: the end may be that sample.
    if (impulse == nullptr || ! (start >= 0 && start < end && end < n))
        return;

    const double total = energy (impulse, start, end);
    for (auto& c : set.clarity)
    {
        // At 48000 Hz, 50 ms are 2400 samples, so C50 needs a curve length of at least start +
        // 2400.
        const int span = msToSamples (c.windowMs, sampleRate);
        if (end >= start + span)
        {
            const double early = energy (impulse, start, start + span);
            c.value = ratioDecibels (early, total - early);
            c.valid = true;
        }
    }
}

//==============================================================================
CDecayAnalysis::FollowUp CDecayAnalysis::followUpOf (const CImpulseAnalysisDataSet& set)
{
    return { set.isAlconsBand(), set.isBassRatioBand() };
}

CDecayAnalysis::FollowUp CDecayAnalysis::setStartMarker (double level, int index, CImpulseAnalysisDataSet& set) const
{
    if (! placeMarker (set, set.startIndex, set.startLevel, index, level))
        return {};
    findDecayMarkers (set, true);
    computeEdt (set);
    computeDirectToReverberant (set);
    computeClarity (set);
    computeRt60 (set);
    return followUpOf (set);
}

// The references point at fields of the set, which lets one function serve four markers. The index
// is limited to the impulse, not the curve, and the level is taken as given.
bool CDecayAnalysis::placeMarker (CImpulseAnalysisDataSet& set, int& index, double& level, int newIndex, double newLevel)
{
    if (! hasCurve (set))
        return false;
    index = juce::jlimit (0, set.getImpulseLength() - 1, newIndex);
    level = newLevel;
    return true;
}

// Reports nothing stale, because %ALcons and the bass ratio use neither this marker nor EDT.
CDecayAnalysis::FollowUp CDecayAnalysis::setMinus10Marker (double level, int index, CImpulseAnalysisDataSet& set) const
{
    if (placeMarker (set, set.minus10Index, set.minus10Level, index, level))
    {
        computeEdt (set);
        computeDirectToReverberant (set);
    }
    return {};
}

CDecayAnalysis::FollowUp CDecayAnalysis::setMinus5Marker (double level, int index, CImpulseAnalysisDataSet& set) const
{
    if (! placeMarker (set, set.minus5Index, set.minus5Level, index, level))
        return {};
    computeRt60 (set);
    return followUpOf (set);
}

CDecayAnalysis::FollowUp CDecayAnalysis::setEndMarker (double level, int index, CImpulseAnalysisDataSet& set) const
{
    if (! placeMarker (set, set.endIndex, set.endLevel, index, level))
        return {};
    computeRt60 (set);
    return followUpOf (set);
}

CDecayAnalysis::FollowUp CDecayAnalysis::setCurveLength (double noiseLevel, int length, CImpulseAnalysisDataSet& set) const
{
    if (! hasCurve (set))
        return {};
    // The old decay is cleared before the new analysis. That analysis estimates its own noise
    // level, so the given one must be written afterwards, and only on success.
    set.clearDecay();
    if (analyseDecay (set, juce::jlimit (1, set.getImpulseLength(), length)))
        set.noiseLevel = noiseLevel;
    return followUpOf (set);
}

//==============================================================================
bool CDecayAnalysis::computeAlcons (CImpulseAnalysisDataSet& band, Alcons& result) const
{
    const double* impulse = band.getImpulse();
    if (impulse == nullptr || (band.getDecayCurve() == nullptr && ! analyseDecay (band)))
        return false;

    const double rt = band.rt60;
    if (! (rt > 0.0))
        return false;   // no reverberation time: log10 (RT / 12) has no value

    const double noise = std::pow (10.0, band.noiseLevel / 10.0);
    const int start = band.startIndex;
    const int last = std::min (band.curveLength, band.getImpulseLength() - 1);
    // At 48000 Hz a 10 ms window ends 480 samples after the start. If it reaches last, the
    // reverberant range is empty and r is 0.
    const int directEnd = std::min (last, start + msToSamples ((float) directWindowMs, sampleRate));
    const double d = energy (impulse, start, directEnd);
    const double r = energy (impulse, directEnd + 1, last);
    if (! (d + r > 0.0))
        return false;

    // At the cap of 1, the terms with b and c cancel below and the result is 100 * (0.01 + 0.015)
    // = 2.5.
    const double a = std::min (1.0, -0.32 * std::log10 ((r + noise) / (10.0 * d + r + noise)));
    const double c = noise > 0.0 ? std::min (1.0, -0.32 * std::log10 (noise / (10.0 * r + noise))) : 1.0;
    const double b = -0.5 * std::log10 (rt / 12.0);
    const double alcons = 100.0 * (std::pow (10.0, -2.0 * (a + b * c - a * b * c)) + 0.015);

    // Without reverberant energy the direct term vanishes from the second figure.
    const double q1 = -std::log10 ((r > 0.0 ? 0.9 / std::sqrt (10.0 * d / r + 1.0) : 0.0) + 0.1);
    // With r = 0, q1 is 1 and q2 cancels out of the next line, leaving 100 * 10^-1.7, about 2.
    const double q2 = -std::log10 (0.9 / std::sqrt (50.0 / (rt * rt) + 1.0) + 0.1);
    const double second = 100.0 * std::pow (10.0, -1.7 * (q1 + q2 - q1 * q2));
    if (! std::isfinite (alcons) || ! std::isfinite (second))
        return false;

    // The limit is needed: a = 0 with b = 0 would give 101.5.
    result.alcons = juce::jlimit (0.0, 100.0, alcons);
    result.second = juce::jlimit (0.0, 100.0, second);
    return true;
}

bool CDecayAnalysis::computeBassRatio (double rt125, double rt250, double rt500, double rt1000, BassRatio& result)
{
    // Comparing this way round refuses NaN as well as the 0 of a failed RT60. Times of 1.2, 1.0,
    // 0.9 and 0.7 s give 1.1 / 0.8 = 1.375.
    if (! (rt125 > 0.0 && rt250 > 0.0 && rt500 > 0.0 && rt1000 > 0.0))
        return false;
    result.low = (rt125 + rt250) / 2.0;
    result.mid = (rt500 + rt1000) / 2.0;
    result.ratio = result.low / result.mid;
    return std::isfinite (result.ratio);
}
