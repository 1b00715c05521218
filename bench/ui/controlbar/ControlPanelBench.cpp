// What the live control panels cost on the message thread: a group control making the rows of
// a tab of 32 measurements anew (goal < 20 ms), and one trace-order message (kind 1, "ZOrder")
// reaching a spectrum and a transfer-function panel of 16 rows each, with the refreshes it
// causes on the next message-loop turn (goal < 2 ms). The data manager runs on a temporary
// home with one 32-channel source; nothing is started.

#include "TemporaryHomeMain.h"

#include "app/ChangeMessageHub.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "data/SourceRecord.h"
#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/controlbar/panels/CFatChannelResponse.h"
#include "ui/controlbar/panels/CFatChannelSpectrum.h"
#include "ui/controlbar/panels/CGroupCtrl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace juce
{
// The framework's own step of its Linux message loop: runs one queued message, if any.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int channelCount = 32;

/** Two tabs: "Spectra" of 32 spectra, "Mixed" of 16 spectra and 16 transfer functions. */
struct Bench
{
    Bench()
    {
        auto& manager = *CDataMgr::getInstance();
        juce::StringArray names;
        juce::Array<int> indices;
        for (int channel = 0; channel < channelCount; ++channel)
        {
            names.add ("In " + juce::String (channel + 1));
            indices.add (channel);
        }
        auto source = std::make_unique<SourceRecord> ("Bench", "Bench Interface");
        source->rebuildChannels (names, indices, {}, {}, {});
        manager.addSource (std::move (source));
        spectra = manager.createGroup ("Vantor", "Spectra", {});
        mixed = manager.createGroup ("Vantor", "Mixed", {});
        for (int i = 0; i < channelCount; ++i)
        {
            manager.createMeasurement ("Spectra", 0, 4096, "S" + juce::String (i), "Bench", names[i], {}, {});
            const bool response = i % 2 == 1;
            manager.createMeasurement ("Mixed", response ? 1 : 0, 16384, "M" + juce::String (i), "Bench", names[i],
                                       response ? "Bench" : "", response ? names[0] : "");
        }
        ui = std::make_unique<Panels>();
        for (auto* panel : { &ui->spectrumPanel, &ui->responsePanel })
            panel->selectGroup (juce::Uuid (mixed->getUuidString()));
    }

    ~Bench()
    {
        ui.reset();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    }

    MeasurementGroup* spectra = nullptr;
    MeasurementGroup* mixed = nullptr;

    /** As the control bar holds them (no graph to follow). */
    struct Panels
    {
        CFatChannelSpectrum spectrumStrip { nullptr };
        CFatChannelResponse responseStrip { nullptr };
        CGroupCtrl spectrumRows { 0, nullptr };
        CGroupCtrl responseRows { 1, nullptr };
        CCtrlPanel spectrumPanel { "Spectrum Control Panel", &spectrumStrip, &spectrumRows, 0 };
        CCtrlPanel responsePanel { "Response Control Panel", &responseStrip, &responseRows, 1 };
        CGroupCtrl rebuilt { 0, nullptr };
    };
    std::unique_ptr<Panels> ui;
};

std::unique_ptr<Bench> theBench;

Bench& bench()
{
    if (theBench == nullptr)
        theBench = std::make_unique<Bench>();
    return *theBench;
}

void runQueuedMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Message thread: the 32 rows of a tab deleted and made anew.
void rebuildRows (benchmark::State& state)
{
    auto& rows = bench().ui->rebuilt;
    rows.setGroup (juce::Uuid (bench().spectra->getUuidString()));
    for (auto _ : state)
        rows.rebuildRows();
    state.counters["rows"] = rows.getRowNames().size();
}

// Message thread: a graph's trace-order message delivered, then the refreshes it defers.
void traceOrderMessage (benchmark::State& state)
{
    auto& ui = *bench().ui;
    runQueuedMessages();
    CChangeMsg message (CChangeMsg::kindAppearance);
    message.setValue ("ZOrder", {});
    for (auto _ : state)
    {
        ChangeMessageHub::getInstance()->sendChangeMessage (message);
        runQueuedMessages();
    }
    state.counters["rows"] = ui.spectrumRows.getRowNames().size() + ui.responseRows.getRowNames().size();
}
}

BENCHMARK (rebuildRows)->Unit (benchmark::kMillisecond);
BENCHMARK (traceOrderMessage)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-panel-bench", [] { theBench.reset(); });
}
