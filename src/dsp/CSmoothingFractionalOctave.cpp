/*
 * Smooths a spectrum over a constant fraction of an octave by mixing each bin with its already
 * smoothed neighbour, first upwards and then downwards. setFraction and prepareForFrequencies may
 * come in either order: each marks the coefficients dirty, and computeCoefficients does its work
 * once both a fraction and an axis are present. smooth calls it again, so a failed allocation gets
 * another try, and refuses to run while the coefficients are still dirty. The lock guards the
 * fraction, the axis and the coefficients together.
 */
#include "dsp/CSmoothingFractionalOctave.h"

#include "dsp/NumericHelpers.h"

#include <cmath>

namespace
{
struct FractionInfo { int fraction; int menuId; const char* name; };
const FractionInfo fractions[] = { { 1, 2, "Octave" }, { 3, 3, "1/3 Oct" }, { 6, 4, "1/6 Oct" },
                                   { 12, 5, "1/12 Oct" }, { 24, 6, "1/24 Oct" }, { 48, 7, "1/48 Oct" } };

const FractionInfo* infoOf (int fraction)
{
    for (const auto& f : fractions)
        if (f.fraction == fraction)
            return &f;
    return nullptr;
}
}

// Looks the type up as a menu id, not as a fraction: 3 gives 1/3 octave, and an id outside the
// table gives null.
std::unique_ptr<ISmoothing> createSmoothing (int type)
{
    for (const auto& f : fractions)
        if (f.menuId == type)
            return std::make_unique<CSmoothingFractionalOctave> (f.fraction);
    return nullptr;
}

CSmoothingFractionalOctave::CSmoothingFractionalOctave (int fractionToUse)
{
    setFraction (fractionToUse);
}

std::unique_ptr<ISmoothing> CSmoothingFractionalOctave::clone() const
{
    const juce::ScopedLock sl (lock);
    auto copy = std::make_unique<CSmoothingFractionalOctave> (fraction);
    copy->prepareForFrequencies (frequencies.get(), count);
    return copy;
}

int CSmoothingFractionalOctave::getFraction() const
{
    const juce::ScopedLock sl (lock);
    return fraction;
}

void CSmoothingFractionalOctave::setFraction (int newFraction)
{
    if (newFraction <= 0)
        return;
    const juce::ScopedLock sl (lock);
    fraction = newFraction;
    dirty = true;
    computeCoefficients();
}

void CSmoothingFractionalOctave::prepareForFrequencies (const float* axis, int n)
{
    const juce::ScopedLock sl (lock);
    // The old axis goes first, so a null or empty axis leaves the object unprepared and smooth
    // returns false until a usable one arrives.
    coefficients.release();
    frequencies.release();
    count = 0;
    if (axis == nullptr || n <= 0 || ! frequencies.reset (n))
        return;
    vantor::kit::copy (axis, frequencies.get(), n);
    count = n;
    dirty = true;
    computeCoefficients();
}

int CSmoothingFractionalOctave::getMenuId() const
{
    const juce::ScopedLock sl (lock);
    const auto* info = infoOf (fraction);
    return info != nullptr ? info->menuId : 1;
}

juce::String CSmoothingFractionalOctave::getName() const
{
    const juce::ScopedLock sl (lock);
    const auto* info = infoOf (fraction);
    return info != nullptr ? info->name : "None";
}

float CSmoothingFractionalOctave::getCoefficient (int bin) const
{
    const juce::ScopedLock sl (lock);
    return (coefficients && bin >= 0 && bin < count) ? coefficients[bin] : 0.0f;
}

// The caller must hold the lock. dirty is cleared only after the storage is there, so a failure
// here stays visible to smooth.
void CSmoothingFractionalOctave::computeCoefficients()
{
    if (! dirty || frequencies.get() == nullptr || count <= 0 || fraction <= 0)
        return;
    if (coefficients.getSize() != count && ! coefficients.reset (count))
        return;
    const float* f = frequencies.get();
    float* c = coefficients.get();
    c[0] = 0.0f;
    dirty = false;

    // The relative width of a 1/N-octave band, from G = 10^0.3 in single precision.
    const float g = (float) std::pow (10.0, (double) 0.3f);
    const float exponent = 1.0f / (2.0f * (float) fraction);
    // Upper edge minus lower edge for a centre of 1: for fraction 3 this is 1.122 - 0.891 = 0.231,
    // or 231 Hz at 1 kHz.
    bandwidth = (float) std::pow ((double) g, (double) exponent) - (float) std::pow ((double) g, (double) -exponent);

    float firstStep = 0.0f;
    for (int i = 1; i < count; ++i)
    {
        float df = f[i] - f[i - 1];
        // On an uneven axis the spacing is averaged with the step after next; the last three bins
        // use their own step alone.
        const float dn = i < count - 3 ? f[i + 2] - f[i + 1] : df;
        if (dn != df)
            df = (df + dn) * 0.5f;
        if (i == 1)
            firstStep = df;
        // d is the bin spacing in bandwidths. At 1 kHz with 10 Hz spacing and fraction 3, d is
        // 0.043 and c is 0.125; from about d = 0.76 upwards c reaches 1 and the bin keeps its own
        // value.
        const double d = (double) df / ((double) f[i] * bandwidth);
        c[i] = (float) std::min (1.0, 1.25 * d * std::pow (d + (double) 0.144f, -0.5));
    }
    // Bin 1 is mixed with bin 0 (usually DC) only as far as bin 0 lies within its band.
    if (count > 1)
        c[1] = (float) std::min (1.0, (double) firstStep / ((double) f[0] * bandwidth));
}

bool CSmoothingFractionalOctave::smooth (double* values, int n)
{
    const juce::ScopedLock sl (lock);
    computeCoefficients();
    if (values == nullptr || frequencies.get() == nullptr || coefficients.get() == nullptr || n != count || dirty)
        return false;
    const float* f = frequencies.get();
    const float* c = coefficients.get();

    int j = values[0] == noValueMarker ? -1 : 0;   // nearest bin below with a value
    for (int i = 1; i < n; ++i)
    {
        if (values[i] == noValueMarker)
            continue;
        if (j >= 0)
        {
            // Across a gap the prepared coefficient does not apply, so the weight comes from the
            // real distance: 100 Hz at 1 kHz with fraction 3 gives a = 0.433. A gap wider than the
            // band gives 1, and nothing is carried over it.
            const double a = j == i - 1 ? (double) c[i] : std::min (1.0, ((double) f[i] - f[j]) / ((double) bandwidth * f[i]));
            values[i] = (1.0 - a) * values[j] + a * values[i];
        }
        j = i;
    }
    j = values[n - 1] == noValueMarker ? -1 : n - 1;  // nearest bin above with a value
    for (int i = n - 2; i >= 1; --i)
    {
        if (values[i] == noValueMarker)
            continue;
        if (j >= 0)
        {
            const double a = j == i + 1 ? (double) c[i] : std::min (1.0, ((double) f[j] - f[i]) / ((double) bandwidth * f[i]));
            values[i] = (1.0 - a) * values[j] + a * values[i];
        }
        j = i;
    }
    return true;
}
