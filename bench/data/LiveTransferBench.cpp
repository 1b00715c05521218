// The whole process as a user runs it: 1, 8 and 32 live 16k transfer functions made and
// started by the data manager on a JACK server's device (each with its two signal meters),
// the generator's pink noise wired from our output to both inputs, and a reader that takes
// every new result as a graph's timer would, while the message thread runs the framework's own
// loop. Counted over 20 s: the processor time of all the process's threads per transfer
// function as a share of one core, results per second per transfer function, the process's
// threads, and the share of each part of the process (the message thread with the reader, the
// framework's timer thread, the meter thread, the JACK library's threads, the analysis
// modules' threads).
//
// Needs a JACK server, e.g.
//     jackd --no-realtime -n bench -d dummy -r 48000 -p 1024 &
//     JACK_DEFAULT_SERVER=bench build-release/bin/vantor_bench_live_transfer

#include "JackPorts.h"
#include "JackBenchSession.h"
#include "TemporaryHomeMain.h"
#include "ThreadCpuTimes.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "engine/CMathModuleResponse.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/timerfd.h>
#include <unistd.h>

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

/** The part of the process a thread belongs to, by its name: the JACK library's threads are not
    named and carry the process's own name. */
juce::String partOfThread (const juce::String& name)
{
    static const auto processName = juce::File ("/proc/self/comm").loadFileAsString().trim();
    if (name == "message (main)")
        return "dispatch";
    if (name == "JUCE Timer")
        return "timer";
    if (name == "ISoundLevel")
        return "meter";
    if (name == processName)
        return "jack";
    if (name.startsWith ("TF "))
        return "engine";
    return "other";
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

/** Counts the modules' new results, taken every 10 ms on the message thread as a graph's timer
    takes them. The message thread's loop itself sleeps until the next 10 ms deadline (a timer
    descriptor it polls beside the message queue), so the reader costs one wake-up a deadline and
    no timer thread. Made and deleted on the message thread. */
class ResultReader
{
public:
    explicit ResultReader (std::vector<CMathModuleResponse*> modulesToRead)
        : modules (std::move (modulesToRead)), last (modules.size()),
          deadlines (timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        const timespec period { 0, readerPeriodMs * 1000000L };
        const itimerspec every { period, period };
        timerfd_settime (deadlines, 0, &every, nullptr);
        juce::LinuxEventLoop::registerFdCallback (deadlines, [this] (int) { readNewResults(); });
    }

    ~ResultReader()
    {
        juce::LinuxEventLoop::unregisterFdCallback (deadlines);
        ::close (deadlines);
    }

    /** The results that were new since the last call. */
    long takeFreshCount() { return fresh.exchange (0); }

private:
    void readNewResults()
    {
        std::uint64_t expirations = 0;
        if (::read (deadlines, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations))
            return;
        for (size_t i = 0; i < modules.size(); ++i)
            if (auto set = modules[i]->getDataSet(); set != nullptr && set != last[i])
            {
                last[i] = std::move (set);
                ++fresh;
            }
    }

    const std::vector<CMathModuleResponse*> modules;
    std::vector<std::shared_ptr<CDataSetResponse>> last;
    const int deadlines;
    std::atomic<long> fresh { 0 };
};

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
    // The data manager is driven from the message thread, as in the program.
    juce::String error;
    const int count = (int) state.range (0);
    const bool tracking = state.range (1) != 0;
    juce::StringArray ids;
    std::unique_ptr<ResultReader> reader;
    onMessageThread ([&] {
        auto& session = LiveSession::get();
        if (session.error.isEmpty())
            ids = session.start (count, tracking);
        error = session.error;
    });
    if (error.isNotEmpty())
    {
        state.SkipWithError (error.toRawUTF8());
        onMessageThread ([&] { LiveSession::stop (ids); });
        return;
    }
    wireNoiseToInputs();

    onMessageThread ([&] {
        std::vector<CMathModuleResponse*> modules;
        for (const auto& id : ids)
            if (auto* live = dynamic_cast<CMeasurementLive*> (CDataMgr::getInstance()->findGroup (tab)->findMeasurementById (id)))
                if (auto* module = dynamic_cast<CMathModuleResponse*> (live->getMathModule()))
                    modules.push_back (module);
        reader = std::make_unique<ResultReader> (std::move (modules));
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (settleMs));
    reader->takeFreshCount();

    double cpu = 0.0, wall = 0.0;
    long results = 0;
    int threads = 0;
    std::map<juce::String, double> shares;
    for (auto _ : state)
    {
        threads = threadCount();
        const auto threadsStart = ownThreadSeconds();
        const double cpuStart = processSeconds();
        const double wallStart = juce::Time::getMillisecondCounterHiRes();
        std::this_thread::sleep_for (std::chrono::duration<double> (measuredSeconds));
        results = reader->takeFreshCount();
        wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        cpu = processSeconds() - cpuStart;
        shares = threadShares (threadsStart, ownThreadSeconds(), wall);
        state.SetIterationTime (wall);
    }

    std::map<juce::String, double> parts { { "dispatch", 0.0 }, { "timer", 0.0 }, { "meter", 0.0 }, { "jack", 0.0 }, { "engine", 0.0 } };
    for (const auto& [name, share] : shares)
    {
        const auto part = partOfThread (name);
        parts[part] += share;
        if (part != "engine" && share > 0.0)
            std::printf ("  %-24s %-8s %6.2f %% of one core\n", name.toRawUTF8(), part.toRawUTF8(), 100.0 * share);
    }
    std::printf ("  %-24s %-8s %6.2f %% of one core\n", "TF (every module)", "engine", 100.0 * parts["engine"]);
    double threadsTotal = 0.0;
    for (const auto& [part, share] : parts)
        threadsTotal += share;
    std::printf ("  %-24s %-8s %6.2f %% of one core\n", "(threads that ended)", "", 100.0 * (cpu / wall - threadsTotal));
    for (const auto& [part, share] : parts)
        state.counters[(part + "_pct").toStdString()] = 100.0 * share;

    state.counters["cpu_per_tf_pct"] = 100.0 * cpu / wall / count;
    state.counters["process_pct"] = 100.0 * cpu / wall;
    state.counters["updates_per_s"] = (double) results / wall / (double) std::max (1, ids.size());
    state.counters["threads"] = threads;
    state.counters["load_1min"] = loadAverage();

    onMessageThread ([&] {
        reader.reset();
        LiveSession::stop (ids);
    });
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
    return runBenchmarksBesideMessageLoop (argc, argv, "vantor_bench_live", [] { LiveSession::shutDown(); });
}
