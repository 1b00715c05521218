// The whole process as a user runs it: 1, 8 and 32 live 16k transfer functions made and
// started by the data manager on a JACK server's device (each with its two signal meters),
// the generator's pink noise wired from our output to both inputs, and a reader that takes
// every new result as a graph would. Counted over 20 s: the processor time of all the
// process's threads per transfer function as a share of one core, results per second per
// transfer function, and the process's threads.
//
// Needs a JACK server, e.g.
//     jackd --no-realtime -n bench -d dummy -r 48000 -p 1024 &
//     JACK_DEFAULT_SERVER=bench build-release/bin/vantor_bench_live_transfer

#include "JackPorts.h"
#include "JackBenchSession.h"
#include "TemporaryHomeMain.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "engine/CMathModuleResponse.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double measuredSeconds = 20.0;
constexpr int settleMs = 3000;
constexpr int readerPeriodMs = 10;
constexpr const char* tab = "Bench";

double processSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

int threadCount()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("Threads:", 0) == 0)
            return std::stoi (line.substr (8));
    return 0;
}

double loadAverage()
{
    std::ifstream load ("/proc/loadavg");
    double oneMinute = 0.0;
    load >> oneMinute;
    return oneMinute;
}

/** The devices, the data manager, the generator playing pink noise on the server's device,
    made once for every benchmark. */
class LiveSession
{
public:
    static LiveSession& get()
    {
        static LiveSession session;
        made = true;
        return session;
    }

    static void shutDown()
    {
        if (made && get().ready)
            closeJackBenchSession();
    }

    juce::String error;

    /** Makes and starts count transfer functions of the inputs 1 against 2 at 16k; their ids. */
    juce::StringArray start (int count, bool tracking)
    {
        auto& manager = *CDataMgr::getInstance();
        const auto channels = manager.getSourceChannelNames ("system");
        juce::StringArray ids;
        for (int i = 0; i < count && error.isEmpty(); ++i)
        {
            const auto name = "TF " + juce::String (++madeMeasurements);
            if (! manager.createMeasurement (tab, 1, 16384, name, "system", channels[0], "system", channels[1]))
            {
                error = "the data manager refused a transfer function";
                break;
            }
            const auto id = manager.findGroup (tab)->findMeasurementByName (name)->getId();
            const auto refusal = manager.startMeasurement (id);
            if (refusal.isNotEmpty())
                error = "start refused: " + refusal;
            if (tracking)
                manager.setDelayTracking (true, id);
            ids.add (id);
        }
        return ids;
    }

    static void stop (const juce::StringArray& ids)
    {
        for (const auto& id : ids)
            CDataMgr::getInstance()->stopMeasurementById (id);
    }

private:
    LiveSession()
    {
        error = openJackBenchSession();
        if (error.isNotEmpty())
            return;
        ready = true;   // from here on there is something to shut down
        auto& manager = *CDataMgr::getInstance();
        if (manager.createGroup ("Vantor", tab, {}) == nullptr || manager.getSourceChannelNames ("system").size() < 2)
        {
            error = "no JACK device \"system\" with two inputs";
            return;
        }
        if (! SignalGeneratorEngine::getInstance()->turnOn())
        {
            error = "the generator did not start";
            return;
        }
    }

    inline static bool made = false;
    int madeMeasurements = 0;
    bool ready = false;
};

/** Takes every module's newest result every 10 ms, as a graph's timer would, for the given
    time; returns the results that were new. */
long readResults (const std::vector<CMathModuleResponse*>& modules, double seconds)
{
    std::vector<std::shared_ptr<CDataSetResponse>> last (modules.size());
    long fresh = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (readerPeriodMs);
        for (size_t i = 0; i < modules.size(); ++i)
            if (auto set = modules[i]->getDataSet(); set != nullptr && set != last[i])
            {
                last[i] = std::move (set);
                ++fresh;
            }
    }
    return fresh;
}

/** The noise on both inputs, beside the server's silent capture. */
void wireNoiseToInputs()
{
    const auto output = vantor::test::findOwnPort (":out_1");
    for (const auto* input : { ":in_1", ":in_2" })
        if (const auto port = vantor::test::findOwnPort (input); output.isNotEmpty() && port.isNotEmpty())
            vantor::test::runJackTool ("jack_connect", output, port);
}

void liveTransferFunctions (benchmark::State& state)
{
    auto& session = LiveSession::get();
    if (session.error.isNotEmpty())
    {
        state.SkipWithError (session.error.toRawUTF8());
        return;
    }

    const int count = (int) state.range (0);
    const bool tracking = state.range (1) != 0;
    const auto ids = session.start (count, tracking);
    if (session.error.isNotEmpty())
    {
        state.SkipWithError (session.error.toRawUTF8());
        LiveSession::stop (ids);
        return;
    }
    wireNoiseToInputs();

    std::vector<CMathModuleResponse*> modules;
    for (const auto& id : ids)
        if (auto* live = dynamic_cast<CMeasurementLive*> (CDataMgr::getInstance()->findGroup (tab)->findMeasurementById (id)))
            if (auto* module = dynamic_cast<CMathModuleResponse*> (live->getMathModule()))
                modules.push_back (module);

    readResults (modules, settleMs / 1000.0);

    double cpu = 0.0, wall = 0.0;
    long results = 0;
    int threads = 0;
    for (auto _ : state)
    {
        threads = threadCount();
        const double cpuStart = processSeconds();
        const double wallStart = juce::Time::getMillisecondCounterHiRes();
        results = readResults (modules, measuredSeconds);
        wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        cpu = processSeconds() - cpuStart;
        state.SetIterationTime (wall);
    }

    state.counters["cpu_per_tf_pct"] = 100.0 * cpu / wall / count;
    state.counters["process_pct"] = 100.0 * cpu / wall;
    state.counters["updates_per_s"] = (double) results / wall / (double) std::max<size_t> (1, modules.size());
    state.counters["threads"] = threads;
    state.counters["load_1min"] = loadAverage();

    LiveSession::stop (ids);
}
}

BENCHMARK (liveTransferFunctions)
    ->ArgNames ({ "tfs", "tracking" })
    ->ArgsProduct ({ { 1, 8, 32 }, { 0, 1 } })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv, "vantor_bench_live", [] { LiveSession::shutDown(); });
}
