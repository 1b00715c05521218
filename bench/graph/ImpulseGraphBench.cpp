// The spectrograph history and the impulse plots, at 1600 x 1000 on the OpenGL render thread:
//  - spectrographPush: a row pushed into a full history, with the heap allocations it makes
//    (none once the history is full);
//  - spectrographFrame: the live spectrograph's frame with 1000 and 2000 rows held, under 1,
//    8 and 32 spectrum traces (the front one draws) of 16k and 64k bins, a new row each frame
//    as live data bring: a row is drawn in pixel columns, so 64k bins within 1.3 x of 16k;
//  - spectrographStripsVersusTexture: the live spectrograph's frame as it is drawn now (its rows'
//    slices kept in a ring texture, one new slice uploaded, one textured quad) against the
//    frame as it was drawn before (every row shown drawn again as a quad strip, a vertex pair a
//    pixel column, coloured per vertex), 1000 rows held, a new row each frame, 16k and 64k bins;
//    both alternate in one run, strips_over_texture is the before over the after in process CPU,
//    empty_cpu_ms the same plot's frame without rows (background, grid and labels);
//  - impulseLogFrame: "IRLog1" with 1, 8 and 32 impulse traces of 16k and 64k samples after
//    the first frame (which makes the per-trace caches): 64k within 1.3 x of 16k.
// ms per frame are the medians of the counters ms_16k and ms_64k; ratio is 64k over 16k.

#include "../support/AllocationCounting.h"
#include "GraphBenchSupport.h"
#include "ImpulseTestSupport.h"
#include "TraceTestSupport.h"

#include "engine/CImpulseAnalysis.h"
#include "graph/CColorMap.h"
#include "graph/CGraphPlot.h"
#include "traces/CTraceImpulse.h"
#include "traces/CTraceSpectrum.h"

#include <benchmark/benchmark.h>

#include <deque>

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

/** The frame as it was drawn before the texture: the rows shown drawn again each frame as
    quad strips over the pixel columns, each column the maximum of its bins, coloured per
    vertex (the columns of a row reduced once, when it arrives). Drawn over a plot of the same
    size with no rows, so that both frames hold the same background, grid and labels. */
struct SpectrographStrips
{
    SpectrographStrips (int bins, int rows) : plot (plotOfKind ("Spectrograph1", CGraphPlot::spectrographKind)), bins (bins), rows (rows)
    {
        colours.buildLookupTable();
        newRow = levelsOf (bins, rows);
    }

    /** Render thread, after the plot's first frame (its axes laid out): where the columns lie,
        then the rows held. */
    void planColumns()
    {
        const auto visible = plot->getVisibleX();
        const float pixel = plot->pixelWidthInUnits();
        float lastX = -1.0e9f;
        for (int k = 0; k < bins; ++k)
        {
            const float x = plot->toNormalX ((float) k * 48000.0f / (float) ((bins - 1) * 2));
            if ((x <= lastX + pixel && k < bins - 1) || x < visible.getStart() - pixel || x > visible.getEnd() + pixel)
                continue;
            ends.push_back (k + 1);
            columnX.push_back (x);
            lastX = x;
        }
        for (int r = 0; r < rows; ++r)
            history.push_front (reduce (levelsOf (bins, r)));
    }

    std::vector<double> reduce (const std::vector<double>& levels) const
    {
        std::vector<double> columns (ends.size());
        int bin = 0;
        for (size_t c = 0; c < ends.size(); ++c)
        {
            double highest = -1.0e9;
            for (; bin < ends[c]; ++bin)
                highest = std::max (highest, levels[(size_t) bin]);
            columns[c] = highest;
        }
        return columns;
    }

    CColorF colourOf (double level)
    {
        if (level > -30.0)
            return { 1.0f, 1.0f, 1.0f, 1.0f };
        if (level < -66.0)
            return { 0.0f, 0.0f, 0.0f, 1.0f };
        return colours.colourAt (level, -66.0, -30.0);
    }

