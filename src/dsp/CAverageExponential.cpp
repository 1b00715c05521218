#include "dsp/CAverageExponential.h"

#include "dsp/AverageLanes.h"

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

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

namespace
{
// Bins four at a time: a bin holding the marker keeps its state, a bin's first value is taken
// as it is, later ones are weighted (1 - e) and e in single precision, lane by lane as a bin
// alone would be.
VANTOR_KIT_CLONES
void addBins (const double* values, double* means, int* counts, int n, float e) noexcept
{
    using vantor::kit::detail::Mask4;
    const double keep = e, add = 1.0f - e;
    int b = 0;
    for (; b + 4 <= n; b += 4)
    {
        const auto bins = vantor::averageLanes::load (values, means, counts, b);
        const Mask4 first = __builtin_convertvector (bins.count == 0, Mask4);
        vantor::averageLanes::store (bins, first ? bins.value : add * bins.value + keep * bins.mean, vantor::averageLanes::Int4 {} + 1,
                                     means, counts, b);
    }
    for (; b < n; ++b)
    {
        if (values[b] == noValueMarker)
            continue;
        means[b] = counts[b] == 0 ? values[b] : add * values[b] + keep * means[b];
        counts[b] = 1;
    }
}
}

void CAverageExponential::addFrame (const double* values, int n, const float*)
{
    const juce::ScopedLock sl (lock);
    if (values == nullptr || n < 1 || ! ensureResult (n) || ! ensureCounters (counters, n))
        return;
    const double now = clock();
    const float dt = (float) ((now - lastTime) / 1000.0);
    const float tau = fast ? 0.125f : 1.0f;
    addBins (values, result.get(), counters.get(), n, tau / (tau + dt));
    lastTime = now;
}
