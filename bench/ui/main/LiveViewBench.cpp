// The live view's costs while it is shown. The message thread's side of one repaint tick (the
// view's 42 ms timer; goal < 0.1 ms). One frame of the view at 1600 x 1000 ("LIRLIN" above
// "Magnitude1" above "Phase1", the data bar and the control bar beside the graph) with one
// live transfer function of 16k bins and, alternately, one of 256k bins: the CPU time of the
// process per frame (the render thread and the software renderer's threads; goal <= 10 ms,
// that is <= 25 % of one core at 24 frames a second) and the 256k frame over the 16k one
// (goal <= 1.2: the curves are reduced to the pixel columns). The view shown with its own
// timer: the process's CPU time per frame and the share of a core it takes. The data manager
// and the configuration live in a temporary home; nothing is started.

#include "GraphBenchSupport.h"
#include "TemporaryHomeMain.h"

#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"
#include "commands/CommandManager.h"
#include "ui/main/CLiveComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <X11/Xlib.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
/** A live view on the desktop at the frame size, its graph showing the transfer function's
    three plots with one trace of that many bins. Message thread. */
class LiveViewOnScreen
{
public:
    explicit LiveViewOnScreen (int bins) : trace (std::make_shared<ResponseWithImpulse> (0, bins))
    {
        view.setBounds (0, 0, frameWidth, frameHeight);
        view.setNumPlots (2);
        view.setPlotKindAt (CGraphPlot::magnitudeKind, 0);
        view.setPlotKindAt (CGraphPlot::phaseKind, 1);
        view.setLiveIRVisible (true, CGraphPlot::liveImpulseLinearKind);
        view.getGraph()->addTrace ("ViewLive", trace);
        view.addToDesktop (0);
        view.setVisible (true);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! isReady() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    ~LiveViewOnScreen() { view.removeFromDesktop(); }

    bool isReady() const { return isGraphReady (*view.getGraph()); }

    /** One frame on the render thread, measured there; the trace has new data, as a live
        one has at every frame. */
    void measureFrame (FrameTimes& times)
    {
        auto& graph = *view.getGraph();
        graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
        {
            trace->markChanged();
            times.measure ([&]
            {
                graph.renderOpenGL();
                glFinish();
            });
        }, true);
    }

    CLiveComponent view { "Live" };

private:
    std::shared_ptr<ResponseWithImpulse> trace;
};

void liveViewFrame (benchmark::State& state)
{
    LiveViewOnScreen small (16384);
    LiveViewOnScreen large (262144);
    if (! small.isReady() || ! large.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    // The views' own timers are stopped: only the measured frames are drawn.
    small.view.stopTimer();
    large.view.stopTimer();
    FrameTimes warmUp, times16k, times256k;
    small.measureFrame (warmUp);
    large.measureFrame (warmUp);
    alternate (state, [&] { small.measureFrame (times16k); }, [&] { large.measureFrame (times256k); });

    state.counters["cpu_ms_16k"] = times16k.cpuMs();
    state.counters["cpu_ms_256k"] = times256k.cpuMs();
    state.counters["cpu_ratio"] = times16k.cpuMs() > 0.0 ? times256k.cpuMs() / times16k.cpuMs() : 0.0;
    state.counters["render_thread_ms_16k"] = times16k.renderThreadMs();
    state.counters["render_thread_ms_256k"] = times256k.renderThreadMs();
    state.counters["core_share_16k_at_24fps"] = times16k.cpuMs() * 24.0 / 1000.0;
    state.SetLabel ("live view 1600 x 1000: LIRLIN, Magnitude1, Phase1; one transfer function of 16k, then 256k bins");
}

/** The view shown as the program shows it, its own 42 ms timer asking for the frames and the
    message loop painting the bars beside the graph: the process's CPU time (every thread) per
    frame drawn and the frames a second, one second an iteration. */
void liveViewShown (benchmark::State& state)
{
    LiveViewOnScreen screen (16384);
    if (! screen.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    auto& graph = *screen.view.getGraph();
    double cpu = 0.0, seconds = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        const int firstFrame = graph.getFrameCount();
        const double startCpu = clockSeconds (CLOCK_PROCESS_CPUTIME_ID), start = clockSeconds (CLOCK_MONOTONIC);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        cpu += clockSeconds (CLOCK_PROCESS_CPUTIME_ID) - startCpu;
        seconds += clockSeconds (CLOCK_MONOTONIC) - start;
        frames += graph.getFrameCount() - firstFrame;
    }
    state.counters["frames_per_second"] = seconds > 0.0 ? frames / seconds : 0.0;
    state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu * 1000.0 / frames : 0.0;
    state.counters["core_share"] = seconds > 0.0 ? cpu / seconds : 0.0;
}

/** The message thread's side of the view's repaint tick while the graph draws. */
void liveViewTick (benchmark::State& state)
{
    LiveViewOnScreen screen (16384);
    if (! screen.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    screen.view.stopTimer();
    juce::Timer& tick = screen.view;
    const double start = threadSeconds();
    for (auto _ : state)
        tick.timerCallback();
    const double cpu = threadSeconds() - start;
    state.counters["message_thread_ms"] = benchmark::Counter (cpu * 1e3 / (double) std::max<benchmark::IterationCount> (1, state.iterations()));
}
}

BENCHMARK (liveViewFrame)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (liveViewShown)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (liveViewTick)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

int main (int argc, char** argv)
{
    // On a fresh virtual display the framework sets a window property with an atom nobody
    // interned yet, which Xlib's default handler turns into an exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-bench-live", []
    {
        CGraphMgr::deleteInstance();
        CommandManager::deleteInstance();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    });
}
