// The measurement tree of the "Measurement Config" page rebuilt from 10 main windows with 10 tabs
// each and 20 measurements per tab (10 live spectra, 5 live transfer functions, 3 spectrum and
// 2 transfer-function averages): 2110 rows. Goal: a rebuild (with the selection kept) under
// 20 ms, so the Configurator opens and every change in the tree shows without a visible pause.
// The second figure adds painting the 400-pixel-high tree once; it costs its visible rows only.

#include "FixedWindows.h"
#include "TemporaryHomeMain.h"

#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "data/PairManager.h"
#include "data/SourceRecord.h"
#include "ui/configurator/ConfigMeasurementTree.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Fills the data manager with one 16-channel source and 100 tabs of measurements, hangs a tree on
// it, and times rebuilding that tree. The fixture is made by the first benchmark run that asks for
// it and shared by every later one, so the costly setup stays out of the timed loops. The rows add
// up as 10 windows + 100 tabs + 100 x 20 measurements = 2110.
constexpr int windowCount = 10, tabsPerWindow = 10;

juce::String windowName (int w) { return "Window " + juce::String (w + 1); }
juce::String tabName (int w, int t) { return "Tab " + juce::String (w + 1) + "." + juce::String (t + 1); }

struct Host : ConfigMeasurementTree::Listener
{
    void treeItemSelected (CGroupTreeItem&) override {}
    void treeItemOpennessChanged() override {}
    void treeTabRenamed (const juce::String&) override {}
    void treeDataChanged() override {}
    bool isCopyMode() override { return true; }
};

struct Bench
{
    Bench()
    {
        // This factory adds no device type, so it offers no audio hardware; it is installed before
        // the data manager is first asked for.
        CDAMgr::setDeviceTypeFactory ([] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
        auto& manager = *CDataMgr::getInstance();
        juce::StringArray channels;
        juce::Array<int> indices;
        for (int channel = 0; channel < 16; ++channel)
        {
            channels.add ("In " + juce::String (channel + 1));
            indices.add (channel);
        }
        auto source = std::make_unique<SourceRecord> ("Desk", "Bench Desk");
        source->rebuildChannels (channels, indices, {}, {}, {});
        source->setIgnored (false);
        manager.addSource (std::move (source));

        for (int w = 0; w < windowCount; ++w)
            for (int t = 0; t < tabsPerWindow; ++t)
            {
                // Measurements and averages are created by tab name alone, without the window, so
                // the name carries both numbers: w = 1, t = 0 gives "Tab 2.1".
                const auto tab = tabName (w, t);
                // The inner loop passes here once per tab, yet the window may be listed only once.
                windows.windowNames.addIfNotAlreadyThere (windowName (w));
                windows.tabs[windowName (w)].add (tab);
                manager.createGroup (windowName (w), tab, {});
                for (int m = 0; m < 10; ++m)
                    manager.createMeasurement (tab, 0, 16384, "Spectrum " + juce::String (m + 1), "Desk", channels[m], {}, {});
                for (int m = 0; m < 5; ++m)
                    manager.createMeasurement (tab, 1, 16384, "Response " + juce::String (m + 1), "Desk", channels[m], "Desk", channels[15]);
                for (int m = 0; m < 3; ++m)
                    manager.createLiveAverage (0, tab, "Spectrum Avg " + juce::String (m + 1));
                for (int m = 0; m < 2; ++m)
                    manager.createLiveAverage (1, tab, "Response Avg " + juce::String (m + 1));
            }
        tree = std::make_unique<ConfigMeasurementTree> (windows, host);
        tree->setSize (300, 400);
        tree->rebuildTree();
        // Picks a row in the last tab, "Tab 10.10"; the benchmark fails if a "Response 3" is not
        // still selected after its rebuilds.
        tree->findTreeItem (tabName (9, 9), "Response 3", false);
    }

    // The tree goes first, while the data it was built from still exists; the singletons follow.
    ~Bench()
    {
        tree.reset();
        CDataMgr::deleteInstance();
        PairManager::deleteInstance();
        CDAMgr::closeAll();
        ConfigStore::deleteInstance();
    }

    FixedWindows windows;
    Host host;
    std::unique_ptr<ConfigMeasurementTree> tree;
};

std::unique_ptr<Bench> theBench;

// Built on demand, not as a static object, because construction before main would come ahead of
// the temporary home.
Bench& bench()
{
    if (theBench == nullptr)
        theBench = std::make_unique<Bench>();
    return *theBench;
}

void rebuildTree (benchmark::State& state)
{
    auto& b = bench();
    const bool painted = state.range (0) != 0;
    // Stays a null image of size 0 x 0 when nothing is painted, so the pixel loops below do not
    // run.
    juce::Image image;
    for (auto _ : state)
    {
        b.tree->rebuildTree();
        if (painted)
            image = b.tree->createComponentSnapshot (b.tree->getLocalBounds());
    }
    // Samples the last snapshot outside the timed loop: 300 x 400 pixels at steps of 2 and 4 give
    // 150 x 100 = 15 000 probes.
    int darkPixels = 0;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 2)
            darkPixels += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    state.counters["rows"] = b.tree->getTreeView().getNumRowsInTree();
    if (b.tree->getSelectedItem() == nullptr || b.tree->getSelectedItem()->getMeasurementName() != "Response 3")
        state.SkipWithError ("the selection was lost");
    if (painted && darkPixels == 0)
        state.SkipWithError ("no row was painted");
}
}

BENCHMARK (rebuildTree)->Arg (0)->Arg (1)->ArgName ("painted")->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The callback destroys the fixture explicitly instead of leaving it to static destruction
    // after main.
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-tree-bench", [] { theBench.reset(); });
}
