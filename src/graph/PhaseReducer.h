#pragma once

#include "graph/PlotLine.h"

#include <algorithm>
#include <vector>

/** An angle moved by whole turns into -180 .. 180 degrees. */
float wrappedDegrees (float v);

/** Reduces a phase curve into a PlotLine without joining it across its wraps: where the curve
    jumps by half a turn or more between two kept bins, one strip ends and the next begins, so
    no line is drawn across the plot there (a wrap within a pixel column included). Wrapped
    phase is drawn within -180 .. 180 degrees with the plot's offset added; values within the
    range are drawn as they are unless an offset moves them. Render thread only; the arrays are
    reused from curve to curve. */
class PhaseReducer
{
public:
    /** The curve's bins curve.first .. curve.count - 1 into line (begun by the caller), with
        toY and onColumn as PlotLine::addCurve takes them; wrapped: values are wrapped phase,
        drawn with offset added (else drawn as they are, offset unused). */
    template <typename ToY, typename OnColumn>
    void reduce (PlotLine& line, PlotLine::Curve curve, bool wrapped, float offset, ToY&& toY, OnColumn&& onColumn);

private:
    /** A block of bins at a time, one pass finds a block's wraps (and whether its values need
        wrapping); the parts between are reduced right after, while the block is still in the
        cache, so that a curve is read from memory once. */
    static constexpr int blockBins = 2048;

    /** The wraps of bins from .. to - 1 in runStarts (the bins after each wrap, then to); the
        block's values as drawn, wrapped into the scratch array when they need it. previous and
        havePrevious carry the last kept bin from block to block. */
    const float* findBlockRuns (const float* values, const unsigned char* mask, int count, int from, int to, bool wrapped,
                                 float offset, float& previous, bool& havePrevious);

    std::vector<float> wrappedPhase;   // the blocks that needed wrapping, at their bins
    std::vector<int> runStarts;
};

template <typename ToY, typename OnColumn>
void PhaseReducer::reduce (PlotLine& line, PlotLine::Curve curve, bool wrapped, float offset, ToY&& toY, OnColumn&& onColumn)
{
    const int count = curve.count;
    const float* values = curve.values;
    float previous = 0.0f;
    bool havePrevious = false;
    PlotLine::Point point;
    for (int from = curve.first; from < count;)
    {
        const int to = std::min (count, from + blockBins);
        curve.values = findBlockRuns (values, curve.mask, count, from, to, wrapped, offset, previous, havePrevious);
        for (int partEnd : runStarts)
        {
            line.addCurvePart (curve, partEnd, toY, onColumn);
            if (partEnd < to)
            {
                if (line.flush (point))
                    onColumn (point, false);
                line.breakStrip();
            }
            curve.first = partEnd;
        }
        from = to;
    }
    if (line.flush (point))
        onColumn (point, true);
    line.breakStrip();
}
