// The SPL meter window's refresh: one 125 ms tick of a 4 x 4 grid of tiles on the message
// thread (each tile reads its metric and works out texts and colours), and painting the grid's
// 800 x 800 pixels in software as the repaint that follows it does.
//
//   build-release/bin/vantor_bench_spl_meters

#include "FakeSplEngine.h"

#include "ui/spl/BroadbandMeterReadoutComponent.h"

#include <benchmark/benchmark.h>

namespace
{
using vantor::test::FakeSplEngine;

constexpr int side = 4, tileSize = 200;

/** Sixteen metering tiles over the same scripted engine, one channel each. */
struct Grid
{
    Grid()
    {
        for (int i = 0; i < side * side; ++i)
        {
            auto& r = engine.reading (1, i);
            r = { 80.0f + (float) i, 95.0f, 40, 0, 70.0f };
            auto* tile = tiles.add (new BroadbandMeter::ReadoutComponent (devices, engine));
            tile->setDevice (1);
            tile->setChannel (i);
            tile->setMetric (i % 2 == 0 ? SPLMetricId::splAFast : SPLMetricId::laeq1);
            tile->setLimits (100, 90, 60);
            tile->setName ("Meter " + juce::String (i + 1));
            tile->setBounds ((i % side) * tileSize, (i / side) * tileSize, tileSize, tileSize);
            parent.addAndMakeVisible (tile);
        }
        parent.setSize (side * tileSize, side * tileSize);
    }

    FakeSplEngine engine;
    BroadbandMeter::DeviceDataArray devices;
    juce::Component parent;
    juce::OwnedArray<BroadbandMeter::ReadoutComponent> tiles;
};

void refreshTick (benchmark::State& state)
{
    Grid grid;
    int step = 0;
    for (auto _ : state)
    {
        // New levels every tick, as the level store gives them.
        for (int i = 0; i < side * side; ++i)
            grid.engine.reading (1, i).value = 80.0f + (float) ((i + step) % 30);
        for (auto* tile : grid.tiles)
            tile->refresh();
        ++step;
    }
    state.counters["tilesPerTick"] = side * side;
}

void paintGrid (benchmark::State& state)
{
    Grid grid;
    for (auto* tile : grid.tiles)
        tile->refresh();
    juce::Image image (juce::Image::ARGB, side * tileSize, side * tileSize, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        grid.parent.paintEntireComponent (g, false);
    }
}
}

BENCHMARK (refreshTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintGrid)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
