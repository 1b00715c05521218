/*
 * Turns a spectrum into fractional-octave band values. The setters and configure store the
 * settings and rebuild the band set at once, which fixes the bins and weights of each band; apply
 * then only sums over those entries. One lock guards settings and bands, so a rebuild cannot run
 * in the middle of an apply.
 */
#include "dsp/CBandingFractionalOctave.h"

namespace
{
struct FractionInfo { int fraction; int menuId; const char* name; };
const FractionInfo fractions[] = { { 1, 3, "Oct" }, { 3, 4, "1/3" }, { 6, 5, "1/6" },
                                   { 12, 6, "1/12" }, { 24, 7, "1/24" }, { 48, 8, "1/48" } };
}

// The type is a menu id, not a fraction: 5 gives 1/6 octave, and an id outside the table gives
// null. FFT size, sample rate and range are still 0 in the new object until configure or the
// setters supply them.
std::unique_ptr<IBanding> createBanding (int type)
{
    for (const auto& f : fractions)
    {
        if (f.menuId == type)
        {
            auto banding = std::make_unique<CBandingFractionalOctave>();
            banding->setFraction (f.fraction);
            return banding;
        }
    }
    return nullptr;
}

// Takes no lock itself; the callers here already hold it.
void CBandingFractionalOctave::rebuild()
{
    bands.build (sampleRate, fftSize, fraction, lowFrequency, highFrequency);
}

bool CBandingFractionalOctave::setFraction (int newFraction)
{
    const juce::ScopedLock sl (lock);
    fraction = newFraction;
    rebuild();
    return true;
}

std::unique_ptr<IBanding> CBandingFractionalOctave::clone() const
{
    const juce::ScopedLock sl (lock);
    auto copy = std::make_unique<CBandingFractionalOctave>();
    copy->fraction = fraction;
    copy->fftSize = fftSize;
    copy->sampleRate = sampleRate;
    copy->lowFrequency = lowFrequency;
    copy->highFrequency = highFrequency;
    // The finished bands are taken over instead of being built again. The copy needs no locking,
    // as no other thread can see it yet.
    copy->bands.assign (bands);
    return copy;
}

int CBandingFractionalOctave::getFftSize() const
{
    const juce::ScopedLock sl (lock);
    return fftSize;
}

bool CBandingFractionalOctave::setFftSize (int n)
{
    if (n <= 0)
        return false;
    const juce::ScopedLock sl (lock);
    fftSize = n;
    rebuild();
    return true;
}

float CBandingFractionalOctave::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

bool CBandingFractionalOctave::setSampleRate (float rate)
{
    // The negated comparison also turns away NaN, which a plain test for rate <= 0 would let
    // through.
    if (! (rate > 0.0f))
        return false;
    const juce::ScopedLock sl (lock);
    sampleRate = rate;
    rebuild();
    return true;
}

bool CBandingFractionalOctave::setFrequencyRange (float low, float high)
{
    if (! (low < high && low >= 1.0f))
        return false;
    const juce::ScopedLock sl (lock);
    lowFrequency = low;
    highFrequency = high;
    rebuild();
    return true;
}

void CBandingFractionalOctave::getFrequencyRange (float& low, float& high) const
{
    const juce::ScopedLock sl (lock);
    low = lowFrequency;
    high = highFrequency;
}

// Changes all four settings under one lock with a single rebuild, where separate setters would
// rebuild each time and pass through mixed settings. A refused call leaves the old settings and
// bands in place.
bool CBandingFractionalOctave::configure (int n, float rate, float low, float high)
{
    if (! (n > 0 && rate > 0.0f && low > 0.0f && low < high))
        return false;
    const juce::ScopedLock sl (lock);
    fftSize = n;
    sampleRate = rate;
    lowFrequency = low;
    highFrequency = high;
    rebuild();
    return true;
}

int CBandingFractionalOctave::getMenuId() const
{
    const juce::ScopedLock sl (lock);
    for (const auto& f : fractions)
        if (f.fraction == fraction)
            return f.menuId;
    // Reached while the fraction is still 0 or is one that the table lacks.
    return 0;
}

juce::String CBandingFractionalOctave::getName() const
{
    const juce::ScopedLock sl (lock);
    for (const auto& f : fractions)
        if (f.fraction == fraction)
            return f.name;
    return {};
}

const IBands* CBandingFractionalOctave::apply (const float* frequencies, float, const double* values, int count)
{
    const juce::ScopedLock sl (lock);
    bands.clearValues();
    if (frequencies == nullptr || values == nullptr || count < 2 || bands.size() == 0)
        return nullptr;
    for (int b = 0; b < bands.size(); ++b)
    {
        CBandOctave& band = *bands.getBand (b);
        double sum = 0.0;
        for (const auto& e : band.getEntries())
            if (e.bin < count)
                sum += values[e.bin] * e.weight;
        band.value = sum;
    }
    // Points at the member set, not a copy: the next apply overwrites these values.
    return &bands;
}
