#pragma once

#include "engine/CSampleRing.h"
#include "dsp/DspKit.h"

#include <atomic>
#include <memory>

/** Pairs the reference and measurement samples of a transfer function that arrive in
    separate blocks (two devices, two driver threads), so that the module's two rings always
    grow together and stay aligned sample for sample.

    Each side is first appended to its own staging ring (24000 samples; a side that runs that
    far ahead loses its oldest samples); then as many pairs as both staging rings hold are
    moved, oldest first, into the module's rings. Measurement samples are dropped until
    reference samples have been seen once, so the two streams start together. Blocks that
    carry both sides (one device) are paired at once: with nothing staged they go straight
    into the module's rings, copied once.

    Driver threads: push neither blocks nor allocates. Whichever thread finds the move free
    does it (an atomic flag, never waited for); samples that arrive during another thread's
    move are moved by the next push. Each side must come from one thread at a time, and the
    module's rings are written only by these moves. The staging rings and the move's scratch
    are allocated by the constructor. */
class CInputSignalSync
{
public:
    /** The module's rings (not owned); the staging rings are made only when both exist. */
    CInputSignalSync (CSampleRing* referenceRing, CSampleRing* measurementRing);

    /** Driver thread: new samples of either side or both (count each). False when nothing
        was taken: rings missing, both pointers null, count <= 0, or measurement samples
        before any reference sample. */
    bool push (const float* reference, const float* measurement, int count) noexcept;

    /** Any thread: empties both staging rings and both module rings and forgets the seen
        flags. Done at once when no move runs, else by the next move. */
    void reset() noexcept;

    /** The number of pairs the last move (or both-sided push) transferred. */
    int getLastTransferCount() const noexcept { return lastTransfer.load(); }

    static constexpr int stagingCapacity = 24000;

private:
    bool pushPairsDirectly (const float* reference, const float* measurement, int count) noexcept;
    bool tryMove() noexcept;
    void applyReset() noexcept;
    void movePairs() noexcept;

    CSampleRing* const referenceRing;
    CSampleRing* const measurementRing;
    std::unique_ptr<CSampleRing> referenceStage, measurementStage;
    vantor::kit::AlignedArray<double> scratch;   // one chunk per side
    int chunk = 0;
    std::atomic_flag moving = ATOMIC_FLAG_INIT;
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> referenceSeen { false };
    std::atomic<int> lastTransfer { 0 };
    // Next staged position to move, per side; touched only by the thread holding `moving`.
    int64_t referenceRead = 0, measurementRead = 0;
};
