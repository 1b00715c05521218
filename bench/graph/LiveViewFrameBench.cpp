// The live view's frame as its builder makes it ("LIRLIN" above "Magnitude1" above
// "Phase1") at 1600 x 1000 on the OpenGL render thread, by transfer-function trace count and
// bin count: 64k bins within 1.3 x the 16k frame. The render thread's own CPU time per frame
// is reported; for one live 16k trace at the live view's 24 frames a second, its share of
// one core is that time times 24.

#include "GraphBenchSupport.h"

#include "graph/GraphViewBuilders.h"
#include "graph/GraphViewController.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
constexpr int liveImpulseSamples = 8192;

/** A transfer function with its live impulse response, whose time array is its own. */
class ResponseWithImpulse : public vantor::test::FakeTrace
{
public:
    ResponseWithImpulse (int index, int bins)
        : FakeTrace (juce::String (index) + ":ResponseTrace", ITrace::responseKind,
                     juce::Colour::fromHSV ((float) index / 32.0f, 0.8f, 1.0f, 1.0f))
    {
        setOrigin (ITrace::live);
        const auto f = vantor::test::binFrequencies ((bins - 1) * 2);
        std::vector<double> magnitude (f.size()), phase (f.size()), coherence (f.size(), 1.0);
        for (size_t k = 0; k < f.size(); ++k)
        {
            const double hz = juce::jmax (1.0, (double) f[k]);
            magnitude[k] = std::sin (std::log10 (hz) * 40.0) - 0.5 * index;
            phase[k] = 170.0 * std::sin (std::log10 (hz) * 7.0 + index);
        }
        setXValues (f);
        setData (ITrace::magnitudeData, magnitude);
        setData (ITrace::phaseData, phase);
        setData (ITrace::coherenceData, coherence);
        std::vector<double> impulse (liveImpulseSamples);
        for (int i = 0; i < liveImpulseSamples; ++i)
        {
            times.push_back ((float) i / 48.0f);
            impulse[(size_t) i] = i == 0 ? 1.0 : 0.01 * std::sin (0.37 * i + index) * std::exp (-i / 900.0);
        }
        setData (ITrace::liveImpulseData, impulse);
    }

    const float* getArray (int kind, int& count) override
    {
        if (kind != ITrace::liveImpulseData)
            return FakeTrace::getArray (kind, count);
        count = (int) times.size();
        return times.data();
    }

private:
    std::vector<float> times;
};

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
            graph.addTrace ("ViewLive", std::make_shared<ResponseWithImpulse> (i, bins));
        putOnDesktop (graph);
    }

    ~LiveViewOnScreen() override { getGraph()->removeFromDesktop(); }

    bool isReady() const { return isGraphReady (*getGraph()); }
};

void liveViewFrame (benchmark::State& state)
{
    const int traceCount = (int) state.range (0);
    const int bins = (int) state.range (1);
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
            graph.renderOpenGL();
            glFinish();
        }
        cpu = threadSeconds() - start;
    }, true);

    const double msPerFrame = cpu * 1000.0 / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["render_thread_ms"] = benchmark::Counter (msPerFrame);
    state.counters["core_share_at_24fps"] = benchmark::Counter (msPerFrame * 24.0 / 1000.0);
    state.SetLabel ("LIRLIN, Magnitude1, Phase1; " + std::to_string (traceCount) + " traces of " + std::to_string (bins / 1024) + "k bins");
}

void liveViewArguments (benchmark::internal::Benchmark* b)
{
    for (int traces : { 1, 8, 32 })
        for (int bins : { 16384, 65536 })
            b->Args ({ traces, bins });
}
}

BENCHMARK (liveViewFrame)->Apply (liveViewArguments)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
