#include "dsp/CAverageExponential.h"

#include "dsp/NumericHelpers.h"

CAverageExponential::CAverageExponential (bool isFast, Clock clockToUse)
    : fast (isFast), clock (clockToUse ? std::move (clockToUse) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); }))
{
}

std::unique_ptr<IAverage> CAverageExponential::clone() const { return std::make_unique<CAverageExponential> (fast, clock); }

void CAverageExponential::reset()
{
    const juce::ScopedLock sl (lock);
    IAverage::reset();
    clearCounters (counters);
    lastTime = 0.0;
}

void CAverageExponential::addFrame (const double* values, int n, const float*)
{
    const juce::ScopedLock sl (lock);
    if (values == nullptr || n < 1 || ! ensureResult (n) || ! ensureCounters (counters, n))
        return;
    const double now = clock();
    const float dt = (float) ((now - lastTime) / 1000.0);
    const float tau = fast ? 0.125f : 1.0f;
    const float e = tau / (tau + dt);
    for (int b = 0; b < n; ++b)
    {
        if (values[b] == noValueMarker)
            continue;
        if (counters[b] == 0)
        {
            counters[b] = 1;
            result[b] = values[b];
            continue;
        }
        result[b] = (1.0f - e) * values[b] + e * result[b];
    }
    lastTime = now;
}
