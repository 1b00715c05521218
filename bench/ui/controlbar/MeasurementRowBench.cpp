// What a measurement row costs: a level report (level thread) and a tracked-delay report
// (tracking thread), each with the allocations it makes, and the message thread's tick of 32
// rows whose measurements run. Goals: each report well under 1 us with no allocation; one
// tick of all 32 rows under 0.5 ms. The data manager runs on a temporary home with one
// 32-channel source; every measurement's module runs its thread (no device feeds it).

#include "AllocationCounting.h"
#include "TemporaryHomeMain.h"

#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "ui/controlbar/CMeasurementCtrl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int rowCount = 32;
const juce::String deviceName { "Bench Interface" };

struct Bench
{
    Bench()
    {
        auto& manager = *CDataMgr::getInstance();
        juce::StringArray names;
        juce::Array<int> indices;
        for (int channel = 0; channel < rowCount; ++channel)
        {
            names.add ("In " + juce::String (channel + 1));
            indices.add (channel);
        }
        auto source = std::make_unique<SourceRecord> ("Bench", deviceName);
        source->rebuildChannels (names, indices, {}, {}, {});
        manager.addSource (std::move (source));
        auto* group = manager.createGroup ("Vantor", "Tab", {});
        for (int i = 0; i < rowCount; ++i)
        {
            const bool response = i % 2 == 1;
            const auto name = "M" + juce::String (i);
            manager.createMeasurement ("Tab", response ? 1 : 0, 16384, name, "Bench", names[i], response ? "Bench" : "",
                                       response ? names[0] : "");
            const auto id = group->findMeasurementByName (name)->getId();
            manager.prepareMathModule (id);
            auto* live = dynamic_cast<CMeasurementLive*> (group->findMeasurementById (id));
            live->getMathModule()->setRunning (true);
            ids.add (id);
            rows.add (new CMeasurementCtrl (response ? 1 : 0, juce::Uuid (group->getUuidString()), id, nullptr));
            rows.getLast()->refresh();
        }
    }

    ~Bench()
    {
        rows.clear();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    }

    juce::StringArray ids;
    juce::OwnedArray<CMeasurementCtrl> rows;
};

std::unique_ptr<Bench> theBench;

Bench& bench()
{
    if (theBench == nullptr)
        theBench = std::make_unique<Bench>();
    return *theBench;
}

// Level thread: one report of the row's own channel.
void soundLevel (benchmark::State& state)
{
    auto& row = *bench().rows[1];
    const juce::String device (deviceName);
    const long before = allocationCount.load();
    float level = -20.0f;
    for (auto _ : state)
    {
        row.soundLevel (device, 1, level, false);
        level = level > -10.0f ? -20.0f : level + 0.1f;
    }
    state.counters["allocations"] = (double) (allocationCount.load() - before);
}

// Tracking thread: one delay report while the row's timer runs (as it does while measuring).
void delayChanged (benchmark::State& state)
{
    auto& row = *bench().rows[1];
    const auto id = bench().ids[1];
    const long before = allocationCount.load();
    float delay = 0.0f;
    for (auto _ : state)
    {
        row.delayChanged (id, delay);
        delay += 0.02f;
    }
    state.counters["allocations"] = (double) (allocationCount.load() - before);
}

// Message thread: one 42 ms tick of every row, each with a new level to show.
void tickOfRunningRows (benchmark::State& state)
{
    auto& rows = bench().rows;
    float level = -30.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < rows.size(); ++i)
            rows[i]->soundLevel (deviceName, i, level, false);
        for (auto* row : rows)
            row->timerCallback();
        level = level > -10.0f ? -30.0f : level + 1.0f;
    }
    int running = 0;
    for (auto* row : rows)
        running += row->isRunning() ? 1 : 0;
    state.counters["running_rows"] = running;
}
}

BENCHMARK (soundLevel);
BENCHMARK (delayChanged);
BENCHMARK (tickOfRunningRows)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-row-bench", [] { theBench.reset(); });
}
