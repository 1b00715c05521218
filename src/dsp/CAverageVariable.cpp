#include "dsp/CAverageVariable.h"

#include "dsp/AverageLanes.h"
#include "dsp/NumericHelpers.h"
#include "dsp/OptionNames.h"

#include <climits>
#include <cstring>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// The smoothers' weights are scaled by 0.5 for every bin. (A frequency-dependent scale was
// once intended; its formula gives 0.5 at every audible frequency.)
constexpr float weightScale = 0.5f;
}

namespace
{
// The two smoothers four bins at a time; a bin holding the marker keeps its state.
VANTOR_KIT_CLONES
void smoothBins (const double* values, double* middle, double* smoothed, int n, double o, double t) noexcept
{
    int b = 0;
    for (; b + 4 <= n; b += 4)
    {
        vantor::kit::detail::Double4 v;
        std::memcpy (&v, values + b, sizeof (v));
        vantor::averageLanes::smoothTwoStage (v, middle + b, smoothed + b, o, t);
    }
    for (; b < n; ++b)
        vantor::averageLanes::smoothTwoStage (values[b], middle[b], smoothed[b], o, t);
}
}

CAverageVariable::CAverageVariable (int framesToUse)
    : frames (framesToUse),
      half (framesToUse / 2),
      warmUp (juce::jmin (framesToUse, 16)),
      alpha1 (2.0f / (float) half),
      alpha2 (2.0f / (float) framesToUse)
{
}

std::unique_ptr<IAverage> CAverageVariable::clone() const { return std::make_unique<CAverageVariable> (frames); }

juce::String CAverageVariable::getName() const { return juce::String (frames / 24) + OptionNames::secondsSuffix; }

int CAverageVariable::getMenuId() const
{
    return (frames >= 24 && frames <= 240 && frames % 24 == 0) ? 5 + frames / 24 : 0;
}

void CAverageVariable::reset()
{
    const juce::ScopedLock sl (lock);
    IAverage::reset();
    counters.release();
    intermediate.release();
    coldBins.release();
    coldCount = -1;
}

void CAverageVariable::addFrame (const double* values, int n, const float*)
{
    const juce::ScopedLock sl (lock);
    if (values == nullptr || n < 1 || ! ensureResult (n))
        return;
    if (counters.getSize() != n || intermediate.getSize() != n || coldBins.getSize() != n)
    {
        if (! counters.reset (n) || ! intermediate.reset (n) || ! coldBins.reset (n))
        {
            counters.release();
            intermediate.release();
            coldBins.release();
            return;
        }
        for (int b = 0; b < n; ++b)
        {
            counters[b] = 0;
            intermediate[b] = 0.0;
        }
        coldCount = -1;
    }
    const double o = firstWeight();
    const double t = secondWeight();

    if (coldCount >= 0 && ! anyColdBinHasValue (values))
    {
        // Every bin with a value is past its running mean: the two smoothers alone, without
        // branches, so that the loop runs several bins at a time. A bin without a value keeps
        // its state (a bin that never has one stays cold without slowing the others).
        smoothBins (values, intermediate.get(), result.get(), n, o, t);
        return;
    }

    coldCount = 0;
    for (int b = 0; b < n; ++b)
    {
        const double v = values[b];
        if (v != noValueMarker)
        {
            const int c = counters[b] < INT_MAX ? ++counters[b] : counters[b];
            if (c <= warmUp)
            {
                result[b] = c == 1 ? v : ((double) (c - 1) / c) * result[b] + (1.0 / c) * v;
                intermediate[b] = result[b];
            }
            else
                vantor::averageLanes::smoothTwoStage (v, intermediate[b], result[b], o, t);
        }
        if (counters[b] < warmUp)
            coldBins[coldCount++] = b;
    }
}

bool CAverageVariable::anyColdBinHasValue (const double* values) const noexcept
{
    for (int i = 0; i < coldCount; ++i)
        if (values[coldBins[i]] != noValueMarker)
            return true;
    return false;
}

double CAverageVariable::firstWeight() const noexcept { return juce::jlimit (0.0f, 1.0f, alpha1 * weightScale); }

double CAverageVariable::secondWeight() const noexcept { return juce::jlimit (0.0f, 1.0f, alpha2 * weightScale); }

bool CAverageVariable::beginSmoothing (int n, Smoothing& smoothing)
{
    lock.enter();
    if (coldCount < 0 || n < 1 || count != n || ! result || intermediate.getSize() != n || coldBins.getSize() != n)
    {
        lock.exit();
        return false;
    }
    smoothing = { intermediate.get(), result.get(), firstWeight(), secondWeight(), coldBins.get(), coldCount };
    return true;
}

void CAverageVariable::endSmoothing() { lock.exit(); }
