// The whole graph's frame at 1600 x 1000 (its views with a spectrum plot above a magnitude
// plot, the readout strip and the border) on the OpenGL render thread, by trace count, at 16k
// and at 64k bins, drawn alternately: 64k bins within 1.3 x the 16k frame ("ratio"). And what
// a repaint request costs the message thread (the live view asks 24 times a second): well
// under 1 ms.

#include "GraphBenchSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
/** One frame of the graph on its render thread, measured there. Message thread. */
void measureFrame (GraphOnScreen& screen, FrameTimes& times)
{
    screen.graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        times.measure ([&]
        {
            screen.graph.renderOpenGL();
            glFinish();
        });
    }, true);
}

void graphFrame (benchmark::State& state)
{
    const int traceCount = (int) state.range (0);
    auto small = showGraph (state, traceCount, 16384);
    auto large = small != nullptr ? showGraph (state, traceCount, 65536) : nullptr;
    if (large == nullptr)
        return;

    // The first frames make the per-trace caches; the measured ones reuse them.
    FrameTimes warmUp, times16k, times64k;
    measureFrame (*small, warmUp);
    measureFrame (*large, warmUp);
    alternate (state, [&] { measureFrame (*small, times16k); }, [&] { measureFrame (*large, times64k); });

    reportFrames (state, times16k, times64k);
    state.SetLabel ("graph, " + std::to_string (traceCount) + " + " + std::to_string (traceCount) + " traces of 16k, then of 64k bins");
}

/** The message thread's side of one repaint request while the render thread draws 8 + 8
    traces of 64k bins. */
void repaintRequest (benchmark::State& state)
{
    auto screen = showGraph (state, 8, 65536);
    if (screen == nullptr)
        return;
    const double start = threadSeconds();
    for (auto _ : state)
    {
        screen->graph.clearFrameRendered();
        screen->graph.repaintGraph();
    }
    const double cpu = threadSeconds() - start;
    state.counters["message_thread_us"] = benchmark::Counter (cpu * 1e6 / (double) std::max<benchmark::IterationCount> (1, state.iterations()));
}
}

// A pair of frames (16k and 64k) per iteration; the counters give each frame.
BENCHMARK (graphFrame)->Arg (0)->Arg (1)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (repaintRequest)->Unit (benchmark::kMicrosecond)->MinTime (0.5);
