// The impulse-response view's costs while it is shown, with a room decay in the master and the
// log plot. The message thread's side of one 60 ms repaint tick (goal: well under 1 ms). One
// frame of the view at 1600 x 1000 with an impulse of 65536 and, alternately, one of 524288
// samples: the CPU time of the process per frame and the large frame over the small one (goal
// <= 1.3: drawing costs the pixels, not the samples). The configuration lives in a temporary
// home; nothing is started.

#include "GraphBenchSupport.h"
#include "ImpulseTestSupport.h"
#include "TemporaryHomeMain.h"

#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"
#include "commands/CommandManager.h"
#include "ui/main/CImpulseComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <X11/Xlib.h>

using namespace juce::gl;
using namespace vantor::bench;

namespace
{
/** An impulse view on the desktop at the frame size with a decay of n samples. */
class ImpulseViewOnScreen
{
public:
    explicit ImpulseViewOnScreen (int n)
    {
        auto x = vantor::test::reverberantImpulse (0.8, n, 48000.0, 0.01);
        for (auto& v : x)
            v *= 0.1;
        view.getAnalysis().loadImpulse (48000.0f, x.data(), n, 24);
        view.impulseArrived (true, "decay.wav");
        view.setBounds (0, 0, frameWidth, frameHeight);
        view.addToDesktop (0);
        view.setVisible (true);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! isReady() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    ~ImpulseViewOnScreen() { view.removeFromDesktop(); }

    bool isReady() const { return isGraphReady (*view.getGraph()); }

    /** One frame on the render thread, measured there. */
    void measureFrame (FrameTimes& times)
    {
        auto& graph = *view.getGraph();
        graph.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
        {
            times.measure ([&]
            {
                graph.renderOpenGL();
                glFinish();
            });
        }, true);
    }

    CImpulseComponent view { "CompIR" };
};

void impulseViewFrame (benchmark::State& state)
{
    ImpulseViewOnScreen small (65536);
    ImpulseViewOnScreen large (524288);
    if (! small.isReady() || ! large.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    // The views' own timers are stopped: only the measured frames are drawn.
    small.view.stopTimer (CImpulseComponent::repaintTimer);
    large.view.stopTimer (CImpulseComponent::repaintTimer);
    FrameTimes warmUp, times64k, times512k;
    small.measureFrame (warmUp);
    large.measureFrame (warmUp);
    alternate (state, [&] { small.measureFrame (times64k); }, [&] { large.measureFrame (times512k); });

    state.counters["cpu_ms_64k"] = times64k.cpuMs();
    state.counters["cpu_ms_512k"] = times512k.cpuMs();
    state.counters["cpu_ratio"] = times64k.cpuMs() > 0.0 ? times512k.cpuMs() / times64k.cpuMs() : 0.0;
    state.counters["render_thread_ms_64k"] = times64k.renderThreadMs();
    state.counters["render_thread_ms_512k"] = times512k.renderThreadMs();
    state.SetLabel ("impulse view 1600 x 1000: IRMaster, IRLog1; a decay of 65536, then 524288 samples");
}

/** The message thread's side of the view's 60 ms tick while the graph draws. */
void impulseViewTick (benchmark::State& state)
{
    ImpulseViewOnScreen screen (524288);
    if (! screen.isReady())
    {
        state.SkipWithError ("no OpenGL context");
        return;
    }
    screen.view.stopTimer (CImpulseComponent::repaintTimer);
    juce::MultiTimer& tick = screen.view;
    const double start = threadSeconds();
    for (auto _ : state)
        tick.timerCallback (CImpulseComponent::repaintTimer);
    const double cpu = threadSeconds() - start;
    state.counters["message_thread_ms"] = benchmark::Counter (cpu * 1e3 / (double) std::max<benchmark::IterationCount> (1, state.iterations()));
}
}

BENCHMARK (impulseViewFrame)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (impulseViewTick)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

int main (int argc, char** argv)
{
    // On a fresh virtual display the framework sets a window property with an atom nobody
    // interned yet, which Xlib's default handler turns into an exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-bench-impulse", []
    {
        CGraphMgr::deleteInstance();
        CommandManager::deleteInstance();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    });
}
