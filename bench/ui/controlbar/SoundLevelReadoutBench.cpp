// What one 125 ms tick of the SPL readout costs the message thread: reading the record from
// the engine, the overload, colour and lamp rules, and painting the area (186 x 82) as the
// repaint it asks for does. Goal: well under 1 ms. The readout meters channel 0 of the
// always-present loopback device; the engine hands out a level that moves and a clip every
// eighth tick, so the overload path runs too (the ledger's own reading is measured in the
// SPL engine's benchmarks).

#include "TemporaryHomeMain.h"

#include "app/ConfigStore.h"
#include "app/SoundLevelMeterModel.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "spl/SPLEngine.h"
#include "spl/BroadbandMeterSPLMeterModel.h"
#include "ui/controlbar/panels/CSoundLevelCtrl.h"

#include <benchmark/benchmark.h>

namespace
{
/** The real engine, with readings the bench makes up instead of the level store's. */
class MovingLevelEngine : public SPLEngine
{
public:
    bool getValue (int, int, ISPLMetric* metric) const override
    {
        ++ticks;
        metric->setValue (70.0f + (float) (ticks % 40));
        metric->setMaximum (110.0f);
        metric->setInstant (65.0f + (float) (ticks % 30));
        metric->setClipTime (ticks / 8);
        return true;
    }

    mutable juce::int64 ticks = 0;
};

struct Bench
{
    Bench()
    {
        auto source = std::make_unique<SourceRecord> ("Bench", "Generator");
        source->rebuildChannels ({ "Mic" }, { 0 }, { 94.0f }, {}, {});
        source->setIgnored (false);
        CDataMgr::getInstance()->addSource (std::move (source));
        area.setEngine (&engine);
        area.setModel (model.get());
        area.setSplTypeModel (model.get());
        area.setModel (&alarms);
        model->setSplType (SPLMetricId::splAFast);
        model->setInput ("Bench", "Mic", 0);
    }

    ~Bench()
    {
        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        ConfigStore::deleteInstance();
    }

    MovingLevelEngine engine;
    std::unique_ptr<SoundLevelMeterModel> model = SoundLevelMeterModel::create();
    BroadbandMeter::SPLMeterModel alarms;
    CSoundLevelCtrl area { "SPL" };
    juce::Image canvas { juce::Image::ARGB, CSoundLevelCtrl::preferredWidth, CSoundLevelCtrl::preferredHeight, true };
};

std::unique_ptr<Bench> theBench;

void readoutTick (benchmark::State& state)
{
    if (theBench == nullptr)
        theBench = std::make_unique<Bench>();
    auto& bench = *theBench;
    if (! bench.area.getMeter().isMetering())
        return state.SkipWithError ("the readout does not meter the loopback input");
    for (auto _ : state)
    {
        bench.area.getMeter().refresh();
        juce::Graphics g (bench.canvas);
        bench.area.paintEntireComponent (g, false);
    }
    state.counters["level_text_length"] = bench.area.getMeter().getLevelText().length();
}
}

BENCHMARK (readoutTick)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-spl-readout-bench", [] { theBench.reset(); });
}
