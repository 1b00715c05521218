// The cost of drawing: one frame (render and glFinish) of a 1600 x 1000 plot on the OpenGL
// render thread, by plot kind, trace count and bin count. A frame should cost what its pixels
// cost, not its points: 64k bins within 1.3 x the 16k frame at every trace count.
//
// The whole graph's frame and the repaint request are in GraphFrameBench.cpp.
//
//   Xvfb :99 -screen 0 1600x1000x24 & DISPLAY=:99 LIBGL_ALWAYS_SOFTWARE=1 build-release/bin/vantor_bench_graph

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
/** A top-level component whose OpenGL context runs the benchmark loops on its render thread. */
class Canvas : public juce::Component, public juce::OpenGLRenderer
{
public:
    Canvas()
    {
        context.setRenderer (this);
        context.setComponentPaintingEnabled (false);
        context.attachTo (*this);
        setBounds (0, 0, frameWidth, frameHeight);
        addToDesktop (0);
        setVisible (true);
    }
    ~Canvas() override { context.detach(); }

    void newOpenGLContextCreated() override
    {
        labels.load (labelGlyphs);
        plotText.load (plotGlyphs);
        ready = true;
    }
    void renderOpenGL() override {}
    void openGLContextClosing() override
    {
        labels.releaseTextures();
        plotText.releaseTextures();
    }

    // Made on the message thread before the context starts.
    const std::shared_ptr<const GlyphAtlas> labelGlyphs = GlyphAtlas::make (juce::Font (13.0f));
    const std::shared_ptr<const GlyphAtlas> plotGlyphs = GlyphAtlas::make (juce::Font (15.0f, juce::Font::bold));
    juce::OpenGLContext context;
    COpenGLText labels, plotText;
    std::atomic<bool> ready { false };
};

Canvas* canvas = nullptr;

void frame (benchmark::State& state)
{
    const bool magnitude = state.range (0) == 2;
    const int traceCount = (int) state.range (1);
    const int bins = (int) state.range (2);

    CGraphPlot plot (magnitude ? "Magnitude1" : "Spectrum1");
    plot.setPlotKind (magnitude ? CGraphPlot::magnitudeKind : CGraphPlot::spectrumKind);
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
    plot.setWidth ((float) frameWidth);
    plot.setHeight ((float) frameHeight);
    plot.setShown (true);
    CGraphPlot::TraceList traces;
    for (int i = 0; i < traceCount; ++i)
        traces.push_back (makeTrace (i, bins, magnitude));

    double cpu = 0.0;
    int vertices = 0;
    canvas->context.executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        plot.setLabelTextRenderer (&canvas->labels);
        plot.setPlotTextRenderer (&canvas->plotText);
        glEnable (GL_BLEND);
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        std::vector<CursorRecord> readouts;
        // The first frame makes the per-trace caches; the measured ones reuse them.
        plot.render (800.0f, 500.0f, &traces, &readouts, nullptr);
        glFinish();
        const double start = threadSeconds();
        for (auto _ : state)
        {
            readouts.clear();
            plot.render (800.0f, 500.0f, &traces, &readouts, nullptr);
            glFinish();
        }
        cpu = threadSeconds() - start;
        vertices = plot.getMaxVerticesPerTrace();
    }, true);

    state.counters["render_thread_ms"] = benchmark::Counter (cpu * 1000.0 / (double) std::max<benchmark::IterationCount> (1, state.iterations()));
    state.counters["vertices_per_column"] = (double) vertices / (double) plot.innerWidth();
    state.SetLabel (juce::String (magnitude ? "magnitude" : "spectrum").toStdString() + ", " + std::to_string (traceCount)
                    + " traces of " + std::to_string (bins / 1024) + "k bins");
}

void frameArguments (benchmark::internal::Benchmark* b)
{
    for (int kind : { 0, 2 })
    {
        b->Args ({ kind, 0, 16384 });
        for (int traces : { 1, 8, 32 })
            for (int bins : { 16384, 65536 })
                b->Args ({ kind, traces, bins });
    }
}
}

BENCHMARK (frame)->Apply (frameArguments)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);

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
    Canvas window;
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
