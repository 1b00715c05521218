// The meters fed through the device manager by a scripted driver in blocks of 32, 256 and 2048
// samples: levels of steady signals, the Fast and Slow step, decay and toneburst responses of
// IEC 61672-1, the Leq window, weighting per channel, channel positions, stop and restart.
// Every sample is measured, so the levels at the instants all three block lengths share are
// the same.

#include "MeterTestSupport.h"

#include "engine/CSoundLevelLEQ.h"
#include "engine/CSoundLevelSPL.h"
#include "engine/CSoundLevelSignal.h"
#include "dsp/CFilterA.h"

#include <functional>
#include <map>

using namespace vantor::test;

namespace
{
using MeterFactory = std::function<std::unique_ptr<ISoundLevel>()>;

std::unique_ptr<ISoundLevel> splMeter (int timeWeighting, const juce::BigInteger& channels = channelSet ({ 0 }))
{
    auto meter = std::make_unique<CSoundLevelSPL>();
    meter->setChannels (channels);
    meter->setTimeWeighting (timeWeighting);
    return meter;
}

std::unique_ptr<ISoundLevel> signalMeter()
{
    auto meter = std::make_unique<CSoundLevelSignal>();
    meter->setChannels (channelSet ({ 0 }));
    return meter;
}

// The backward-Euler factor of one 1 ms step at 48 kHz.
double stepFactor (double tau)
{
    return tau / (0.001 + tau);
}

// Levels at the ends of the blocks of 2048 samples, the instants every block length shares.
std::vector<float> sharedInstants (const std::vector<LevelReport>& reports, int blockLength, int total)
{
    std::vector<float> levels;
    for (int end = 2048; end <= total; end += 2048)
        levels.push_back (levelAt (reports, blockLength, end));
    return levels;
}

const double halfScaleSinePower = 0.125;   // a sine of amplitude 0.5
}

TEST_F (MeterOnDeviceTest, SteadySignalsGiveTheirLevelsOnEveryBlockAtEveryBlockLength)
{
    struct Case
    {
        const char* what;
        MeterFactory make;
        std::vector<float> signal;
        float level;
        bool clipped;
    };
    const int n = 6144;
    const auto fullScale = sine (3000.0, 1.0, n);   // whole periods in every block; peaks of exactly 1.0
    const Case cases[] = {
        { "SPL of a full-scale sine", [] { return splMeter (0); }, fullScale, -3.0103f, true },
        { "Fast SPL of a full-scale sine", [] { return splMeter (1); }, fullScale, -3.0103f, true },
        { "Slow SPL of a full-scale sine", [] { return splMeter (2); }, fullScale, -3.0103f, true },
        { "signal level of a full-scale sine", signalMeter, fullScale, 0.0f, true },
        { "signal level of a constant 0.5", signalMeter, constant (0.5f, n), -6.0206f, false },
        { "SPL of a constant 0.5", [] { return splMeter (0); }, constant (0.5f, n), -6.0206f, false },
        { "signal level of silence", signalMeter, constant (0.0f, n), -138.4738f, false },
        { "Slow SPL of silence", [] { return splMeter (2); }, constant (0.0f, n), -138.4738f, false },
    };

    for (const auto& c : cases)
    {
        for (const int length : driverBlockLengths)
        {
            auto meter = c.make();
            const auto reports = run (*meter, { c.signal }, length, channelSet ({ 0 }));
            ASSERT_EQ (reports.size(), (size_t) (n / length)) << c.what;
            for (const auto& r : reports)
            {
                EXPECT_EQ (r.deviceName, deviceFor (length));
                EXPECT_EQ (r.channel, 0);
                EXPECT_NEAR (r.levelDb, c.level, 0.005) << c.what << " at blocks of " << length;
                EXPECT_EQ (r.clipped, c.clipped) << c.what << " at blocks of " << length;
            }
        }
    }
}

TEST_F (MeterOnDeviceTest, AStepReaches63PercentInPowerAfter125msFastAnd1sSlow)
{
    // The step begins on a 1 ms boundary and is read at a sample where every block length ends
    // a block.
    struct Case
    {
        int weighting;
        int silence, steps;
        double tau;
    };
    const Case cases[] = { { 1, 144, 125, 0.125 }, { 2, 1152, 1000, 1.0 } };

    for (const auto& c : cases)
    {
        const int total = c.silence + c.steps * 48;
        ASSERT_EQ (total % 2048, 0);
        const auto signal = constant (0.0f, c.silence) + sine (3000.0, 0.5, c.steps * 48);
        const double reached = 1.0 - std::pow (stepFactor (c.tau), c.steps);
        EXPECT_NEAR (reached, 0.631, 0.0015);

        std::map<int, std::vector<float>> shared;
        for (const int length : driverBlockLengths)
        {
            auto meter = splMeter (c.weighting);
            const auto reports = run (*meter, { signal }, length, channelSet ({ 0 }));
            EXPECT_NEAR (levelAt (reports, length, total), 10.0 * std::log10 (halfScaleSinePower * reached), 0.001)
                << "weighting " << c.weighting << " at blocks of " << length;
            shared[length] = sharedInstants (reports, length, total);
        }
        EXPECT_EQ (shared[32], shared[2048]);
        EXPECT_EQ (shared[256], shared[2048]);
    }
}

