#include "graph/PhaseReducer.h"

#include <algorithm>
#include <cmath>

float wrappedDegrees (float v)
{
    while (v > 180.0f) v -= 360.0f;
    while (v < -180.0f) v += 360.0f;
    return v;
}

namespace
{
/** The phase curve with the offset added, wrapped into -180 .. 180 degrees, in out. */
void wrapPhase (const float* values, int first, int end, float offset, float* out)
{
    for (int i = first; i < end; ++i)
        out[i] = wrappedDegrees (values[i] + offset);
}

/** The lowest and highest value seen, blanked bins too: whether the curve needs wrapping. */
struct PhaseRange
{
    float low = 0.0f, high = 0.0f;
    bool withinHalfTurns() const { return low >= -180.0f && high <= 180.0f; }
};

/** The first kept bin from `from` on that lies half a turn or more from the kept bin before it
    (a wrap: the curve is not joined across it), or end; a bin whose mask entry is 0 is left
    out. previous and havePrevious carry the last kept bin from call to call; every bin looked
    at goes into range. No calls inside: the loop keeps its values in registers. */
int nextPhaseWrap (const float* values, const unsigned char* mask, int from, int end, float& previous, bool& havePrevious,
                   PhaseRange& range)
{
    float last = previous;
    bool have = havePrevious;
    float low = range.low, high = range.high;
    int i = from;
    if (mask == nullptr && ! have && i < end)
    {
        // The curve's first bin: nothing before it to jump from.
        low = std::min (low, values[i]);
        high = std::max (high, values[i]);
        last = values[i];
        have = true;
        ++i;
    }
    if (mask == nullptr && have && i < end && std::abs (values[i] - last) < 180.0f)
    {
        // Without a mask the kept bin before a bin is its neighbour: the test carries nothing
        // from bin to bin, so blocks of bins are tested at once until one holds a wrap.
        low = std::min (low, values[i]);
        high = std::max (high, values[i]);
        ++i;
       #if defined (__GNUC__)
        // Sixteen bins at a time in vector registers. No two of them, nor the bin before them,
        // lie half a turn apart where all seventeen lie within less than half a turn: only
        // other blocks are tested bin against bin. The range with NaNs left out (as std::min
        // and std::max do).
        using namespace plotline_detail;
        const FloatQuad halfTurn = splat (180.0f), minusHalfTurn = splat (-180.0f);
        FloatQuad low0 = splat (low), low1 = low0, high0 = splat (high), high1 = high0;
        for (; i + 16 <= end; i += 16)
        {
            const FloatQuad a = loadQuad (values + i), b = loadQuad (values + i + 4);
            const FloatQuad c = loadQuad (values + i + 8), d = loadQuad (values + i + 12);
            FloatQuad blockLow = lower (lower (a, b), lower (c, d)), blockHigh = higher (higher (a, b), higher (c, d));
            blockLow = lower (blockLow, __builtin_shufflevector (blockLow, blockLow, 2, 3, 0, 1));
            blockHigh = higher (blockHigh, __builtin_shufflevector (blockHigh, blockHigh, 2, 3, 0, 1));
            const float before = values[i - 1];
            const float spanLow = std::min (std::min (blockLow[0], blockLow[1]), before);
            const float spanHigh = std::max (std::max (blockHigh[0], blockHigh[1]), before);
            if (! (spanHigh - spanLow < 180.0f))
            {
                const FloatQuad stepA = a - loadQuad (values + i - 1), stepB = b - loadQuad (values + i + 3);
                const FloatQuad stepC = c - loadQuad (values + i + 7), stepD = d - loadQuad (values + i + 11);
                const auto jumps = (stepA >= halfTurn) | (stepA <= minusHalfTurn) | (stepB >= halfTurn) | (stepB <= minusHalfTurn)
                                 | (stepC >= halfTurn) | (stepC <= minusHalfTurn) | (stepD >= halfTurn) | (stepD <= minusHalfTurn);
                if (anyOf (jumps))
                    break;
            }
            low0 = lower (a, low0);  low1 = lower (b, low1);
            high0 = higher (a, high0); high1 = higher (b, high1);
            low0 = lower (c, low0);  low1 = lower (d, low1);
            high0 = higher (c, high0); high1 = higher (d, high1);
        }
        const FloatQuad lows = lower (low0, low1), highs = higher (high0, high1);
        for (int lane = 0; lane < 4; ++lane)
        {
            low = std::min (low, lows[lane]);
            high = std::max (high, highs[lane]);
        }
       #endif
        last = values[i - 1];
    }
    for (; i < end; ++i)
    {
        low = std::min (low, values[i]);
        high = std::max (high, values[i]);
        if (mask != nullptr && mask[i] == 0)
        {
            have = false;
            continue;
        }
        const float v = values[i];
        if (have && std::abs (v - last) >= 180.0f)
            break;
        last = v;
        have = true;
    }
    if (i < end)
    {
        last = values[i];
        have = true;
    }
    previous = last;
    havePrevious = have;
    range.low = low;
    range.high = high;
    return i;
}

/** The bins first .. end - 1 of a phase curve (values as drawn) that follow a wrap, then end,
    in runStarts; previous and havePrevious carry the last kept bin from the bins before on.
    True when every value, blanked ones too, lies within -180 .. 180 degrees. One pass does
    both. */
bool findPhaseRuns (const float* values, const unsigned char* mask, int first, int end, float& previous, bool& havePrevious,
                    std::vector<int>& runStarts)
{
    runStarts.clear();
    PhaseRange range;
    for (int i = nextPhaseWrap (values, mask, first, end, previous, havePrevious, range); i < end;
         i = nextPhaseWrap (values, mask, i + 1, end, previous, havePrevious, range))
        runStarts.push_back (i);
    runStarts.push_back (end);
    return range.withinHalfTurns();
}
}

const float* PhaseReducer::findBlockRuns (const float* values, const unsigned char* mask, int count, int from, int to, bool wrapped,
                                           float offset, float& previous, bool& havePrevious)
{
    const float previousBefore = previous;
    const bool havePreviousBefore = havePrevious;
    const bool withinRange = findPhaseRuns (values, mask, from, to, previous, havePrevious, runStarts);
    if (! wrapped || (offset == 0.0f && withinRange))
        return values;
    wrappedPhase.resize ((size_t) count);
    wrapPhase (values, from, to, offset, wrappedPhase.data());
    previous = previousBefore;
    havePrevious = havePreviousBefore;
    findPhaseRuns (wrappedPhase.data(), mask, from, to, previous, havePrevious, runStarts);
    return wrappedPhase.data();
}
