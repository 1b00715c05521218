#pragma once

#include "FakeTrace.h"

#include "graph/CGraph.h"

#include <cmath>
#include <ctime>
#include <memory>

namespace vantor::bench
{
constexpr int frameWidth = 1600, frameHeight = 1000;

/** CPU seconds of the calling thread (the render thread's own work, not the wait for it). */
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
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

}
