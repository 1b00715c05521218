#pragma once

#include "FakeTrace.h"

#include "graph/CGraph.h"
#include "graph/COpenGLText.h"

#include <juce_opengl/juce_opengl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vantor::bench
{
constexpr int frameWidth = 1600, frameHeight = 1000;

inline double clockSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

/** CPU seconds of the calling thread (the render thread's own work, not the wait for it). */
inline double threadSeconds() { return clockSeconds (CLOCK_THREAD_CPUTIME_ID); }

/** The frames of one size measured one by one: wall time, the render thread's CPU time, and
    the CPU time of the whole process (the render thread and the software renderer's threads,
    which rasterise what it hands them): what a frame costs the machine, whatever else the
    machine runs. Medians, so that a frame another process delayed does not count. */
class FrameTimes
{
public:
    /** Runs frame() (render and glFinish) on the render thread and keeps its times. */
    template <typename Frame>
    void measure (Frame&& frame)
    {
        const double process = clockSeconds (CLOCK_PROCESS_CPUTIME_ID), thread = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        frame();
        wall.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        renderThread.push_back (1000.0 * (threadSeconds() - thread));
        machine.push_back (1000.0 * (clockSeconds (CLOCK_PROCESS_CPUTIME_ID) - process));
    }

    double wallMs() const { return median (wall); }
    double renderThreadMs() const { return median (renderThread); }
    double cpuMs() const { return median (machine); }

private:
    static double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        const auto middle = values.begin() + (std::ptrdiff_t) values.size() / 2;
        std::nth_element (values.begin(), middle, values.end());
        return *middle;
    }

    std::vector<double> wall, renderThread, machine;
};

/** Runs one frame of each size per iteration (each measures itself), the order swapped
    every other time, so that both meet the same load on a shared machine and their ratio
    holds within one run. */
template <typename Frame16k, typename Frame64k>
void alternate (benchmark::State& state, Frame16k&& frame16k, Frame64k&& frame64k)
{
    bool smallFirst = true;
    for (auto _ : state)
    {
        if (smallFirst)
            frame16k();
        frame64k();
        if (! smallFirst)
            frame16k();
        smallFirst = ! smallFirst;
    }
}

/** The counters of a pair of frame sizes: ms per frame (median wall time), the render
    thread's and the process's CPU time per frame, and the 64k frame over the 16k one in each. */
inline void reportFrames (benchmark::State& state, const FrameTimes& small, const FrameTimes& large)
{
    state.counters["ms_16k"] = small.wallMs();
    state.counters["ms_64k"] = large.wallMs();
    state.counters["ratio"] = small.wallMs() > 0.0 ? large.wallMs() / small.wallMs() : 0.0;
    state.counters["render_thread_ms_16k"] = small.renderThreadMs();
    state.counters["render_thread_ms_64k"] = large.renderThreadMs();
    state.counters["render_thread_ratio"] = small.renderThreadMs() > 0.0 ? large.renderThreadMs() / small.renderThreadMs() : 0.0;
    state.counters["cpu_ms_16k"] = small.cpuMs();
    state.counters["cpu_ms_64k"] = large.cpuMs();
    state.counters["cpu_ratio"] = small.cpuMs() > 0.0 ? large.cpuMs() / small.cpuMs() : 0.0;
}

/** The same smooth spectrum at any resolution: a falling slope with a +-1 dB ripple; a
    transfer function lies around 0 dB with full coherence. */
inline std::shared_ptr<vantor::test::FakeTrace> makeTrace (int index, int bins, bool magnitude)
{
    auto trace = std::make_shared<vantor::test::FakeTrace> (juce::String (index) + (magnitude ? ":ResponseTrace" : ":SpectrumTrace"),
                                                            magnitude ? ITrace::responseKind : ITrace::spectrumKind,
                                                            juce::Colour::fromHSV ((float) index / 32.0f, 0.8f, 1.0f, 1.0f));
    const auto f = vantor::test::binFrequencies ((bins - 1) * 2);
    std::vector<double> values (f.size()), coherence (f.size(), 1.0);
    for (size_t k = 0; k < f.size(); ++k)
    {
        const double hz = juce::jmax (1.0, (double) f[k]);
        const double ripple = std::sin (std::log10 (hz) * 40.0);
        values[k] = (magnitude ? 0.0 : -40.0 - 3.0 * std::log2 (hz / 1000.0)) + ripple - 0.5 * (double) index;
    }
    trace->setXValues (f);
    trace->setData (magnitude ? ITrace::magnitudeData : ITrace::levelData, values);
    if (magnitude)
        trace->setData (ITrace::coherenceData, coherence);
    return trace;
}

inline std::unique_ptr<CGraphPlot> makePlot (const juce::String& name, int kind)
{
    auto plot = std::make_unique<CGraphPlot> (name);
    plot->setPlotKind (kind);
    plot->setHeightShare (0.5f);
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
    plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
    return plot;
}

/** A live transfer function (magnitude, phase, full coherence) with an 8192-sample live
    impulse response, whose time array is its own. */
class ResponseWithImpulse : public vantor::test::FakeTrace
{
public:
    static constexpr int samples = 8192;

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
        std::vector<double> impulse (samples);
        for (int i = 0; i < samples; ++i)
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

/** Whether the graph's context has made its fonts (it draws frames then). */
inline bool isGraphReady (const CGraph& graph) { return graph.getFontHeights()[0] > 0.0f; }

/** Shows the graph on the desktop at the frame size and waits (up to 20 s) until it is ready.
    Message thread. */
inline void putOnDesktop (CGraph& graph)
{
    graph.setBounds (0, 0, frameWidth, frameHeight);
    graph.addToDesktop (0);
    graph.setVisible (true);
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (! isGraphReady (graph) && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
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
        putOnDesktop (graph);
    }

    ~GraphOnScreen()
    {
        graph.removeFromDesktop();
    }

    bool isReady() const { return isGraphReady (graph); }

    CGraph graph { "GraphLive" };
};

/** A graph of that many traces of that many bins on the desktop; none, and the benchmark
    skipped, when it gets no OpenGL context. */
inline std::unique_ptr<GraphOnScreen> showGraph (benchmark::State& state, int traceCount, int bins)
{
    auto screen = std::make_unique<GraphOnScreen> (traceCount, bins);
    if (screen->isReady())
        return screen;
    state.SkipWithError ("no OpenGL context");
    return nullptr;
}

/** "8 + 8 traces of 64k bins" for a benchmark whose first two arguments are the trace count
    and the bins. */
inline std::string graphTracesText (const benchmark::State& state)
{
    const auto traceCount = std::to_string (state.range (0));
    return traceCount + " + " + traceCount + " traces of " + std::to_string (state.range (1) / 1024) + "k bins";
}

/** A top-level component whose OpenGL context runs the benchmark loops on its render thread. */
class PlotCanvas : public juce::Component, public juce::OpenGLRenderer
{
public:
    PlotCanvas()
    {
        context.setRenderer (this);
        context.setComponentPaintingEnabled (false);
        context.attachTo (*this);
        setBounds (0, 0, frameWidth, frameHeight);
        addToDesktop (0);
        setVisible (true);
    }
    ~PlotCanvas() override { context.detach(); }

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

/** The canvas main() made; the plot benchmarks run on its render thread. */
inline PlotCanvas* canvas = nullptr;

}