TEST_F (MeterOnDeviceTest, FastDecaysAt34Point7AndSlowAt4Point3DecibelsPerSecond)
{
    struct Case
    {
        int weighting;
        int quiet;          // samples of silence after the signal stops
        double tau, rate;   // dB/s of IEC 61672-1
        double tolerance;
    };
    const Case cases[] = { { 1, 24576, 0.125, 34.7, 0.15 }, { 2, 98304, 1.0, 4.3, 0.05 } };
    const int loud = 12288;

    for (const auto& c : cases)
    {
        const auto signal = sine (3000.0, 0.5, loud) + constant (0.0f, c.quiet);
        std::map<int, std::vector<float>> shared;
        for (const int length : driverBlockLengths)
        {
            auto meter = splMeter (c.weighting);
            const auto reports = run (*meter, { signal }, length, channelSet ({ 0 }));
            const double decay = (levelAt (reports, length, loud) - levelAt (reports, length, loud + c.quiet))
                                 / (c.quiet / testRate);
            EXPECT_NEAR (decay, c.rate, c.tolerance) << "weighting " << c.weighting << " at blocks of " << length;
            // The 1 ms steps give exactly 10 log10 (1 + 1 ms / tau) per millisecond.
            EXPECT_NEAR (decay, 10000.0 * std::log10 (1.0 + 0.001 / c.tau), 0.01);
            shared[length] = sharedInstants (reports, length, loud + c.quiet);
        }
        EXPECT_EQ (shared[32], shared[2048]);
        EXPECT_EQ (shared[256], shared[2048]);
    }
}

TEST_F (MeterOnDeviceTest, ToneburstResponsesOfIec61672At4kHz)
{
    // The maximum time-weighted level of a 4 kHz toneburst against the steady level of the
    // continuous tone. Levels are reported at block ends: each burst ends where every block
    // length ends a block, so the maximum is among the reported levels.
    struct Case
    {
        int weighting;
        int burst;          // samples
        double expected;    // dB, IEC 61672-1 reference toneburst response
    };
    const Case cases[] = { { 1, 9600, -1.0 }, { 1, 96, -18.0 }, { 1, 12, -27.0 }, { 2, 9600, -7.4 }, { 2, 96, -27.0 } };
    const int burstEnd = 12288, total = 16384;
    const double steady = 10.0 * std::log10 (halfScaleSinePower);

    for (const auto& c : cases)
    {
        const auto signal = constant (0.0f, burstEnd - c.burst) + sine (4000.0, 0.5, c.burst) + constant (0.0f, total - burstEnd);
        std::map<int, float> maxima;
        for (const int length : driverBlockLengths)
        {
            auto meter = splMeter (c.weighting);
            const auto reports = run (*meter, { signal }, length, channelSet ({ 0 }));
            maxima[length] = maximumLevel (reports);
            EXPECT_NEAR (maxima[length] - steady, c.expected, 0.1)
                << "weighting " << c.weighting << ", " << c.burst << " samples, blocks of " << length;
        }
        EXPECT_EQ (maxima[32], maxima[2048]);
        EXPECT_EQ (maxima[256], maxima[2048]);
    }
}

TEST_F (MeterOnDeviceTest, EachChannelIsWeightedOnItsOwnAndClippingIsJudgedOnTheInput)
{
    // One A-weighted Fast meter on four channels. Each channel must read as a meter of its own
    // would (a filter or state shared between channels would mix them); clipping is that of
    // the samples that came in, whatever the weighting does to the peaks.
    struct Channel
    {
        double frequency, amplitude;
        double level;   // dB after the settling of filter and time weighting
        bool clipped;
    };
    const Channel channels[] = {
        { 1000.0, 1.0, -3.01, true },
        { 100.0, 1.0, -3.01 - 19.1, true },     // A (100 Hz) = -19.1 dB
        { 50.0, 1.0, -3.01 - 30.2, true },      // A (50 Hz) = -30.2 dB: filtered far below full scale
        { 2500.0, 0.95, -3.01 - 0.45 + 1.3, false },   // A (2.5 kHz) = +1.3 dB: filtered above 1.0
    };
    const int n = 24576;
    Signals inputs;
    for (const auto& c : channels)
        inputs.push_back (sine (c.frequency, c.amplitude, n));

    std::map<int, std::vector<float>> last;
    for (const int length : driverBlockLengths)
    {
        auto meter = splMeter (1, channelSet ({ 0, 1, 2, 3 }));
        meter->setFilter (std::make_unique<CFilterA>());
        EXPECT_EQ (meter->getLabel(), "dB A SPL Fast");
        const auto reports = run (*meter, inputs, length, channelSet ({ 0, 1, 2, 3 }), 4);
        ASSERT_EQ (reports.size(), (size_t) (4 * n / length));
        for (int k = 0; k < 4; ++k)
        {
            const auto& r = reports[reports.size() - 4 + (size_t) k];
            EXPECT_EQ (r.channel, k);
            EXPECT_NEAR (r.levelDb, channels[k].level, 0.15) << "channel " << k << " at blocks of " << length;
            bool anyClipped = false;
            for (size_t i = (size_t) k; i < reports.size(); i += 4)
                anyClipped = anyClipped || reports[i].clipped;
            EXPECT_EQ (anyClipped, channels[k].clipped) << "channel " << k;
            last[length].push_back (r.levelDb);
        }
    }
    EXPECT_EQ (last[32], last[2048]);
    EXPECT_EQ (last[256], last[2048]);
}

