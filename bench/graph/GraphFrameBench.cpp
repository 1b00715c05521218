// The whole graph's frame at 1600 x 1000 (its views with a spectrum plot above a magnitude
// plot, the readout strip and the border) on the OpenGL render thread, by trace count and bin
// count: 64k bins within 1.3 x the 16k frame. And what a repaint request costs the message
// thread (the live view asks 24 times a second): well under 1 ms.

#include "GraphBenchSupport.h"

#include "graph/CGraph.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
std::unique_ptr<CGraphPlot> makePlot (const juce::String& name, int kind)
{
    auto plot = std::make_unique<CGraphPlot> (name);
    plot->setPlotKind (kind);
    plot->setHeightShare (0.5f);
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
    return plot;
}

/** A graph on the desktop with "Spectrum1" above "Magnitude1", each drawing that many traces,
    whose context has made its fonts. Message thread. */
class GraphOnScreen
{
public:
    GraphOnScreen (int traceCount, int bins)
    {
        auto view = std::make_unique<CGraphView> ("ViewLive");
        view->addPlot (makePlot ("Spectrum1", CGraphPlot::spectrumKind));
        view->addPlot (makePlot ("Magnitude1", CGraphPlot::magnitudeKind));
        view->setPlotKindAt (CGraphPlot::spectrumKind, 0);
        view->setPlotKindAt (CGraphPlot::magnitudeKind, 1);
        graph.addView (std::move (view));
        for (int i = 0; i < traceCount; ++i)
        {
            graph.addTrace ("ViewLive", makeTrace (i, bins, false));
            graph.addTrace ("ViewLive", makeTrace (i, bins, true));
        }
        graph.setBounds (0, 0, frameWidth, frameHeight);
        graph.addToDesktop (0);
        graph.setVisible (true);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! isReady() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    ~GraphOnScreen()
    {
        graph.removeFromDesktop();
    }

    bool isReady() const { return graph.getFontHeights()[0] > 0.0f; }

    CGraph graph { "GraphLive" };
};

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
