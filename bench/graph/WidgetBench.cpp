// The widgets' share of a graph frame: the graph's views (Spectrum1 above Magnitude1, N + N
// traces of 16k or 64k bins) carrying the widgets the view builders give them (the two
// spectrograph-limit sliders and the view choice on the spectrum, the coherence-blanking
// slider and a trace stack on the magnitude plot), drawn with the mouse over the magnitude
// plot and no button held, so that every frame runs the selection pass that finds the widget
// under the mouse (a test of the cursor against the quads the last frame placed). Goal: the
// selection pass adds under 10 % to the frame.

#include "GraphBenchSupport.h"

#include "graph/CWidgetSlider.h"
#include "graph/CWidgetTraceStack.h"
#include "graph/CWidgetView.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
std::shared_ptr<CWidgetSlider> slider (const juce::String& name, const juce::String& plotName, double low, double high, double value, int flags)
{
    auto widget = std::make_shared<CWidgetSlider> (name, plotName);
    widget->setRangeY (low, high);
    widget->setValueY (value, false);
    widget->setColour ({ 0.75f, 0.75f, 0.75f, 1.0f });
    widget->setLayoutFlags (flags);
    widget->setPositionedByValue (false, true);
    return widget;
}

void widgetFrame (benchmark::State& state)
{
    auto screen = showGraph (state, (int) state.range (0), (int) state.range (1));
    if (screen == nullptr)
        return;
    auto* view = screen->graph.findView ("ViewLive");
    auto* spectrum = view->findPlot ("Spectrum1");
    auto* magnitude = view->findPlot ("Magnitude1");
    spectrum->addWidget (slider ("SpectroRangeMin", "Spectrum1", -200.0, 0.0, -66.0, 2), CGraphPlot::spectroMinRole);
    spectrum->addWidget (slider ("SpectroRangeMax", "Spectrum1", -200.0, 0.0, -30.0, 2), CGraphPlot::spectroMaxRole);
    auto choice = std::make_shared<CWidgetView> ("WidgetView", "Spectrum1");
    choice->setItems ({ "RTA", "Spectrograph", "Phase", "Magnitude" }, 0);
    spectrum->addWidget (choice, 0);
    magnitude->addWidget (slider ("CohBlanking", "Magnitude1", 0.0, 1.0, 0.3, 4), CGraphPlot::coherenceBlankingRole);
    auto stack = std::make_shared<CWidgetTraceStack> ("WidgetTraceStack:Magnitude1", "Magnitude1");
    stack->setText ("Response 1");
    magnitude->addWidget (stack, CGraphPlot::traceStackRole);

    // The mouse over the magnitude plot's traces, away from every widget.
    const float mouseX = magnitude->innerLeft() + magnitude->innerWidth() * 0.6f;
    const float mouseY = magnitude->innerBottom() + magnitude->innerHeight() * 0.5f;

    double wallMs = 0.0, selectionMs = 0.0, cpu = 0.0;
    screen->graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        const juce::ScopedLock sl (screen->graph.getLock());
        const auto frame = [&]
        {
            glClear (GL_COLOR_BUFFER_BIT);
            view->draw (mouseX, mouseY);
            glFinish();
        };
        frame();   // the textures are made here
        const double start = threadSeconds();
        for (auto _ : state)
        {
            const double frameStart = juce::Time::getMillisecondCounterHiRes();
            frame();
            wallMs += juce::Time::getMillisecondCounterHiRes() - frameStart;
            selectionMs += spectrum->getSelectionPassMs() + magnitude->getSelectionPassMs();
        }
        cpu = threadSeconds() - start;
    }, true);

    const double frames = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["frame_ms"] = benchmark::Counter (wallMs / frames);
    state.counters["render_thread_ms"] = benchmark::Counter (cpu * 1000.0 / frames);
    state.counters["selection_ms"] = benchmark::Counter (selectionMs / frames);
    // What the selection pass adds to the frame without it.
    state.counters["selection_pct"] = benchmark::Counter (wallMs > selectionMs ? 100.0 * selectionMs / (wallMs - selectionMs) : 0.0);
    state.SetLabel (graphTracesText (state));
}

void widgetArguments (benchmark::internal::Benchmark* b)
{
    for (int traces : { 1, 8, 32 })
        for (int bins : { 16384, 65536 })
            b->Args ({ traces, bins });
}
}

BENCHMARK (widgetFrame)->Apply (widgetArguments)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (1.0);