TEST_F (MeterOnDeviceTest, ChannelsAreTakenFromTheirPositionsInTheDevicesBlock)
{
    // Wanted channels 1 and 3 on a device whose active inputs are 1, 2 and 3: the device's
    // block holds them at positions 0 and 2. Each input carries its own constant.
    const int n = 2048;
    const Signals inputs = { constant (0.05f, n), constant (0.2f, n), constant (0.3f, n), constant (0.4f, n) };
    for (const int length : driverBlockLengths)
    {
        auto meter = signalMeter();
        meter->setChannels (channelSet ({ 1, 3 }));
        const auto reports = run (*meter, inputs, length, channelSet ({ 1, 2, 3 }), 2);
        EXPECT_EQ (meter->getPositions(), channelSet ({ 0, 2 }));
        ASSERT_EQ (reports.size(), (size_t) (2 * n / length));
        for (size_t i = 0; i < reports.size(); i += 2)
        {
            EXPECT_EQ (reports[i].channel, 1);
            EXPECT_NEAR (reports[i].levelDb, 20.0 * std::log10 (0.2), 1e-4);
            EXPECT_EQ (reports[i + 1].channel, 3);
            EXPECT_NEAR (reports[i + 1].levelDb, 20.0 * std::log10 (0.4), 1e-4);
        }
    }
}

TEST_F (MeterOnDeviceTest, TheLeqWindowIsOneIntegrationTimeOfSamples)
{
    // 1.024 s of a half-scale sine, then silence, through a Leq of 1 s: the level is the mean
    // of everything until the window is full, then that of the last 48000 samples.
    const int loud = 49152, total = 98304;
    const auto signal = sine (3000.0, 0.5, loud) + constant (0.0f, total - loud);
    const auto expected = [&] (int end) {
        const int inWindow = std::min (end, 48000);
        const int loudInWindow = std::max (0, std::min (loud, end) - (end - inWindow));
        return 10.0 * std::log10 (halfScaleSinePower * loudInWindow / inWindow);
    };

    std::map<int, std::vector<float>> shared;
    for (const int length : driverBlockLengths)
    {
        CSoundLevelLEQ meter;
        meter.setChannels (channelSet ({ 0 }));
        ASSERT_TRUE (meter.setIntegrationTime (1000));
        const auto reports = run (meter, { signal }, length, channelSet ({ 0 }));
        for (const int end : { 2048, 24576, 47104, 49152, 61440, 73728, 92160 })
            EXPECT_NEAR (levelAt (reports, length, end), expected (end), 0.002) << end << " at blocks of " << length;
        shared[length] = sharedInstants (reports, length, total);
    }
    EXPECT_EQ (shared[32], shared[2048]);
    EXPECT_EQ (shared[256], shared[2048]);
}

TEST_F (MeterOnDeviceTest, AStoppedMeterIsSilentUntilTheDeviceStartsAgainAndThenStartsAfresh)
{
    const auto name = deviceFor (256);
    CSoundLevelSPL meter;
    meter.setChannels (channelSet ({ 0 }));
    meter.setTimeWeighting (2);
    RecordingLevelListener listener;
    meter.addListener (&listener);
    int id = -1;
    ASSERT_TRUE (manager().addDeviceListener (name, &meter, id));
    openAndStart (name, channelSet ({ 0 }));
    auto* driver = type().findDevice ("Block256");
    ASSERT_NE (driver, nullptr);

    const auto feed = [&] (float value) {
        for (int b = 0; b < 10; ++b)
            ASSERT_TRUE (driver->deliver ({ constant (value, 256) }, 256).delivered);
    };
    feed (0.5f);
    ASSERT_TRUE (listener.waitFor (10));
    meter.stop();
    feed (0.5f);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (listener.size(), 10u);

    // The device manager announces the active inputs again; the Slow state starts from the
    // first block after the restart instead of carrying the old level.
    ASSERT_TRUE (manager().startDevice (name));
    feed (0.05f);
    ASSERT_TRUE (listener.waitFor (20));
    const auto reports = listener.get();
    EXPECT_NEAR (reports[10].levelDb, 20.0 * std::log10 (0.05), 1e-3);
    manager().removeDeviceListener (name, id);
    meter.stop();
}
