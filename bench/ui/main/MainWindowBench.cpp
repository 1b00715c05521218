// Switching a main window of 900 x 600 from the live view to the impulse-response view and
// back, as the "i" and "r" keys do: the switch itself and the repaint of the window that
// follows it on the message thread (goal < 100 ms each way). The graph's OpenGL frame is drawn
// on its own thread afterwards and is not part of it. The data manager and the configuration
// live in a temporary home; nothing is started.

#include "TemporaryHomeMain.h"

#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"
#include "commands/CommandManager.h"
#include "ui/main/CMainWindow.h"

#include <X11/Xlib.h>

#include <chrono>

namespace
{
double millisecondsOf (const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

void viewSwitch (benchmark::State& state)
{
    CDataMgr::getInstance()->createGroup (CDataMgr::mainWindowName, "Bench", {});
    CMainWindow window (CDataMgr::mainWindowName);
    window.setVisible (true);
    auto& content = window.getContent();
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (200); };
    settle();
    const auto repaintNow = [&] { if (auto* peer = window.getPeer()) peer->performAnyPendingRepaintsNow(); };

    double toImpulse = 0.0, toLive = 0.0;
    for (auto _ : state)
    {
        toImpulse += millisecondsOf ([&] { content.showImpulseView(); repaintNow(); });
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        toLive += millisecondsOf ([&] { content.showLiveView(); repaintNow(); });
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    const auto count = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["live_to_impulse_ms"] = toImpulse / count;
    state.counters["impulse_to_live_ms"] = toLive / count;
    state.SetLabel ("900 x 600 main window, switch and repaint, each way");
}
}

BENCHMARK (viewSwitch)->Unit (benchmark::kMillisecond)->Iterations (20);

int main (int argc, char** argv)
{
    // On a fresh virtual display the framework sets a window property with an atom nobody
    // interned yet, which Xlib's default handler turns into an exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-bench-window", []
    {
        CGraphMgr::deleteInstance();
        CommandManager::deleteInstance();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    });
}
