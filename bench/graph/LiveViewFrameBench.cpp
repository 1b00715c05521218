// The live view's frame as its builder makes it ("LIRLIN" above "Magnitude1" above
// "Phase1") at 1600 x 1000 on the OpenGL render thread, by transfer-function trace count and
// bin count: 64k bins within 1.3 x the 16k frame (liveViewRatio: both drawn alternately, the
// ratio of one run). The traces are stored ones (their curves
// drawn again as reduced before) or live ones (new data every frame, reduced again every
// frame). A trace hands the graph its display curves in single precision as it holds them:
// what a real trace does to make a new data set's curves (dB, smoothing, phase) is its own
// work, not the graph's, and not measured here. The render thread's own CPU time per frame is
// reported; for one live 16k trace at the live view's 24 frames a second, its share of one
// core is that time times 24.

#include "GraphBenchSupport.h"

#include "graph/GraphViewBuilders.h"
#include "graph/GraphViewController.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
/** The live mode's graph, built by its builder, on the desktop. */
class LiveViewOnScreen : public GraphViewController
{
public:
    LiveViewOnScreen (int traceCount, int bins) : GraphViewController ("GraphLive")
    {
        auto& graph = *getGraph();
        buildLiveGraphView (&graph, nullptr, nullptr);
        setNumPlots (2);
        setPlotKindAt (CGraphPlot::magnitudeKind, 0);
        setPlotKindAt (CGraphPlot::phaseKind, 1);
        setLiveIRVisible (true, CGraphPlot::liveImpulseLinearKind);
        for (int i = 0; i < traceCount; ++i)
        {
            traces.push_back (std::make_shared<ResponseWithImpulse> (i, bins));
            graph.addTrace ("ViewLive", traces.back());
        }
        putOnDesktop (graph);
    }

    ~LiveViewOnScreen() override { getGraph()->removeFromDesktop(); }

    bool isReady() const { return isGraphReady (*getGraph()); }

    /** As each trace's next data set would: everything drawn from it is made again. */
    void newData()
    {
        for (auto& trace : traces)
            trace->markChanged();
    }

private:
    std::vector<std::shared_ptr<ResponseWithImpulse>> traces;
};

void liveViewFrame (benchmark::State& state)
{
    const int traceCount = (int) state.range (0);
    const int bins = (int) state.range (1);
    const bool live = state.range (2) != 0;
    LiveViewOnScreen screen (traceCount, bins);
    if (! screen.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    auto& graph = *screen.getGraph();
    double cpu = 0.0;
    graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        // The first frame makes the per-trace caches; the measured ones reuse them.
        graph.renderOpenGL();
        glFinish();
        const double start = threadSeconds();
        for (auto _ : state)
        {
            if (live)
                screen.newData();
            graph.renderOpenGL();
            glFinish();
        }
        cpu = threadSeconds() - start;
    }, true);

    const double msPerFrame = cpu * 1000.0 / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["render_thread_ms"] = benchmark::Counter (msPerFrame);
    state.counters["core_share_at_24fps"] = benchmark::Counter (msPerFrame * 24.0 / 1000.0);
    state.SetLabel ("LIRLIN, Magnitude1, Phase1; " + std::to_string (traceCount) + (live ? " live" : " stored") + " traces of "
                    + std::to_string (bins / 1024) + "k bins");
}

/** The 16k and the 64k view side by side, their frames drawn alternately (so that both meet
    the same load): the ratio of one run. */
void liveViewRatio (benchmark::State& state)
{
    const int traceCount = (int) state.range (0);
    const bool live = state.range (1) != 0;
    LiveViewOnScreen small (traceCount, 16384), large (traceCount, 65536);
    if (! small.isReady() || ! large.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    const auto measure = [live] (LiveViewOnScreen& screen, FrameTimes& times)
    {
        if (live)
            screen.newData();
        auto& graph = *screen.getGraph();
        graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
        {
            times.measure ([&]
            {
                graph.renderOpenGL();
                glFinish();
            });
        }, true);
    };
    // The first frames make the per-trace caches; the measured ones reuse them.
    FrameTimes warmUp, times16k, times64k;
    measure (small, warmUp);
    measure (large, warmUp);
    alternate (state, [&] { measure (small, times16k); }, [&] { measure (large, times64k); });
    reportFrames (state, times16k, times64k);
    state.SetLabel ("LIRLIN, Magnitude1, Phase1; " + std::to_string (traceCount) + (live ? " live" : " stored")
                    + " traces of 16k, then of 64k bins");
}

void liveViewArguments (benchmark::internal::Benchmark* b)
{
    for (int live : { 0, 1 })
        for (int traces : { 1, 8, 32 })
            for (int bins : { 16384, 65536 })
                b->Args ({ traces, bins, live });
}
}

BENCHMARK (liveViewFrame)->Apply (liveViewArguments)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
// A pair of frames (16k and 64k) per iteration; the counters give each frame and their ratios.
BENCHMARK (liveViewRatio)->ArgsProduct ({ { 1, 8, 32 }, { 0, 1 } })->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
