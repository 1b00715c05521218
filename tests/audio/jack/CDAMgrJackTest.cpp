// The device manager on the real JACK path: the probe finds the server's "system" device,
// opens it by name, and a block the generator writes on our output port comes back on our
// input port once the two are wired together.

#include "JackPorts.h"
#include "TestSupport.h"

#include "audio/CDAMgr.h"

#include <atomic>
#include <cstdlib>

namespace
{
// Sample k of the test signal: exact in single precision, never zero, repeating every 4093 samples.
float signalSample (long k)
{
    return (float) (k % 4093 + 1) / 8192.0f;
}

class SignalGenerator : public ISignalGenerator
{
public:
    void render (float* out, int numSamples, int, int) override
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = signalSample (next++);
    }

private:
    long next = 0;
};

/** Waits for a whole block that continues the test signal sample for sample. */
class LoopListener : public IDeviceListener
{
public:
    void audioBlockReceived (const juce::String&, const float* const* channels, int numChannels, int numSamples,
                             float, int) override
    {
        if (numChannels < 1 || numSamples < 1 || channels[0] == nullptr || channels[0][0] == 0.0f)
            return;

        const auto* samples = channels[0];
        const long first = (long) (samples[0] * 8192.0f) - 1;
        for (int i = 0; i < numSamples; ++i)
            if (samples[i] != signalSample (first + i))
                return;

        ++matchingBlocks;
    }

    void getRequiredChannels (juce::BigInteger& channels) override { channels.setBit (0); }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

    std::atomic<int> matchingBlocks { 0 };
};
}

TEST (CDAMgrJack, ABlockWrittenOnOurOutputComesBackOnOurInput)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

    vantor::test::ScopedFreshHome home;
    auto& manager = *CDAMgr::getInstance();
    manager.scanDevices();

    EXPECT_TRUE (manager.getDeviceNames (true).contains ("JACK: system"));
    EXPECT_TRUE (manager.getDeviceNames (false).contains ("JACK: system"));
    EXPECT_TRUE (manager.isAsioDevice ("JACK: system"));
    const auto log = home.getDataFolder().getChildFile ("Logs").getChildFile ("devices.txt").loadFileAsString();
    EXPECT_TRUE (log.contains ("\t\t\t\t\tthis one's a keeper: JACK: system\r\n"));

    const auto rate = manager.getCurrentSampleRate ("system");
    EXPECT_EQ (rate, 48000);

    SignalGenerator generator;
    LoopListener listener;
    int id = 0;
    const auto channel0 = juce::BigInteger (1);
    ASSERT_TRUE (manager.addDeviceListener ("system", &listener, id));
    ASSERT_TRUE (manager.openDevice ("system", &channel0, &channel0, true, true, rate, 32)) << manager.getLastError();
    ASSERT_TRUE (manager.attachGenerator ("system", &generator, nullptr)) << manager.getLastError();
    ASSERT_TRUE (manager.startDevice ("system")) << manager.getLastError();

    juce::String openName;
    EXPECT_TRUE (manager.getOpenAsioDeviceName (openName));
    EXPECT_EQ (openName, "JACK: system");

    // Wire our output to our input, then take the server's silent capture off our input, so
    // that the input carries nothing but what we wrote.
    ASSERT_TRUE (vantor::test::loopOwnOutputToInput());

    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return listener.matchingBlocks.load() >= 3; }, 20000))
        << listener.matchingBlocks.load() << " matching blocks";

    manager.detachGenerator ("system");
    manager.removeDeviceListener ("system", id);
    CDAMgr::closeAll();
}

namespace
{
class BlockCounter : public IDeviceListener
{
public:
    void audioBlockReceived (const juce::String&, const float* const*, int, int, float, int) override { ++blocks; }
    void getRequiredChannels (juce::BigInteger& channels) override { channels.setBit (0); }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

    std::atomic<int> blocks { 0 };
};
}

// Each cycle's client leaves the server just before the next one comes: the server now and
// then refuses a client right after another one left.
TEST (CDAMgrJack, TwoHundredQuickStopsAndStartsStartEveryTime)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

    vantor::test::ScopedFreshHome home;
    auto& manager = *CDAMgr::getInstance();
    manager.scanDevices();
    const auto channel0 = juce::BigInteger (1);

    BlockCounter counter;
    int failures = 0;
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        int id = 0;
        ASSERT_TRUE (manager.addDeviceListener ("system", &counter, id));
        const auto before = counter.blocks.load();
        const bool started = manager.openDevice ("system", &channel0, nullptr, true, true, 48000, 32)
                          && manager.startDevice ("system");
        const bool delivered = started && vantor::test::runMessageLoopUntil ([&] { return counter.blocks.load() > before; }, 10000);
        if (! delivered)
        {
            ++failures;
            ADD_FAILURE() << "cycle " << cycle << ": " << (started ? "no block" : manager.getLastError());
        }

        // Stopped and let go, as a measurement that stops leaves the device.
        manager.removeDeviceListener ("system", id);
        manager.reevaluateDevice ("system", false);
        ASSERT_TRUE (manager.getOpenDeviceNames().isEmpty());
        if (failures > 5)
            break;
    }
    CDAMgr::closeAll();
}
