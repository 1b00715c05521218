// The whole program left running, as a sound engineer leaves it for a day: its resident memory
// over a long run. Two cases, each in a program started afresh: the main window shown with no
// measurement ("idleWindow"), and a tab of one live 16k transfer function on the generator's
// loopback with pink noise, started from the control bar ("liveTransferFunction"). Each runs for
// --soak_minutes (30 unless given; a short run checks the set-up); after a warm-up of a fifth of
// that, at most two minutes, the resident set (VmRSS) and its anonymous part (RssAnon) are read
// every 10 s. Reported: resident memory after the warm-up ("rss_start_MB"), its growth to the end
// ("growth_MB") and the least-squares slope over the whole measured span ("slope_MB_per_h").
// Each minute's reading is printed as it comes. Needs the display and JACK server of the test
// command (see README).

#include "ProgramSetup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{
using namespace vantor::test;
using namespace vantor::bench;

double soakMinutes = 30.0;

/** A field of /proc/<pid>/status in kB ("VmRSS", "RssAnon"); -1 when unreadable. */
double statusKilobytes (pid_t pid, const juce::String& field)
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString()))
        if (line.startsWith (field + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
    return -1.0;
}

/** Least-squares slope of y over x. */
double slope (const std::vector<double>& x, const std::vector<double>& y)
{
    const auto n = (double) x.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double denominator = n * sxx - sx * sx;
    return denominator != 0.0 ? (n * sxy - sx * sy) / denominator : 0.0;
}

/** Watches the running program for the soak's length and fills the counters; false when it
    ended meanwhile. */
bool soak (benchmark::State& state, RunningApp& app, const char* name)
{
    const double totalSeconds = soakMinutes * 60.0;
    const double warmUpSeconds = std::min (120.0, totalSeconds / 5.0);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [&] { return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0; };
    std::vector<double> times, rss;
    double anonStart = -1.0, anonEnd = -1.0;
    for (double next = warmUpSeconds; next <= totalSeconds; next += 10.0)
    {
        while (elapsed() < next)
            juce::Thread::sleep (200);
        const auto resident = statusKilobytes (app.getPid(), "VmRSS") / 1024.0;
        const auto anonymous = statusKilobytes (app.getPid(), "RssAnon") / 1024.0;
        if (resident < 0.0)
            return false;
        times.push_back (next / 3600.0);
        rss.push_back (resident);
        anonEnd = anonymous;
        if (anonStart < 0.0)
            anonStart = anonymous;
        if (((int) next) % 60 == 0)
            std::printf ("  %s %5.1f min: resident %.1f MB (anonymous %.1f MB)\n", name, next / 60.0, resident, anonymous);
        std::fflush (stdout);
    }
    if (rss.empty())
        return false;
    state.counters["rss_start_MB"] = rss.front();
    state.counters["rss_end_MB"] = rss.back();
    state.counters["growth_MB"] = rss.back() - rss.front();
    state.counters["anon_growth_MB"] = anonEnd - anonStart;
    state.counters["slope_MB_per_h"] = slope (times, rss);
    state.counters["minutes"] = soakMinutes;
    return true;
}

void idleWindow (benchmark::State& state)
{
    ScopedFreshHome home;
    RunningApp app;
    if (waitForMainWindow().isEmpty())
        return state.SkipWithError ("no main window");
    for (auto _ : state)
        if (! soak (state, app, "idle"))
            return state.SkipWithError ("the program ended during the soak");
    screenshotOfWindow ("root", artefacts, "soakIdleEnd");
    app.quit();
}
BENCHMARK (idleWindow)->Iterations (1)->Unit (benchmark::kSecond);

void liveTransferFunction (benchmark::State& state)
{
    ScopedFreshHome home;
    if (! prepareTransferFunctionTab (workingConfiguration (home)))
        return state.SkipWithError ("the program did not write its configuration");
    RunningApp app;
    if (startTransferTab (state).isEmpty())
        return;
    for (auto _ : state)
        if (! soak (state, app, "transfer"))
            return state.SkipWithError ("the program ended during the soak");
    screenshotOfWindow ("root", artefacts, "soakTransferEnd");
    app.quit();
}
BENCHMARK (liveTransferFunction)->Iterations (1)->Unit (benchmark::kSecond);
}

int main (int argc, char** argv)
{
    // Our own flag first: the framework's parser refuses flags it does not know.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--soak_minutes=", 15) == 0)
            soakMinutes = std::max (0.5, std::atof (argv[i] + 15));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
