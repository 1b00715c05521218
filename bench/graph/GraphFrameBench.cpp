// The whole graph's frame at 1600 x 1000 (its views with a spectrum plot above a magnitude
// plot, the readout strip and the border) on the OpenGL render thread, by trace count and bin
// count: 64k bins within 1.3 x the 16k frame. And what a repaint request costs the message
// thread (the live view asks 24 times a second): well under 1 ms.

#include "GraphBenchSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
void graphFrame (benchmark::State& state)
{
    const int traceCount = (int) state.range (0);
    const int bins = (int) state.range (1);
    GraphOnScreen screen (traceCount, bins);
    if (! screen.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }

    double cpu = 0.0;
    screen.graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        // The first frame makes the per-trace caches; the measured ones reuse them.
        screen.graph.renderOpenGL();
        glFinish();
        const double start = threadSeconds();
        for (auto _ : state)
        {
            screen.graph.renderOpenGL();
            glFinish();
        }
        cpu = threadSeconds() - start;
    }, true);

    state.counters["render_thread_ms"] = benchmark::Counter (cpu * 1000.0 / (double) std::max<benchmark::IterationCount> (1, state.iterations()));
    state.SetLabel ("graph, " + std::to_string (traceCount) + " + " + std::to_string (traceCount) + " traces of "
                    + std::to_string (bins / 1024) + "k bins");
}

void graphFrameArguments (benchmark::internal::Benchmark* b)
{
    b->Args ({ 0, 16384 });
    for (int traces : { 1, 8, 32 })
        for (int bins : { 16384, 65536 })
            b->Args ({ traces, bins });
}

/** The message thread's side of one repaint request while the render thread draws 8 + 8
    traces of 64k bins. */
void repaintRequest (benchmark::State& state)
{
    GraphOnScreen screen (8, 65536);
    if (! screen.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    const double start = threadSeconds();
    for (auto _ : state)
    {
        screen.graph.clearFrameRendered();
        screen.graph.repaintGraph();
    }
    const double cpu = threadSeconds() - start;
    state.counters["message_thread_us"] = benchmark::Counter (cpu * 1e6 / (double) std::max<benchmark::IterationCount> (1, state.iterations()));
}
}

BENCHMARK (graphFrame)->Apply (graphFrameArguments)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
BENCHMARK (repaintRequest)->Unit (benchmark::kMicrosecond)->MinTime (0.5);
