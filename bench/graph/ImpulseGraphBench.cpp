// The spectrograph history and the impulse plots, at 1600 x 1000 on the OpenGL render thread:
//  - spectrographPush: a row pushed into a full history, with the heap allocations it makes
//    (none once the history is full);
//  - spectrographFrame: the live spectrograph's frame with 1000 and 2000 rows held, under 1,
//    8 and 32 spectrum traces (the front one draws) of 16k and 64k bins, a new row each frame
//    as live data bring: a row is drawn in pixel columns, so 64k bins within 1.3 x of 16k;
//  - impulseLogFrame: "IRLog1" with 1, 8 and 32 impulse traces of 16k and 64k samples after
//    the first frame (which makes the per-trace caches): 64k within 1.3 x of 16k.
// ms per frame are the medians of the counters ms_16k and ms_64k; ratio is 64k over 16k.

#include "../support/AllocationCounting.h"
#include "GraphBenchSupport.h"
#include "ImpulseTestSupport.h"
#include "TraceTestSupport.h"

#include "engine/CImpulseAnalysis.h"
#include "graph/CGraphPlot.h"
#include "traces/CTraceImpulse.h"
#include "traces/CTraceSpectrum.h"

#include <benchmark/benchmark.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
std::unique_ptr<CGraphPlot> plotOfKind (const juce::String& name, int kind)
{
    auto plot = makePlot (name, kind);
    plot->setHeightShare (1.0f);
    plot->setWidth ((float) frameWidth);
    plot->setHeight ((float) frameHeight);
    plot->setShown (true);
    return plot;
}

std::vector<double> levelsOf (int bins, int row)
{
    std::vector<double> levels ((size_t) bins);
    for (int k = 0; k < bins; ++k)
        levels[(size_t) k] = -60.0 + 30.0 * std::sin (0.001 * k + 0.05 * row);
    return levels;
}

void spectrographPush (benchmark::State& state)
{
    const int bins = (int) state.range (0);
    auto plot = plotOfKind ("Spectrograph1", CGraphPlot::spectrographKind);
    plot->setHistoryDepth (1000);
    const auto levels = levelsOf (bins, 0);
    for (int i = 0; i < 1000; ++i)
        plot->pushSpectrographRow (levels.data(), bins);
    const long before = allocationCount.load();
    for (auto _ : state)
        plot->pushSpectrographRow (levels.data(), bins);
    const long allocations = allocationCount.load() - before;
    state.counters["allocations_per_row"] = (double) allocations / (double) state.iterations();
    state.SetLabel (std::to_string (bins / 1024) + "k bins into a full history of 1000 rows");
}

/** A live spectrograph of that many spectrum traces, its history holding that many rows. */
struct Spectrograph
{
    Spectrograph (int traceCount, int fftSize, int rows) : plot (plotOfKind ("Spectrograph1", CGraphPlot::spectrographKind))
    {
        for (int i = 0; i < traceCount; ++i)
        {
            auto trace = std::make_shared<CTraceSpectrum> (juce::String (i) + ":SpectrumTrace", "Spectrum");
            trace->setDataSet (vantor::test::makeSpectrumSet (48000.0f, fftSize, [i] (int k) { return 1.0e-4 / (1.0 + k + i); }));
            trace->setOrigin (ITrace::live);
            traces.push_back (trace);
        }
        bins = fftSize / 2 + 1;
        plot->setHistoryDepth (rows);
        newRow = levelsOf (bins, rows);
    }

    /** Render thread: the first frame binds the front trace (its spectrum the first row),
        then the history is filled to the rows asked for. */
    void start (int rows)
    {
        frame (false);
        for (int r = 0; r < rows; ++r)
        {
            const auto levels = levelsOf (bins, r);
            plot->pushSpectrographRow (levels.data(), bins);
        }
    }

    /** Render thread. */
    void frame (bool withNewRow)
    {
        if (withNewRow)
            plot->pushSpectrographRow (newRow.data(), bins);
        plot->render (800.0f, 500.0f, &traces, nullptr, nullptr);
        glFinish();
    }

    std::unique_ptr<CGraphPlot> plot;
    CGraphPlot::TraceList traces;
    std::vector<double> newRow;
    int bins = 0;
};

void spectrographFrame (benchmark::State& state)
{
    const int rows = (int) state.range (0);
    const int traceCount = (int) state.range (1);
    Spectrograph small (traceCount, 32768, rows), large (traceCount, 131072, rows);
    FrameTimes times16k, times64k;
    canvas->context.executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        for (auto* s : { &small, &large })
        {
            s->plot->setLabelTextRenderer (&canvas->labels);
            s->plot->setPlotTextRenderer (&canvas->plotText);
            s->start (rows);
        }
        alternate (state, [&] { times16k.measure ([&] { small.frame (true); }); },
                   [&] { times64k.measure ([&] { large.frame (true); }); });
    }, true);
    reportFrames (state, times16k, times64k);
    state.counters["rows_held"] = large.plot->getHistorySize();
    state.SetLabel (std::to_string (rows) + " rows, " + std::to_string (traceCount) + " traces of 16k, then of 64k bins");
}

/** "IRLog1" over that many impulse traces of that many samples, each over its own analysis. */
struct ImpulseLog
{
    ImpulseLog (int traceCount, int samples) : plot (plotOfKind ("IRLog1", CGraphPlot::impulseLogKind))
    {
        for (int i = 0; i < traceCount; ++i)
        {
            auto analysis = std::make_unique<CImpulseAnalysis>();
            analysis->setComputeDecay (true);
            const auto x = vantor::test::reverberantImpulse (0.3 + 0.01 * i, samples, 48000.0, 0.01);
            analysis->loadImpulse (48000.0f, x.data(), samples, 24);
            auto trace = std::make_shared<CTraceImpulse> (analysis.get(), juce::String (i) + ":ImpulseTrace", "Impulse");
            CColorF colour;
            colour.setFromColour (juce::Colour::fromHSV ((float) i / 32.0f, 0.8f, 1.0f, 1.0f));
            trace->setColour (colour);
            trace->update();
            analyses.push_back (std::move (analysis));
            traces.push_back (trace);
        }
    }

    /** Render thread. */
    void frame()
    {
        readouts.clear();
        plot->render (800.0f, 500.0f, &traces, &readouts, nullptr);
        glFinish();
    }

    std::vector<std::unique_ptr<CImpulseAnalysis>> analyses;
    std::unique_ptr<CGraphPlot> plot;
    CGraphPlot::TraceList traces;
    std::vector<CursorRecord> readouts;
};

void impulseLogFrame (benchmark::State& state)
{
    const int traceCount = (int) state.range (0);
    ImpulseLog small (traceCount, 16384), large (traceCount, 65536);
    FrameTimes times16k, times64k;
    canvas->context.executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        for (auto* p : { &small, &large })
        {
            p->plot->setLabelTextRenderer (&canvas->labels);
            p->plot->setPlotTextRenderer (&canvas->plotText);
            p->frame();   // the first frame makes the per-trace caches
        }
        alternate (state, [&] { times16k.measure ([&] { small.frame(); }); }, [&] { times64k.measure ([&] { large.frame(); }); });
    }, true);
    reportFrames (state, times16k, times64k);
    state.SetLabel (std::to_string (traceCount) + " impulse traces of 16k, then of 64k samples");
}
}

BENCHMARK (spectrographPush)->Arg (16385)->Arg (65537)->Unit (benchmark::kMicrosecond);
BENCHMARK (spectrographFrame)->ArgsProduct ({ { 1000, 2000 }, { 1, 8, 32 } })->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (impulseLogFrame)->Arg (1)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
