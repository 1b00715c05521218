// The cost of the SPL history plot: a frame should cost what its pixels cost, not the length of
// the log (13 sources of 600,000 points within 1.5 x the frame of 13 sources of 1,000), a new
// row costs one conversion per source, a view change refills every source once, and a new row of
// a shown live log with its statistics over the whole week costs the parser's thread what the
// sort of the span costs.
//
//   Xvfb :99 -screen 0 1600x1000x24 & DISPLAY=:99 LIBGL_ALWAYS_SOFTWARE=1 build-release/bin/vantor_bench_spl_ui

#include "ui/spl/SPLHistoryAnalysisComponent.h"
#include "ui/spl/SPLHistoryPlotComponent.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <ctime>
#include <random>

using namespace SPLHistory;

namespace
{
constexpr int frameWidth = 1600, frameHeight = 1000, sourceCount = 13;
constexpr juce::int64 start = 1796000000000;   // a day in 2026, ms

/** CPU seconds of the calling thread, or of the whole process (the render thread and the
    software renderer's own rasteriser threads; the message thread waits meanwhile). */
double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

constexpr int weekRows = 600000;   // a week of one-second rows, near enough

/** Thirteen metrics of one week-long log of that many rows (a row a second for 600,000, every
    ten minutes for 1,000), over one slow walk of the room's level: the Fast maxima spread most
    from row to row, the Slow ones less, the Leq values hardly at all (a moving average). Logs of
    any length show the same week, so a frame draws the same picture. */
std::vector<std::unique_ptr<DataSource>> makeSources (int points, bool rowSpread = true)
{
    std::vector<std::unique_ptr<DataSource>> sources;
    std::mt19937 random (11);
    std::normal_distribution<float> step (0.0f, 0.05f), unit (0.0f, 1.0f);
    std::vector<float> room ((size_t) weekRows);
    float walk = 60.0f;
    for (auto& level : room)
        level = walk = juce::jlimit (40.0f, 85.0f, walk + step (random));
    const int stride = weekRows / points;
    for (int s = 0; s < sourceCount; ++s)
    {
        auto source = std::make_unique<DataSource>();
        source->setMetricId (2 << s);
        source->setInterval (stride);
        source->setColour (juce::Colour::fromHSV ((float) s / (float) sourceCount, 0.8f, 1.0f, 1.0f));
        const float spread = ! rowSpread ? 0.0f : s < 4 ? 1.5f : s < 7 ? 0.8f : 0.02f;
        for (int i = 0; i < points; ++i)
            source->addPoint (start + (juce::int64) i * stride * 1000, room[(size_t) (i * stride)] + (float) s + spread * unit (random), false);
        sources.push_back (std::move (source));
    }
    return sources;
}

/** A top-level window holding the plot, on the screen so that its context exists. */
struct Host
{
    Host()
    {
        window.setBounds (0, 0, frameWidth, frameHeight);
        window.addAndMakeVisible (plot);
        plot.setBounds (window.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! plot.hasContext() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    ~Host()
    {
        while (sources.size() > 0)
            sources.remove (sources[0]);
        window.removeFromDesktop();
    }

    void show (const std::vector<std::unique_ptr<DataSource>>& data, juce::int64 viewEnd)
    {
        for (const auto& source : data)
            sources.add (source.get());
        plot.setView ({ start, viewEnd }, { 30.0f, 100.0f });
    }

    juce::Component window;
    DataSourceArray sources;
    PlotComponent plot { sources };
};

Host* host = nullptr;

void frame (benchmark::State& state)
{
    const int points = (int) state.range (0);
    const bool rowSpread = state.range (1) != 0;
    const auto data = makeSources (points, rowSpread);
    host->show (data, start + (juce::int64) weekRows * 1000);

    double cpu = 0.0, processCpu = 0.0;
    host->plot.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        // The first frame uploads the lines; the measured ones draw them.
        host->plot.renderOpenGL();
        juce::gl::glFinish();
        const double begin = cpuSeconds (CLOCK_THREAD_CPUTIME_ID), processBegin = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        for (auto _ : state)
        {
            host->plot.renderOpenGL();
            juce::gl::glFinish();
        }
        cpu = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - begin;
        processCpu = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processBegin;
    }, true);

