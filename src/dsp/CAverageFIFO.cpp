/*
 * Keeps a sliding mean per bin by handing each frame to the history, which writes the means
 * straight into the inherited result. A lone averager goes through addFrame; several of equal
 * length can go through addFramesTogether, which pushes all their histories in one call. Both
 * paths, and reset, work under the averager's lock.
 */
#include "dsp/CAverageFIFO.h"

#include "dsp/NumericHelpers.h"
#include "dsp/OptionNames.h"

CAverageFIFO::CAverageFIFO (int lengthToUse) : length (juce::jmax (1, lengthToUse)) {}

std::unique_ptr<IAverage> CAverageFIFO::clone() const { return std::make_unique<CAverageFIFO> (length); }

juce::String CAverageFIFO::getName() const { return juce::String (length) + OptionNames::fifoSuffix; }

int CAverageFIFO::getMenuId() const
{
    switch (length)
    {
        case 2: return 2;
        case 4: return 3;
        case 8: return 4;
        case 16: return 5;
        default: return 0;
    }
}

void CAverageFIFO::reset()
{
    const juce::ScopedLock sl (lock);
    IAverage::reset();
    history.clear();
}

void CAverageFIFO::addFrame (const double* values, int n, const float*)
{
    const juce::ScopedLock sl (lock);
    if (values == nullptr || n < 1 || ! ensureResult (n))
        return;
    // Preparing empties the history, so a frame with another bin count starts the mean afresh. A
    // length above 65535 is refused here and the frame is dropped.
    if (history.getBinCount() != n && ! history.prepare (n, length))
        return;
    history.push (values, result.get());
}

bool CAverageFIFO::addFramesTogether (IAverage* const averagers[], const double* const values[], int count, int n)
{
    if (count > CBufferFIFO::maxTogether || n < 1)
        return false;
    CAverageFIFO* fifos[CBufferFIFO::maxTogether];
    for (int i = 0; i < count; ++i)
    {
        fifos[i] = dynamic_cast<CAverageFIFO*> (averagers[i]);
        if (fifos[i] == nullptr || fifos[i]->length != length || values[i] == nullptr)
            return false;
    }
    // All locks are held from preparing to pushing, so no reset can clear one history in between.
    // The push still returns false when the histories are out of step or one appears twice.
    for (int i = 0; i < count; ++i)
        fifos[i]->lock.enter();
    CBufferFIFO* histories[CBufferFIFO::maxTogether] {};
    double* means[CBufferFIFO::maxTogether] {};
    bool ready = true;
    for (int i = 0; i < count && ready; ++i)
    {
        auto& fifo = *fifos[i];
        ready = fifo.ensureResult (n) && (fifo.history.getBinCount() == n || fifo.history.prepare (n, length));
        histories[i] = &fifo.history;
        means[i] = fifo.result.get();
    }
    const bool pushed = ready && CBufferFIFO::pushTogether (histories, values, means, count);
    for (int i = count; --i >= 0;)
        fifos[i]->lock.exit();
    return pushed;
}
