// The cost of drawing: one frame (render and glFinish) of a 1600 x 1000 plot on the OpenGL
// render thread, by plot kind and trace count, at 16k and at 64k bins (0 traces: the empty
// frame, background, grid and labels, the floor). A frame should cost what its pixels cost,
// not its points: 64k bins within 1.3 x the 16k frame at every trace count ("ratio"). The
// traces are stored ones, whose reduced curves the plot keeps from frame to frame; the last
// argument 1 gives every trace new data at every frame, as live traces have (their reduction,
// about 1 ns a bin, then counts). The two sizes are drawn alternately, so that on a shared
// machine both meet the same load; repeat the run (--benchmark_repetitions) and read the
// medians.
//
// The whole graph's frame and the repaint request are in GraphFrameBench.cpp.
//
//   Xvfb :99 -screen 0 1600x1000x24 & DISPLAY=:99 LIBGL_ALWAYS_SOFTWARE=1 build-release/bin/vantor_bench_graph \
//       --benchmark_filter='^frame|graphFrame' --benchmark_repetitions=5 --benchmark_counters_tabular=true

#include "GraphBenchSupport.h"

#include "app/ApplicationCommands.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"
#include "graph/CGraphPlot.h"
#include "graph/COpenGLText.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cstdlib>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
/** A plot of that kind drawing that many traces of that many bins. */
struct PlotOnCanvas
{
    PlotOnCanvas (bool magnitude, int traceCount, int bins)
        : plot (magnitude ? "Magnitude1" : "Spectrum1")
    {
        plot.setPlotKind (magnitude ? CGraphPlot::magnitudeKind : CGraphPlot::spectrumKind);
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
        plot.setWidth ((float) frameWidth);
        plot.setHeight ((float) frameHeight);
        plot.setShown (true);
        for (int i = 0; i < traceCount; ++i)
            traces.push_back (makeTrace (i, bins, magnitude));
    }

    /** Render thread. Live: every trace has new data, as live traces have at every frame. */
    void frame (bool live)
    {
        if (live)
            for (auto& trace : traces)
                static_cast<vantor::test::FakeTrace&> (*trace).markChanged();
        readouts.clear();
        plot.render (800.0f, 500.0f, &traces, &readouts, nullptr);
        glFinish();
    }

    CGraphPlot plot;
    CGraphPlot::TraceList traces;
    std::vector<CursorRecord> readouts;
};

void frame (benchmark::State& state)
{
    const bool magnitude = state.range (0) == 2;
    const int traceCount = (int) state.range (1);
    const bool live = state.range (2) != 0;
    PlotOnCanvas small (magnitude, traceCount, 16384), large (magnitude, traceCount, 65536);

    FrameTimes times16k, times64k;
    canvas->context.executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        for (auto* p : { &small, &large })
        {
            p->plot.setLabelTextRenderer (&canvas->labels);
            p->plot.setPlotTextRenderer (&canvas->plotText);
        }
        glEnable (GL_BLEND);
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The first frames make the per-trace caches; the measured ones reuse them.
        small.frame (false);
        large.frame (false);
        alternate (state, [&] { times16k.measure ([&] { small.frame (live); }); },
                   [&] { times64k.measure ([&] { large.frame (live); }); });
    }, true);

    reportFrames (state, times16k, times64k);
    state.counters["vertices_per_column_16k"] = (double) small.plot.getMaxVerticesPerTrace() / (double) small.plot.innerWidth();
    state.counters["vertices_per_column_64k"] = (double) large.plot.getMaxVerticesPerTrace() / (double) large.plot.innerWidth();
    state.SetLabel (std::string (magnitude ? "magnitude" : "spectrum") + ", " + std::to_string (traceCount)
                    + (live ? " live" : "") + " traces of 16k, then of 64k bins");
}

void frameArguments (benchmark::internal::Benchmark* b)
{
    for (int kind : { 0, 2 })
    {
        for (int traces : { 0, 1, 8, 32 })
            b->Args ({ kind, traces, 0 });
        b->Args ({ kind, 32, 1 });
    }
}
}

// A pair of frames (16k and 64k) per iteration; the counters give each frame.
BENCHMARK (frame)->Apply (frameArguments)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);

int main (int argc, char** argv)
{
    // As in the test programs: on a fresh virtual display the framework sets a window property
    // with an atom nobody interned yet, which Xlib's default handler turns into an exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    // The live view's builder reads the configuration and makes the data manager: in a home of
    // their own.
    const auto home = juce::File::createTempFile ("vantor-bench-graph");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    benchmark::Initialize (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    PlotCanvas window;
    canvas = &window;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (! window.ready && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (! window.ready)
    {
        std::fprintf (stderr, "no OpenGL context: run under a display (Xvfb) with LIBGL_ALWAYS_SOFTWARE=1\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    canvas = nullptr;
    CGraphMgr::deleteInstance();
    CDataMgr::deleteInstance();
    ConfigStore::deleteInstance();
    // The graphs' command manager listens to the desktop: it goes before the framework.
    deleteApplicationCommandManager();
    home.deleteRecursively();
    return 0;
}
