/*
 * Lays out base-ten fractional-octave bands and records what share of an FFT bin's power falls
 * into which band. makeBands turns a fraction and a range into an ascending list, taking edges
 * from bandFrequencies and labels from nominalCentre. build makes that list, then walks up and
 * down from a bin's own frequency and adds weighted entries to the bands that findBandIndex
 * locates. The walks rely on the ascending order, on a step no wider than the first and narrowest
 * band, and on a hint carried from one lookup to the next.
 */
#include "dsp/COctaveBands.h"

#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>

const double octaveRatio = std::pow (10.0, 0.3);

namespace
{
double sinc (double x)
{
    if (x == 0.0)
        return 1.0;
    if (x == std::round (x))
        return 0.0;   // exactly, where sin (pi x) would leave rounding dust
    return std::sin (M_PI * x) / (M_PI * x);
}

// The squared magnitude of the Hann window's spectrum at w bins from a bin's centre: how a
// bin's power spreads over frequency. Sampled at o steps per bin out to 20 bins, scaled so the
// two-sided sum is 1, with the centre value halved because both walks of build() credit it.
std::vector<double> makeSpreadingKernel (int stepsPerBin)
{
    std::vector<double> kernel ((size_t) (20 * stepsPerBin + 1));
    for (size_t i = 0; i < kernel.size(); ++i)
    {
        const double w = (double) i / stepsPerBin;
        const double b = 0.5 * sinc (w) + 0.25 * sinc (w - 1.0) + 0.25 * sinc (w + 1.0);
        kernel[i] = b * b;
    }
    double sum = 0.0;
    for (size_t i = 1; i < kernel.size(); ++i)
        sum += kernel[i];
    // With one step per bin the squares are 0.25, 0.0625 and then exact zeros. The scale 1 / 0.375
    // makes them 0.667 and 0.167, and halving the centre leaves 0.333, so the two walks together
    // give 2 * 0.333 + 2 * 0.167 = 1.
    const double scale = 1.0 / (kernel[0] + 2.0 * sum);
    for (auto& k : kernel)
        k *= scale;
    kernel[0] *= 0.5;
    return kernel;
}

// Both edges count as inside, so a frequency on a shared edge fits two bands and the search order
// decides between them.
bool holds (const CBandOctave& band, double frequency)
{
    return frequency >= band.lower && frequency <= band.upper;
}
}

void bandFrequencies (int b, int i, double& lower, double& centre, double& upper)
{
    if (b <= 0)
    {
        lower = centre = upper = 0.0;
        return;
    }
    // For odd b a centre falls on 1 Hz, for even b a band edge does. With b = 3, i = 21 gives
    // centre 125.89 and edges 112.20 and 141.25, which the neighbouring bands share.
    centre = (b % 2 != 0) ? std::pow (octaveRatio, (double) i / b) : std::pow (octaveRatio, (2.0 * i + 1.0) / (2.0 * b));
    lower = centre * std::pow (octaveRatio, -1.0 / (2.0 * b));
    upper = centre * std::pow (octaveRatio, 1.0 / (2.0 * b));
}

double nominalCentre (int b, double centre)
{
    if (centre <= 0.0)
        return centre;
    // Brings a centre from 1 Hz upwards into the range 10 to 100, so one rounding rule serves each
    // decade: 125.89 gives k = 1 and c = 12.589, which rounds to 12.5 in half steps and returns as
    // 125.
    const int k = (int) log10AbsDouble (centre) - 1;
    const float s = std::pow (10.0f, (float) k);
    double c = centre / s;
    if (b % 2 != 0)
    {
        c = std::nearbyint (c * 2.0 + (double) 0.1f) / 2.0;
        if (c == 79.5)
            c = 80.0;
    }
    else
    {
        c = c < 50.0 ? std::floor (c * 100.0 + 0.5) / 100.0 : roundToTenth (c);
    }
    return s * c;
}

std::vector<CBandOctave> makeBands (int b, float sampleRate, float lowFrequency, float highFrequency)
{
    std::vector<CBandOctave> bands;
    // Negating the whole condition also rejects NaN, which fails these comparisons.
    if (! (sampleRate > 0.0f && b > 0 && lowFrequency >= 0.0f && lowFrequency < highFrequency))
        return bands;
    for (int i = 0; i < 800; ++i)
    {
        double lower, centre, upper;
        bandFrequencies (b, i, lower, centre, upper);
        // Upper edges rise with i, so the first one past the limit ends the list. With b = 3 and
        // 20 to 20000 Hz, the band at 19.95 is dropped for its lower edge of 17.78, and the last
        // one kept is centred at 15849.
        if (upper > highFrequency)
            break;
        if (lower >= lowFrequency)
            bands.emplace_back (centre, nominalCentre (b, centre), lower, upper);
    }
    return bands;
}

const CBandOctave* COctaveBands::getBand (int index) const
{
    return index >= 0 && index < size() ? &bands[(size_t) index] : nullptr;
}

CBandOctave* COctaveBands::getBand (int index)
{
    return index >= 0 && index < size() ? &bands[(size_t) index] : nullptr;
}

bool COctaveBands::findMaxValue (int& index, double& value) const
{
    index = -1;
    value = 0.0;
    double best = -9999.0;
    // On equal values the later band wins. A set whose values are all below -9999 reports no
    // maximum, just like an empty one.
    for (int i = 0; i < size(); ++i)
        if (bands[(size_t) i].value >= best)
            best = bands[(size_t) (index = i)].value;
    if (index >= 0)
        value = best;
    return index >= 0;
}

