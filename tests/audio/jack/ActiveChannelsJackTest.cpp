// A JACK patch while measuring: the device's active inputs, and so every listener's block
// positions, stay what the measurements asked for whatever is connected. A spectrum on input 2
// must never read what arrives on input 1.

#include "JackPorts.h"
#include "TestSupport.h"

#include "audio/CDAMgr.h"
#include "engine/CInput.h"
#include "engine/CMathModuleSpectrum.h"

#include <cmath>
#include <cstdlib>

using namespace vantor::test;

namespace
{
constexpr const char* jackDevice = "JACK: system";
constexpr int fftSize = 4096;
constexpr double sineAmplitude = 0.5;

class SineGenerator : public ISignalGenerator
{
public:
    void render (float* out, int numSamples, int, int sampleRate) override
    {
        const double step = 2.0 * juce::MathConstants<double>::pi * 1000.0 / (sampleRate > 0 ? sampleRate : 48000);
        for (int i = 0; i < numSamples; ++i)
            out[i] = (float) (sineAmplitude * std::sin (step * (double) next++));
    }

private:
    long next = 0;
};

/** The whole frame's mean square (the bins of the spectrum add up to it). */
double totalPower (const CDataSetSpectrum& set)
{
    const auto* levels = set.getLevels (false);
    double sum = 0.0;
    for (int k = 0; levels != nullptr && k < set.getBinCount(); ++k)
        sum += levels[k];
    return sum;
}

/** A spectrum of one channel of the server's device, fed by the device manager. */
class ChannelSpectrum
{
public:
    explicit ChannelSpectrum (int channel)
        : module ("Spectrum", jackDevice, channel), input (&module, jackDevice, channel, {}, -1)
    {
        module.clearFaultDetection();
        module.setFFTSize (fftSize);
        module.setRunning (true);
    }

    ~ChannelSpectrum() { module.setRunning (false); }

    /** Takes the next `count` frames (each computed after the previous one was taken) and
        returns the largest total power among them; -1 when they did not come in time. */
    double loudestOfNextFrames (int count)
    {
        double loudest = 0.0;
        std::shared_ptr<CDataSetSpectrum> previous = module.getDataSet();
        int seen = 0;
        const bool came = runMessageLoopUntil ([&]
        {
            auto set = module.getDataSet();
            if (set != nullptr && set != previous)
            {
                loudest = std::max (loudest, totalPower (*set));
                previous = set;
                ++seen;
            }
            return seen >= count;
        }, 20000);
        return came ? loudest : -1.0;
    }

    CMathModuleSpectrum module;
    CInput input;
};

}

TEST (ActiveChannelsJack, ASpectrumOnInputTwoReadsOnlyWhatInputTwoCarriesWhilePortsAreRewired)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

    ScopedFreshHome home;
    auto& manager = *CDAMgr::getInstance();
    manager.scanDevices();
    ASSERT_GE (manager.getInputChannelNames (jackDevice).size(), 2);

    SineGenerator generator;
    ChannelSpectrum spectrum (1);
    int id = 0;
    const juce::BigInteger input2 (0b10), output1 (0b01);
    ASSERT_TRUE (manager.addDeviceListener (jackDevice, &spectrum.input, id));
    ASSERT_TRUE (manager.openDevice (jackDevice, &input2, &output1, true, true, 48000, 32)) << manager.getLastError();
    ASSERT_TRUE (manager.attachGenerator (jackDevice, &generator, nullptr)) << manager.getLastError();
    ASSERT_TRUE (manager.startDevice (jackDevice)) << manager.getLastError();
    EXPECT_EQ (spectrum.input.getMeasurementPosition(), 0);

    // A silent frame: the server's dummy capture carries zeros.
    constexpr double silence = 1e-12;
    const double sinePower = sineAmplitude * sineAmplitude / 2.0;
    EXPECT_LT (spectrum.loudestOfNextFrames (3), silence);

    const auto ourOutput = findOwnPort (":out_1");
    const auto ourInput1 = findOwnPort (":in_1");
    const auto ourInput2 = findOwnPort (":in_2");
    ASSERT_TRUE (ourOutput.isNotEmpty() && ourInput1.isNotEmpty() && ourInput2.isNotEmpty()) << listJackPorts();

    // Our output on input 1, and off again: the block keeps its one channel, input 2.
    for (const auto* tool : { "jack_connect", "jack_disconnect" })
    {
        ASSERT_TRUE (runJackTool (tool, ourOutput, ourInput1));
        EXPECT_LT (spectrum.loudestOfNextFrames (10), silence) << "input 2 read input 1's signal";
        EXPECT_EQ (manager.getActiveInputChannels (jackDevice), input2);
        EXPECT_EQ (spectrum.input.getMeasurementPosition(), 0);
    }

    // Our output on input 2: the spectrum reads the sine's mean square.
    ASSERT_TRUE (runJackTool ("jack_connect", ourOutput, ourInput2));
    EXPECT_TRUE (runMessageLoopUntil ([&]
    {
        const auto set = spectrum.module.getDataSet();
        return set != nullptr && std::abs (10.0 * std::log10 (std::max (totalPower (*set), 1e-30) / sinePower)) < 0.05;
    }, 20000)) << "the sine never arrived on input 2";

    manager.detachGenerator (jackDevice);
    manager.removeDeviceListener (jackDevice, id);
    CDAMgr::closeAll();
}
