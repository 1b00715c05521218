// The 32 channel meters of the "I-O Config" page on a 32-channel source. Goals: the message
// thread's 50 ms tick (every meter set to its channel's newest level and painted) under 0.2 ms;
// the sound-level thread, with the meter feeder as its listener, within 1.1x of the bare
// sound-level signal (compare thread_ms of meterThreadPerSecond/1 with /0 of one run). The data manager
// runs on a temporary home with the one source; no device is opened.

#include "CountingLevelListener.h"
#include "TemporaryHomeMain.h"

#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "data/CDataMgr.h"
#include "engine/CSoundLevelSignal.h"
#include "ui/configurator/MeterContainer.h"
#include "ui/configurator/MeterLevelProxy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int channelCount = 32, rate = 48000, blockLength = 1024;
const juce::String deviceName { "Bench Interface" };

struct Bench
{
    Bench()
    {
        CDAMgr::setDeviceTypeFactory ([] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
        juce::StringArray names;
        juce::Array<int> indices;
        for (int channel = 0; channel < channelCount; ++channel)
        {
            names.add ("In " + juce::String (channel + 1));
            indices.add (channel);
        }
        auto source = std::make_unique<SourceRecord> ("Bench", deviceName);
        source->rebuildChannels (names, indices, {}, {}, {});
        source->setIgnored (false);
        CDataMgr::getInstance()->addSource (std::move (source));
        feeder = std::make_unique<MeterLevelProxy> ("Bench");
        for (int channel = 0; channel < channelCount; ++channel)
        {
            // The size of a "Level" cell.
            auto* meter = meters.add (new MeterContainer());
            meter->setBounds (0, 0, 143, 22);
            feeder->addMeter (channel, &meter->getMeter());
        }
    }

    ~Bench()
    {
        meters.clear();
        feeder.reset();
        CDataMgr::deleteInstance();
        CDAMgr::closeAll();
        ConfigStore::deleteInstance();
    }

    std::unique_ptr<MeterLevelProxy> feeder;
    juce::OwnedArray<MeterContainer> meters;
};

std::unique_ptr<Bench> theBench;

Bench& bench()
{
    if (theBench == nullptr)
        theBench = std::make_unique<Bench>();
    return *theBench;
}

// Message thread: one tick with a new level on every channel, with (1) or without (0) what it
// repaints: the 32 bars (opaque, so their cells' frames are not painted again).
void tickOf32Meters (benchmark::State& state)
{
    const int painted = (int) state.range (0);
    auto& b = bench();
    juce::Image canvas (juce::Image::ARGB, 143, 22, true);
    float level = -60.0f;
    for (auto _ : state)
    {
        for (int channel = 0; channel < channelCount; ++channel)
            b.feeder->soundLevel (deviceName, channel, level - (float) channel, false);
        b.feeder->updateMeters();
        for (auto* meter : b.meters)
        {
            juce::Graphics g (canvas);
            if (painted == 1)
                meter->getMeter().paintEntireComponent (g, false);
        }
        level = level > -10.0f ? -60.0f : level + 1.0f;
    }
    benchmark::DoNotOptimize (canvas.getPixelAt (70, 11));
}

// Sound-level thread: a second of 32-channel audio in blocks of 1024, with (1) or without (0)
// the feeder listening.
void meterThreadPerSecond (benchmark::State& state)
{
    const bool withFeeder = state.range (0) != 0;
    auto& b = bench();
    std::vector<std::vector<float>> samples ((size_t) channelCount, std::vector<float> ((size_t) blockLength));
    std::vector<const float*> channels;
    for (int c = 0; c < channelCount; ++c)
    {
        for (int i = 0; i < blockLength; ++i)
            samples[(size_t) c][(size_t) i] = (float) (0.5 * std::sin (2.0 * M_PI * (100.0 + 10.0 * c) * i / rate));
        channels.push_back (samples[(size_t) c].data());
    }
    juce::BigInteger all;
    all.setRange (0, channelCount, true);

    CSoundLevelSignal signal;
    CountingLevelListener counter;
    signal.addListener (&counter);
    if (withFeeder)
        signal.addListener (b.feeder.get());
    signal.setChannels (all);
    signal.activeChannelsChanged (deviceName, all);

    // The level queue holds 2^18 samples: four blocks of 32 channels at a time fit, as a
    // device would hand them over in real time.
    constexpr int blocksPerHandOver = 4;
    const int blocks = rate / blockLength;
    long total = 0;
    bool complete = true;
    const auto second = [&] {
        for (int block = 0; block < blocks; block += blocksPerHandOver)
        {
            const int count = juce::jmin (blocksPerHandOver, blocks - block);
            total += (long) count * channelCount;
            counter.expect (total);
            for (int i = 0; i < count; ++i)
                signal.audioBlockReceived (deviceName, channels.data(), channelCount, blockLength, (float) rate, 24);
            complete = counter.waitUntilDone() && complete;
        }
    };
    second();   // warm-up
    const double threadBefore = counter.threadSeconds();
    for (auto _ : state)
        second();
    // The meter thread's processor time per second of audio: the figure to compare.
    state.counters["thread_ms"] = 1000.0 * (counter.threadSeconds() - threadBefore)
                                  / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    signal.removeListener (&counter);
    if (withFeeder)
        signal.removeListener (b.feeder.get());
    signal.stop();
    state.SetLabel (withFeeder ? "with the meter feeder" : "bare sound-level signal");
    if (! complete || signal.getDroppedBlockCount() != 0)
        state.SkipWithError ("levels did not all arrive");
}
}

BENCHMARK (tickOf32Meters)->Arg (0)->Arg (1)->ArgName ("painted")->Unit (benchmark::kMicrosecond);
BENCHMARK (meterThreadPerSecond)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv, "vantor-configurator-bench", [] { theBench.reset(); });
}