bool COctaveBands::findMinValue (int& index, double& value) const
{
    index = -1;
    value = 0.0;
    double best = 9999.0;
    for (int i = 0; i < size(); ++i)
        if (bands[(size_t) i].value <= best)
            best = bands[(size_t) (index = i)].value;
    if (index >= 0)
        value = best;
    return index >= 0;
}

const CBandOctave* COctaveBands::findBand (float frequency, int& hint) const
{
    const int index = findBandIndex (frequency, hint);
    return index >= 0 ? &bands[(size_t) index] : nullptr;
}

// Tries the hinted band, then its neighbour on the side of frequency, then a binary search. A
// valid hint limits that search to bands from the one before it upwards, so hints suit walks that
// move by at most about a band. A miss sets the hint to -1, and the next call then searches from
// band 0.
int COctaveBands::findBandIndex (double frequency, int& hint) const
{
    const int count = size();
    const int given = hint;
    const bool validHint = given >= 0 && given < count;
    if (frequency >= 0.0 && count > 0)
    {
        if (validHint)
        {
            if (holds (bands[(size_t) given], frequency))
                return given;
            const int neighbour = frequency >= bands[(size_t) given].exactCentre ? given + 1 : given - 1;
            hint = neighbour;
            if (neighbour >= 0 && neighbour < count && holds (bands[(size_t) neighbour], frequency))
                return neighbour;
        }
        int lo = validHint ? std::max (given - 1, 0) : 0, hi = count - 1;
        if (frequency >= bands[(size_t) lo].lower && frequency <= bands[(size_t) hi].upper)
        {
            while (lo <= hi)
            {
                const int mid = (lo + hi) / 2;
                if (holds (bands[(size_t) mid], frequency))
                    return hint = mid;
                if (frequency < bands[(size_t) mid].exactCentre)
                    hi = mid - 1;
                else
                    lo = mid + 1;
            }
        }
    }
    hint = -1;
    return -1;
}

void COctaveBands::clearValues()
{
    for (auto& b : bands)
        b.value = 0.0;
}

void COctaveBands::assign (const COctaveBands& other)
{
    bands = other.bands;
    // Taking the parameters along lets a later build with the same five return at once on this set
    // too.
    sampleRate = other.sampleRate;
    lowFrequency = other.lowFrequency;
    highFrequency = other.highFrequency;
    fftSize = other.fftSize;
    fraction = other.fraction;
    clearValues();
}

int COctaveBands::build (float rate, int size, int fractionToUse, float low, float high)
{
    if (! (rate > 0.0f && size > 0 && fractionToUse > 0 && low >= 1.0f && high > low))
        return this->size();
    if (rate == sampleRate && size == fftSize && fractionToUse == fraction && low == lowFrequency && high == highFrequency)
        return this->size();
    sampleRate = rate;
    fftSize = size;
    fraction = fractionToUse;
    lowFrequency = low;
    highFrequency = high;
    bands = makeBands (fraction, sampleRate, lowFrequency, highFrequency);
    if (bands.empty())
        return 0;

    const float binWidth = sampleRate / (float) fftSize;
    // Band widths grow with frequency, so a step that fits the first band cannot jump over a later
    // one. At 48000 Hz, 4096 points, b = 3 and a low limit of 20 Hz, bins are 11.72 Hz apart and
    // the first band is 5.80 Hz wide, giving 3 steps of 3.91 Hz.
    const int stepsPerBin = std::max (1, (int) std::ceil (binWidth / (bands.front().upper - bands.front().lower)));
    const double step = (double) binWidth / stepsPerBin;
    const auto kernel = makeSpreadingKernel (stepsPerBin);
    const int kernelSize = (int) kernel.size();

    // Credits the sub-step at position p, kernel index k, to the band holding p: the share of
    // the step above p that lies below the band's upper edge, and (share) the part of the step
    // below p that lies above its lower edge.
    auto credit = [&] (double p, int k, int& hint, int bin, double fn, bool upward)
    {
        const int index = findBandIndex (p, hint);
        if (index < 0)
            return;
        CBandOctave& band = bands[(size_t) index];
        // A kernel weight covers the step above its position. With a step of 4 Hz and an edge at
        // 100 Hz, position 98 leaves 0.5 of its weight in the lower band, and the upper band picks
        // up the other 0.5 from position 102.
        const double inside = p + step > band.upper ? (band.upper - p) / step : 1.0;
        const double below = band.lower > p - step ? (p - band.lower) / step : 0.0;
        band.addEntry (fn, kernel[(size_t) k] * inside, bin);
        if (upward)
        {
            // The centre weight is stored halved and the downward walk does not credit this
            // stretch above the centre, so k = 1 has to restore the full value.
            if (k > 0 && below > 0.0)
                band.addEntry (fn, (k == 1 ? 2.0 * kernel[0] : kernel[(size_t) k - 1]) * below, bin);
        }
        else if (k + 1 < kernelSize)
        {
            band.addEntry (fn, kernel[(size_t) k + 1] * below, bin);
        }
    };

    for (int n = 1;; ++n)
    {
        const float fn = (float) n * binWidth;
        if (! (fn < highFrequency))
            break;
        int hint = 0;
        for (int k = 0; k < kernelSize; ++k)
        {
            const double p = fn + k * step;
            credit (p, k, hint, n, fn, true);
            if (p + step > highFrequency)
                break;
        }
        if (fn > lowFrequency)
        {
            // The upward walk may have left the hint far above fn, where the search would no
            // longer reach down to it.
            hint = 0;
            for (int k = 0; k < kernelSize; ++k)
            {
                const double p = fn - k * step;
                credit (p, k, hint, n, fn, false);
                if (p - step < lowFrequency)
                    break;
            }
        }
    }
    return this->size();
}
