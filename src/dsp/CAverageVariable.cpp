#include "dsp/CAverageVariable.h"

#include "dsp/NumericHelpers.h"
#include "dsp/OptionNames.h"

#include <climits>

namespace
{
// The smoothers' weights are scaled by 0.5 for every bin. (A frequency-dependent scale was
// once intended; its formula gives 0.5 at every audible frequency.)
constexpr float weightScale = 0.5f;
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
    const double o = juce::jlimit (0.0f, 1.0f, alpha1 * weightScale);
    const double t = juce::jlimit (0.0f, 1.0f, alpha2 * weightScale);

    if (coldCount >= 0 && ! anyColdBinHasValue (values))
    {
        // Every bin with a value is past its running mean: the two smoothers alone, without
        // branches, so that the loop runs several bins at a time. A bin without a value keeps
        // its state (a bin that never has one stays cold without slowing the others).
        double* smoothed = result.get();
        double* middle = intermediate.get();
        for (int b = 0; b < n; ++b)
        {
            const double v = values[b];
            const double m = (1.0 - o) * middle[b] + o * v;
            const double r = t * m + (1.0 - t) * smoothed[b];
            const bool valid = v != noValueMarker;
            middle[b] = valid ? m : middle[b];
            smoothed[b] = valid ? r : smoothed[b];
        }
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
            {
                intermediate[b] = (1.0 - o) * intermediate[b] + o * v;
                result[b] = t * intermediate[b] + (1.0 - t) * result[b];
            }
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
