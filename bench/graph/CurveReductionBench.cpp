// What reducing one curve to pixel columns costs the render thread, without OpenGL: the
// spectrum of the frame benchmarks (16k and 64k bins on a 20 Hz .. 20 kHz axis of 1541
// pixels), point by point (0) as curves whose x is not ascending go, a column at a time as plots
// draw spectra, transfer functions and phase (1), and so with the index of every column's
// maximum, as for the front trace's readouts (2).

#include "GraphBenchSupport.h"

#include "graph/PlotLine.h"

#include <benchmark/benchmark.h>

using namespace vantor::bench;

namespace
{
struct Curve
{
    explicit Curve (int bins)
    {
        auto trace = makeTrace (0, bins, false);
        int count = 0;
        const float* v = trace->getDisplayData (ITrace::levelData, count, false);
        const float* f = trace->getArray (ITrace::levelData, count);
        values.assign (v, v + count);
        x.resize ((size_t) count);
        for (int k = 0; k < count; ++k)
            x[(size_t) k] = (float) ((std::log10 (juce::jlimit (20.0f, 20000.0f, f[k])) - std::log10 (20.0)) / 3.0);
    }
    std::vector<float> x;
    std::vector<float> values;
};

float levelToY (float value) { return (juce::jlimit (-100.0f, 0.0f, value) + 100.0f) / 100.0f; }

void curveReduction (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    const Curve curve ((int) state.range (1));
    const int count = (int) curve.values.size();
    PlotLine line;
    for (auto _ : state)
    {
        line.begin (1.0f / 1541.0f);
        if (mode > 0)
        {
            PlotLine::Curve c { curve.x.data(), curve.values.data(), 1, count, true };
            c.wantIndex = mode == 2;
            line.addCurve (c, levelToY, [] (const PlotLine::Point& p, bool) { benchmark::DoNotOptimize (p); });
        }
        else
        {
            PlotLine::Point p;
            for (int i = 1; i < count; ++i)
                if (line.add (i, curve.x[(size_t) i], levelToY (curve.values[(size_t) i]), p))
                    benchmark::DoNotOptimize (p);
            line.flush (p);
        }
        benchmark::DoNotOptimize (line.getVertexCount());
    }
    // Items are bins: 1e9 / items_per_second is the cost of a bin in ns.
    state.SetItemsProcessed ((int64_t) state.iterations() * count);
    state.SetLabel (std::string (mode == 0 ? "point by point, " : mode == 1 ? "by columns, " : "by columns with indexes, ")
                    + std::to_string (count / 1024) + "k bins");
}
}

BENCHMARK (curveReduction)->ArgsProduct ({ { 0, 1, 2 }, { 16384, 65536 } })->Unit (benchmark::kMicrosecond);
