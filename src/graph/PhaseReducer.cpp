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
void wrapPhase (const double* values, int first, int end, float offset, double* out)
{
    for (int i = first; i < end; ++i)
        out[i] = wrappedDegrees ((float) values[i] + offset);
}

/** The lowest and highest value seen, blanked bins too: whether the curve needs wrapping. */
struct PhaseRange
{
    double low = 0.0, high = 0.0;
    void add (double v) { low = std::min (low, v); high = std::max (high, v); }
    bool withinHalfTurns() const { return low >= -180.0 && high <= 180.0; }
};

/** The first kept bin from `from` on that lies half a turn or more from the kept bin before it
    (a wrap: the curve is not joined across it), or end; a bin whose mask entry is 0 is left
    out. previous and havePrevious carry the last kept bin from call to call; every bin looked
    at goes into range. No calls inside: the loop keeps its values in registers. */
int nextPhaseWrap (const double* values, const unsigned char* mask, int from, int end, float& previous, bool& havePrevious,
                   PhaseRange& range)
{
    float last = previous;
    bool have = havePrevious;
    double low = range.low, high = range.high;
    int i = from;
    if (mask == nullptr && ! have && i < end)
    {
        // The curve's first bin: nothing before it to jump from.
        low = std::min (low, values[i]);
        high = std::max (high, values[i]);
        last = (float) values[i];
        have = true;
        ++i;
    }
    if (mask == nullptr && have && i < end && std::abs ((float) values[i] - last) < 180.0f)
    {
        // Without a mask the kept bin before a bin is its neighbour: the test carries nothing
        // from bin to bin, so blocks of bins are tested at once until one holds a wrap.
        low = std::min (low, values[i]);
        high = std::max (high, values[i]);
        ++i;
       #if defined (__GNUC__)
        // Eight bins at a time in vector registers: each against the one before it as floats
        // (as below), the range as doubles with NaNs left out (as std::min and std::max do).
        using namespace plotline_detail;
        const FloatQuad halfTurn = { 180.0f, 180.0f, 180.0f, 180.0f };
        DoublePair low0 = { low, low }, low1 = low0, high0 = { high, high }, high1 = high0;
        for (; i + 8 <= end; i += 8)
        {
            const FloatQuad step0 = loadAsFloats (values + i) - loadAsFloats (values + i - 1);
            const FloatQuad step1 = loadAsFloats (values + i + 4) - loadAsFloats (values + i + 3);
            const auto jumps = (step0 >= halfTurn) | (step0 <= -halfTurn) | (step1 >= halfTurn) | (step1 <= -halfTurn);
            if ((jumps[0] | jumps[1] | jumps[2] | jumps[3]) != 0)
                break;
            const DoublePair a = loadPair (values + i), b = loadPair (values + i + 2);
            const DoublePair c = loadPair (values + i + 4), d = loadPair (values + i + 6);
            low0 = a < low0 ? a : low0;   low1 = b < low1 ? b : low1;
            high0 = a > high0 ? a : high0; high1 = b > high1 ? b : high1;
            low0 = c < low0 ? c : low0;   low1 = d < low1 ? d : low1;
            high0 = c > high0 ? c : high0; high1 = d > high1 ? d : high1;
        }
        low = std::min ({ low, low0[0], low0[1], low1[0], low1[1] });
        high = std::max ({ high, high0[0], high0[1], high1[0], high1[1] });
       #endif
        last = (float) values[i - 1];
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
        const float v = (float) values[i];
        if (have && std::abs (v - last) >= 180.0f)
            break;
        last = v;
        have = true;
    }
    if (i < end)
    {
        last = (float) values[i];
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
bool findPhaseRuns (const double* values, const unsigned char* mask, int first, int end, float& previous, bool& havePrevious,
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

const double* PhaseReducer::findBlockRuns (const double* values, const unsigned char* mask, int count, int from, int to, bool wrapped,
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