    int vertices = 0;
    for (int i = 0; i < sourceCount; ++i)
        vertices = std::max (vertices, host->plot.getNumLineVertices (i));
    const auto frames = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["render_thread_ms"] = benchmark::Counter (cpu * 1000.0 / frames);
    state.counters["all_threads_ms"] = benchmark::Counter (processCpu * 1000.0 / frames);
    state.counters["vertices_per_column"] = (double) vertices / (double) host->plot.getNumColumns();
    state.SetLabel ("13 sources of " + std::to_string (points) + " points" + (rowSpread ? "" : ", no spread from row to row"));
    for (const auto& source : data)
        host->sources.remove (source.get());
}

void appendRow (benchmark::State& state)
{
    // A week-long log in a view that still has room on the right: each row lands in the plot.
    constexpr int points = 600000;
    auto data = makeSources (points);
    host->show (data, start + (juce::int64) points * 1000 * 2);
    juce::int64 time = start + (juce::int64) points * 1000;
    for (auto _ : state)
    {
        for (auto& source : data)
            source->addPoint (time, 60.0f, true);
        time += 1000;
    }
    state.SetLabel ("one row to 13 sources of 600,000 points");
    for (const auto& source : data)
        host->sources.remove (source.get());
}

void newRowWithStatistics (benchmark::State& state)
{
    // One new row of a shown live log. The parser's thread: the row joins the 13 sources (and
    // the plot), the view is kept (it has room on the right), and the front metric's statistics
    // are taken again over the whole span. The message thread, once a frame: the four values
    // shown, the analysis row painted. Logs of 1,000 rows and of a week (600,000 rows) in one
    // run, so their ratio is read from one table.
    const int points = (int) state.range (0);
    auto data = makeSources (points);
    const juce::int64 interval = data[0]->getLatestTime() - data[0]->getTime (data[0]->getNumPoints() - 2);
    host->show (data, data[0]->getLatestTime() + (juce::int64) points * interval);

    AnalysisComponent analysis;
    analysis.setBounds (0, 0, frameWidth, 60);
    analysis.addToDesktop (0);
    analysis.setVisible (true);
    auto* peer = analysis.getPeer();

    juce::int64 time = data[0]->getLatestTime() + interval;
    double parserCpu = 0.0, messageCpu = 0.0;
    for (auto _ : state)
    {
        double begin = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        for (auto& source : data)
            source->addPoint (time, 60.0f + (float) (time / interval % 7), true);
        host->plot.setView (host->plot.getTimeRange(), host->plot.getLevelRange());
        analysis.analyse (data[0].get(), { data[0]->getEarliestTime(), data[0]->getLatestTime() });
        time += interval;
        parserCpu += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - begin;

        begin = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        while (analysis.isShowingPending())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        if (peer != nullptr)
            peer->performAnyPendingRepaintsNow();
        messageCpu += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - begin;
    }
    const auto rows = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["parser_thread_ms"] = benchmark::Counter (parserCpu * 1000.0 / rows);
    state.counters["message_thread_ms"] = benchmark::Counter (messageCpu * 1000.0 / rows);
    state.SetLabel ("one row to 13 sources of " + std::to_string (points) + " points, statistics over the whole log");
    analysis.removeFromDesktop();
    for (const auto& source : data)
        host->sources.remove (source.get());
}

void refillAfterViewChange (benchmark::State& state)
{
    constexpr int points = 600000;
    auto data = makeSources (points);
    const auto end = start + (juce::int64) points * 1000;
    host->show (data, end);
    bool zoomed = false;
    for (auto _ : state)
    {
        zoomed = ! zoomed;
        host->plot.setView ({ zoomed ? start + 3600 * 1000 : start, end }, { 30.0f, 100.0f });
    }
    state.SetLabel ("13 sources of 600,000 points");
    for (const auto& source : data)
        host->sources.remove (source.get());
}
}

BENCHMARK (frame)->ArgsProduct ({ { 1000, 60000, 600000 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (appendRow)->Unit (benchmark::kMicrosecond);
BENCHMARK (newRowWithStatistics)->Arg (1000)->Arg (600000)->Unit (benchmark::kMillisecond);
BENCHMARK (refillAfterViewChange)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // On a fresh virtual display the framework sets a window property with an atom nobody
    // interned yet, which Xlib's default handler turns into an exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    benchmark::Initialize (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    {
        Host window;
        if (! window.plot.hasContext())
        {
            std::fprintf (stderr, "no OpenGL context: run under a display (Xvfb) with LIBGL_ALWAYS_SOFTWARE=1\n");
            return 1;
        }
        host = &window;
        benchmark::RunSpecifiedBenchmarks();
        host = nullptr;
    }
    return 0;
}
