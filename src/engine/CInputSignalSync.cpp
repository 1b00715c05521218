#include "engine/CInputSignalSync.h"

#include <algorithm>

namespace
{
// Pairs are moved through the scratch in chunks of this many samples per side.
constexpr int moveChunk = 4096;
}

CInputSignalSync::CInputSignalSync (CSampleRing* reference, CSampleRing* measurement)
    : referenceRing (reference), measurementRing (measurement)
{
    if (reference == nullptr || measurement == nullptr)
        return;
    referenceStage = std::make_unique<CSampleRing> (stagingCapacity);
    measurementStage = std::make_unique<CSampleRing> (stagingCapacity);
    if (scratch.reset (2 * moveChunk))
        chunk = moveChunk;
}

// Driver thread.
bool CInputSignalSync::push (const float* reference, const float* measurement, int count) noexcept
{
    if (referenceStage == nullptr || measurementStage == nullptr || chunk == 0
        || (reference == nullptr && measurement == nullptr) || count <= 0)
        return false;

    bool taken = false;
    if (reference != nullptr)
    {
        referenceStage->push (reference, count);
        referenceSeen.store (true);
        taken = true;
    }
    // Until the reference has started, measurement samples would have nothing to pair with.
    if (measurement != nullptr && referenceSeen.load())
    {
        measurementStage->push (measurement, count);
        taken = true;
    }
    tryMove();
    return taken;
}

void CInputSignalSync::reset() noexcept
{
    resetRequested.store (true);
    tryMove();
}

// Driver or control thread; never waits for another mover.
bool CInputSignalSync::tryMove() noexcept
{
    if (moving.test_and_set (std::memory_order_acquire))
        return false;
    if (resetRequested.exchange (false))
        applyReset();
    if (chunk > 0)
        movePairs();
    moving.clear (std::memory_order_release);
    return true;
}

void CInputSignalSync::applyReset() noexcept
{
    if (referenceStage != nullptr && measurementStage != nullptr)
    {
        referenceRead = referenceStage->getWritePosition();
        measurementRead = measurementStage->getWritePosition();
    }
    if (referenceRing != nullptr)
        referenceRing->clear();
    if (measurementRing != nullptr)
        measurementRing->clear();
    referenceSeen.store (false);
    lastTransfer.store (0);
}

void CInputSignalSync::movePairs() noexcept
{
    // A side that ran more than the staging capacity ahead lost its oldest samples.
    referenceRead = std::max (referenceRead, referenceStage->getOldestPosition());
    measurementRead = std::max (measurementRead, measurementStage->getOldestPosition());
    const auto pairs = std::min (referenceStage->getWritePosition() - referenceRead,
                                 measurementStage->getWritePosition() - measurementRead);
    if (pairs <= 0)
        return;

    double* referenceChunk = scratch.get();
    double* measurementChunk = scratch.get() + chunk;
    int64_t moved = 0;
    while (moved < pairs)
    {
        const int count = (int) std::min<int64_t> (chunk, pairs - moved);
        // A copy fails only when its side was overwritten meanwhile; the next move then
        // starts from the oldest sample still staged.
        if (! referenceStage->copyFrom (referenceRead, referenceChunk, count)
            || ! measurementStage->copyFrom (measurementRead, measurementChunk, count))
            break;
        referenceRing->push (referenceChunk, count);
        measurementRing->push (measurementChunk, count);
        referenceRead += count;
        measurementRead += count;
        moved += count;
    }
    lastTransfer.store ((int) moved);
}