    /** Render thread. */
    void frame()
    {
        history.push_front (reduce (newRow));
        history.pop_back();
        plot->render (800.0f, 500.0f, &noTraces, nullptr, nullptr);
        const float height = plot->innerHeight(), slice = (float) plot->getSliceHeight();
        const auto visible = plot->getVisibleX();
        glViewport ((GLint) plot->innerLeft(), (GLint) plot->innerBottom(), (GLsizei) plot->innerWidth(), (GLsizei) height);
        glMatrixMode (GL_PROJECTION);
        glLoadIdentity();
        glOrtho (visible.getStart(), visible.getEnd(), 0.0, height, -1.0, 1.0);
        glMatrixMode (GL_MODELVIEW);
        glLoadIdentity();
        glShadeModel (GL_SMOOTH);
        const int shown = std::min ((int) history.size(), (int) std::ceil (height / slice));
        for (int k = 0; k < shown; ++k)
        {
            const auto& row = history[(size_t) k];
            const auto& above = k + 1 < (int) history.size() ? history[(size_t) k + 1] : row;
            const float y0 = (float) k * slice, y1 = y0 + slice;
            glBegin (GL_QUAD_STRIP);
            for (size_t c = 0; c < columnX.size(); ++c)
            {
                const auto low = colourOf (row[c]), high = colourOf (above[c]);
                glColor4f (low.red, low.green, low.blue, 1.0f);
                glVertex2f (columnX[c], y0);
                glColor4f (high.red, high.green, high.blue, 1.0f);
                glVertex2f (columnX[c], y1);
            }
            glEnd();
        }
        glShadeModel (GL_FLAT);
        glFinish();
    }

    std::unique_ptr<CGraphPlot> plot;
    CGraphPlot::TraceList noTraces;
    int bins, rows;
    CColorMap colours;
    std::deque<std::vector<double>> history;
    std::vector<double> newRow;
    std::vector<int> ends;
    std::vector<float> columnX;
};

void spectrographStripsVersusTexture (benchmark::State& state)
{
    const int fftSize = (int) state.range (0), rows = 1000;
    Spectrograph texture (1, fftSize, rows);
    SpectrographStrips strips (fftSize / 2 + 1, rows);
    FrameTimes textureTimes, stripTimes, emptyTimes;
    canvas->context.executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        for (auto* plot : { texture.plot.get(), strips.plot.get() })
        {
            plot->setLabelTextRenderer (&canvas->labels);
            plot->setPlotTextRenderer (&canvas->plotText);
        }
        texture.start (rows);
        strips.plot->render (800.0f, 500.0f, &strips.noTraces, nullptr, nullptr);
        strips.planColumns();
        alternate (state, [&] { textureTimes.measure ([&] { texture.frame (true); }); },
                   [&] {
                       stripTimes.measure ([&] { strips.frame(); });
                       emptyTimes.measure ([&] { strips.plot->render (800.0f, 500.0f, &strips.noTraces, nullptr, nullptr); glFinish(); });
                   });
        texture.plot->releaseGraphicsResources();
    }, true);
    state.counters["texture_ms"] = textureTimes.wallMs();
    state.counters["strips_ms"] = stripTimes.wallMs();
    state.counters["texture_cpu_ms"] = textureTimes.cpuMs();
    state.counters["strips_cpu_ms"] = stripTimes.cpuMs();
    state.counters["texture_render_thread_ms"] = textureTimes.renderThreadMs();
    state.counters["strips_render_thread_ms"] = stripTimes.renderThreadMs();
    state.counters["empty_cpu_ms"] = emptyTimes.cpuMs();
    state.counters["strips_over_texture"] = textureTimes.cpuMs() > 0.0 ? stripTimes.cpuMs() / textureTimes.cpuMs() : 0.0;
    state.SetLabel (std::to_string (fftSize / 1024) + "k FFT, " + std::to_string (rows) + " rows held, a new row each frame");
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
BENCHMARK (spectrographStripsVersusTexture)->Arg (16384)->Arg (65536)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (impulseLogFrame)->Arg (1)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
