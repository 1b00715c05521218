// The cursor readout's share of a graph frame and the cost of colour picking: the graph's
// views (Spectrum1 above Magnitude1, N + N traces of 16k or 64k bins) drawn with the mouse in
// the magnitude plot, the readout built and painted in the strip; and the same frame with
// picking armed over empty plot area, so that the pixel under the cursor is read back before
// and after every trace. Goals: the readout under 5 % of a frame; an armed frame within 2x.

#include "GraphBenchSupport.h"

#include "graph/CGraphReadout.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
void readoutFrame (benchmark::State& state)
{
    const bool armed = state.range (2) != 0;
    auto screen = showGraph (state, (int) state.range (0), (int) state.range (1));
    if (screen == nullptr)
        return;
    auto* view = screen->graph.findView ("ViewLive");
    auto* plot = view->findPlot ("Magnitude1");
    CGraphReadout readout;
    readout.setWidth ((float) frameWidth);
    readout.setY ((float) (frameHeight - CGraph::readoutHeight));
    // The mouse over the magnitude plot, above its traces (around 0 dB): empty area.
    const float mouseX = plot->innerLeft() + plot->innerWidth() * 0.6f;
    const float mouseY = plot->innerBottom() + plot->innerHeight() * 0.95f;
    if (armed)
        plot->setMouseDown (mouseX, mouseY, true);

    double cpu = 0.0, readoutCpu = 0.0;
    int items = 0;
    screen->graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        const juce::ScopedLock sl (screen->graph.getLock());
        const auto frame = [&] (bool measureReadout)
        {
            glClear (GL_COLOR_BUFFER_BIT);
            view->draw (mouseX, mouseY);
            glFinish();
            // The strip without items was painted before the readout existed: what the items
            // add is their building (the draw built them; once more times it) and their texts.
            CGraphReadout::Items none;
            double start = threadSeconds();
            readout.paint (none);
            glFinish();
            const double emptyStrip = threadSeconds() - start;
            start = threadSeconds();
            view->buildReadout (mouseX, mouseY);
            auto built = view->takeReadoutItems();
            items = (int) built.size();
            readout.paint (built);
            glFinish();
            if (measureReadout)
                readoutCpu += juce::jmax (0.0, threadSeconds() - start - emptyStrip);
        };
        frame (false);
        const double start = threadSeconds();
        for (auto _ : state)
            frame (true);
        cpu = threadSeconds() - start;
    }, true);

    const double frames = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["render_thread_ms"] = benchmark::Counter (cpu * 1000.0 / frames);
    state.counters["readout_pct"] = benchmark::Counter (cpu > 0.0 ? 100.0 * readoutCpu / cpu : 0.0);
    state.counters["items"] = benchmark::Counter (items);
    // Still armed at the end: every measured frame read the pixel before and after each trace.
    state.counters["armed"] = benchmark::Counter (plot->isPickingArmed() ? 1.0 : 0.0);
    state.SetLabel (std::string (armed ? "picking armed, " : "") + graphTracesText (state));
}

void readoutArguments (benchmark::internal::Benchmark* b)
{
    for (int armed : { 0, 1 })
        for (int traces : { 1, 8, 32 })
            for (int bins : { 16384, 65536 })
                b->Args ({ traces, bins, armed });
}
}

BENCHMARK (readoutFrame)->Apply (readoutArguments)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
