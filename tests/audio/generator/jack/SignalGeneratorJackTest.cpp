// The generator on the real JACK path: built from the settings, turned on through the engine
// on the dummy server's "system" device, played on our output port wired back to our input
// port, and measured on that input, on the "Generator" loopback input and by a spectrum
// module listening to the JACK input.

#include "GeneratorSettings.h"
#include "JackPorts.h"
#include "SignalMeasures.h"
#include "TestSupport.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "audio/SignalGeneratorEngine.h"
#include "engine/CInput.h"
#include "engine/CMathModuleSpectrum.h"

#include <atomic>
#include <cstdlib>
#include <vector>

using namespace vantor::test;

namespace
{
/** Keeps one second of input (channel 0) once the signal has settled: blocks start to count
    after the first non-silent ones, so that the moment the ports were wired is left out.
    Allocates nothing on the driver thread. */
class CapturingListener : public IDeviceListener
{
public:
    static constexpr int capacity = 48000;

    void audioBlockReceived (const juce::String&, const float* const* channels, int numChannels, int numSamples,
                             float, int) override
    {
        if (full.load() || numChannels < 1 || channels[0] == nullptr)
            return;
        if (peakOf (channels[0], numSamples) == 0.0f || ++settlingBlocks <= 4)
            return;

        const int run = std::min (numSamples, capacity - filled);
        std::copy (channels[0], channels[0] + run, samples.begin() + filled);
        filled += run;
        if (filled == capacity)
            full.store (true);
    }

    void getRequiredChannels (juce::BigInteger& channels) override { channels.setBit (0); }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

    static float peakOf (const float* x, int n)
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (x[i]));
        return peak;
    }

    std::vector<float> samples = std::vector<float> (capacity);
    std::atomic<bool> full { false };

private:
    int settlingBlocks = 0, filled = 0;
};
}

/** The power of the bins of a spectrum data set whose frequency lies in [low, high]. */
double powerBetween (const CDataSetSpectrum& set, double low, double high)
{
    double sum = 0.0;
    for (int k = 0; k < set.getBinCount(); ++k)
        if (set.getFrequencies()[k] >= low && set.getFrequencies()[k] <= high)
            sum += set.getLevels (false)[k];
    return sum;
}

TEST (SignalGeneratorJack, TheGeneratorsSineComesBackOnTheJackInputAndTheLoopbackAtItsLevel)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

    ScopedFreshHome home;
    namespace Keys = ConfigKeys::SignalGenerator;
    storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-12.5" }, { Keys::freq1, "1000" } });

    auto& devices = *CDAMgr::getInstance();
    devices.scanDevices();
    ASSERT_EQ (devices.getCurrentSampleRate ("JACK: system"), 48000);

    CapturingListener jackInput, loopback;
    int jackId = 0, loopbackId = 0;
    const auto channel0 = juce::BigInteger (1);
    ASSERT_TRUE (devices.addDeviceListener ("JACK: system", &jackInput, jackId));

    // A spectrum module on the same input, as a running measurement has it.
    CMathModuleSpectrum analyser ("Meas 1", "JACK: system", 0);
    analyser.clearFaultDetection();
    analyser.setFFTSize (16384);
    analyser.setRunning (true);
    CInput analyserInput (&analyser, "JACK: system", 0, "", -1);
    int analyserId = 0;
    ASSERT_TRUE (devices.addDeviceListener ("JACK: system", &analyserInput, analyserId));

    ASSERT_TRUE (devices.openDevice ("JACK: system", &channel0, nullptr, true, true, 48000, 32)) << devices.getLastError();
    ASSERT_TRUE (devices.addDeviceListener ("Generator", &loopback, loopbackId));
    ASSERT_TRUE (devices.openDevice ("Generator", &channel0, nullptr, false, false, 48000, 32));
    ASSERT_TRUE (devices.startDevice ("Generator"));

    {
        SignalGeneratorEngine engine;
        engine.loadFromSettings();
        juce::String name, deviceName;
        EXPECT_TRUE (engine.getName (name));
        EXPECT_EQ (name, "Sine");
        EXPECT_TRUE (engine.getDeviceName (deviceName));
        EXPECT_EQ (deviceName, "JACK: system");

        ASSERT_TRUE (engine.turnOn());
        // The framework's JACK device counts an output channel as active once its port shows as
        // connected, which the server may report a cycle later, on the message thread.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return engine.isRunning(); }, 10000));
        ASSERT_TRUE (loopOwnOutputToInput());

        EXPECT_TRUE (runMessageLoopUntil ([&] { return jackInput.full.load() && loopback.full.load(); }, 20000));

        // One second of a 1000 Hz tone of peak level -12.5 dB: its rms is 3.01 dB lower.
        for (const auto* listener : { &jackInput, &loopback })
        {
            SCOPED_TRACE (listener == &jackInput ? "JACK input" : "Generator");
            const auto& x = listener->samples;
            EXPECT_NEAR (decibels (toneAmplitude (x.data(), x.size(), 1000.0, 48000.0)), -12.5, 0.01);
            EXPECT_NEAR (decibels (rmsOf (x)), -12.5 - 10.0 * std::log10 (2.0), 0.01);
        }

        // The module's frames settle on the tone: its bins around 1 kHz hold the tone's power,
        // 3.01 dB below its peak level. Frames from before the ports were wired read lower.
        double toneDb = -200.0;
        runMessageLoopUntil ([&]
        {
            if (const auto set = analyser.getDataSet())
                toneDb = 10.0 * std::log10 (std::max (1e-30, powerBetween (*set, 940.0, 1060.0)));
            return std::abs (toneDb - (-12.5 - 10.0 * std::log10 (2.0))) < 0.05;
        }, 20000);
        EXPECT_NEAR (toneDb, -12.5 - 10.0 * std::log10 (2.0), 0.05) << "the spectrum module's tone level";

        engine.turnOff();
        EXPECT_FALSE (engine.isRunning());
    }

    // The input leaves the device before its module stops.
    devices.removeDeviceListener ("JACK: system", analyserId);
    analyser.setRunning (false);

    devices.removeDeviceListener ("JACK: system", jackId);
    devices.removeDeviceListener ("Generator", loopbackId);
    CDAMgr::closeAll();
    ConfigStore::deleteInstance();
}
