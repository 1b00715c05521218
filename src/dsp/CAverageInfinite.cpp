#include "dsp/CAverageInfinite.h"

#include "dsp/NumericHelpers.h"

#include <climits>

std::unique_ptr<IAverage> CAverageInfinite::clone() const { return std::make_unique<CAverageInfinite>(); }

void CAverageInfinite::reset()
{
    const juce::ScopedLock sl (lock);
    IAverage::reset();
    clearCounters (counters);
}

void CAverageInfinite::addFrame (const double* values, int n, const float*)
{
    const juce::ScopedLock sl (lock);
    if (values == nullptr || n < 1 || ! ensureResult (n) || ! ensureCounters (counters, n))
        return;
    for (int b = 0; b < n; ++b)
    {
        if (values[b] == noValueMarker)
            continue;
        int& c = counters[b];
        c = c < INT_MAX ? c + 1 : 1;
        if (c == 1)
        {
            result[b] = values[b];
            continue;
        }
        const float keep = (float) (c - 1) / (float) c;
        const float add = 1.0f / (float) c;
        result[b] = keep * result[b] + add * values[b];
    }
}
