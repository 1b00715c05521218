/*
 * Holds what the averagers share: the locked result array, its marker values, the per-bin counters
 * and the factory. A result is created on demand for a bin count and starts as all markers, which
 * is how a bin without a value stays recognisable until a frame fills it.
 */
#include "dsp/IAverage.h"

#include "dsp/CAverageExponential.h"
#include "dsp/CAverageFIFO.h"
#include "dsp/CAverageInfinite.h"
#include "dsp/CAverageVariable.h"
#include "dsp/NumericHelpers.h"

void IAverage::reset()
{
    const juce::ScopedLock sl (lock);
    vantor::kit::set (noValueMarker, result.get(), count);
}

void IAverage::addFrames (IAverage* const averagers[], const double* const values[], int count, int n, const float* frequencies)
{
    // The count test comes first because averagers[0] must exist to be asked for the joint pass.
    if (count < 1 || averagers[0]->addFramesTogether (averagers, values, count, n))
        return;
    for (int i = 0; i < count; ++i)
        averagers[i]->addFrame (values[i], n, frequencies);
}

bool IAverage::addFramesTogether (IAverage* const[], const double* const[], int, int) { return false; }

bool IAverage::hasValueAt (int bin) const
{
    const juce::ScopedLock sl (lock);
    // Without a result, or for a bin outside it, the answer is true; callers check the length
    // themselves.
    return ! (result && bin >= 0 && bin < count && result[bin] == noValueMarker);
}

bool IAverage::ensureResult (int n)
{
    const juce::ScopedLock sl (lock);
    if (n < 1)
        return false;
    if (n != count)
    {
        result.release();
        // Cleared with the array, so a failed allocation below leaves no result and a length of 0.
        count = 0;
    }
    if (! result)
    {
        if (! result.reset (n))
            return false;
        count = n;
        vantor::kit::set (noValueMarker, result.get(), n);
    }
    return true;
}

bool IAverage::ensureCounters (vantor::kit::AlignedArray<int>& counters, int n)
{
    // Counters of the right length keep their counts, so a running average is not restarted.
    if (counters.getSize() == n)
        return true;
    if (! counters.reset (n))
        return false;
    clearCounters (counters);
    return true;
}

void IAverage::clearCounters (vantor::kit::AlignedArray<int>& counters)
{
    for (int b = 0; b < counters.getSize(); ++b)
        counters[b] = 0;
}

const double* IAverage::getResult() const
{
    const juce::ScopedLock sl (lock);
    return result.get();
}

int IAverage::getResultCount() const
{
    const juce::ScopedLock sl (lock);
    return count;
}

std::unique_ptr<IAverage> createAverage (int index)
{
    static const int fifoLengths[] = { 2, 4, 8, 16 };
    if (index >= 0 && index <= 3)
        return std::make_unique<CAverageFIFO> (fifoLengths[index]);
    // Index 4 gives 24 frames, index 13 gives 240.
    if (index >= 4 && index <= 13)
        return std::make_unique<CAverageVariable> (24 * (index - 3));
    if (index == 14 || index == 15)
        return std::make_unique<CAverageExponential> (index == 14);
    if (index == 16)
        return std::make_unique<CAverageInfinite>();
    return nullptr;
}
