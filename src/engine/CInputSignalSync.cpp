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

    if (reference != nullptr && measurement != nullptr && pushPairsDirectly (reference, measurement, count))
        return true;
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

// Driver thread: a block that carries both sides goes straight into the module's rings, copied
// once, when nothing is staged that it would overtake and no other thread moves pairs;
// otherwise (false) it queues behind the staged samples.
bool CInputSignalSync::pushPairsDirectly (const float* reference, const float* measurement, int count) noexcept
{
    if (moving.test_and_set (std::memory_order_acquire))
        return false;
    if (resetRequested.exchange (false))
        applyReset();
    const bool direct = referenceStage->getWritePosition() == referenceRead && measurementStage->getWritePosition() == measurementRead;
    if (direct)
    {
        // The measurement ring last, as a move writes them: its newest position is then held by both.
        referenceRing->push (reference, count);
        measurementRing->push (measurement, count);
        referenceSeen.store (true);
        lastTransfer.store (count);
    }
    moving.clear (std::memory_order_release);
    return direct;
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
