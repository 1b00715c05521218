// Our JACK device type against a running server (the dummy driver): one client "Vantor" whose
// ports stay registered and wired as the user left them, every requested channel delivered
// whether connected or not, every channel of a cycle together, and a lost server survived.

#include "AllocationCounter.h"
#include "JackPorts.h"
#include "ScopedEnvironment.h"
#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "audio/JackAudioIODeviceType.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace vantor::test;

namespace
{
/** Writes a ramp on its output and keeps the latest block of each input. */
class RampCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        channelsSeen = numInputs;
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = (float) ((next + i) % 4096 + 1) / 8192.0f;
        next += numSamples;

        if (numInputs >= 2)
        {
            bool firstSilent = true, secondSilent = true, equal = true;
            for (int i = 0; i < numSamples; ++i)
            {
                firstSilent &= inputs[0][i] == 0.0f;
                secondSilent &= inputs[1][i] == 0.0f;
                equal &= inputs[0][i] == inputs[1][i];
            }
            // Both inputs fed by the same port: in one cycle they are equal sample for sample,
            // unless one of them is unplugged at that moment (it then reads zeros).
            if (! equal && ! firstSilent && ! secondSilent)
                ++misaligned;
            if (equal && ! firstSilent)
                ++aligned;
        }
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<int> blocks { 0 }, aligned { 0 }, misaligned { 0 }, channelsSeen { 0 };
    long next = 0;
};

bool waitForBlocks (RampCallback& callback, int count)
{
    const int target = callback.blocks + count;
    return runMessageLoopUntil ([&] { return callback.blocks >= target; }, 20000);
}

struct FreshConfiguration
{
    FreshConfiguration() { ConfigStore::deleteInstance(); }
    ~FreshConfiguration() { ConfigStore::deleteInstance(); }
    ScopedFreshHome home;
};

class JackDeviceType : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
            GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";
    }

    std::unique_ptr<juce::AudioIODevice> openSystem (JackAudioIODeviceType& type, int inputs, int outputs)
    {
        std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", "system"));
        if (device != nullptr)
            lastError = device->open (juce::BigInteger (inputs), juce::BigInteger (outputs), 48000.0, 1024);
        return device;
    }

    juce::String lastError;
};
}

TEST_F (JackDeviceType, OneClientWhosePortsStayWiredAsTheUserLeftThemAcrossCloseAndReopen)
{
    FreshConfiguration configuration;
    JackAudioIODeviceType type;
    type.scanForDevices();
    ASSERT_TRUE (type.getDeviceNames (true).contains ("system")) << listJackPorts();

    auto device = openSystem (type, 0b01, 0);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (lastError.isEmpty()) << lastError;
    EXPECT_EQ (device->getInputChannelNames(), juce::StringArray ({ "capture_1", "capture_2" }));

    // Every port after the device's channels, never-wired ones on the physical ports in order.
    EXPECT_TRUE (isConnected ("system:capture_1", "Vantor:in_1")) << ourWiring();
    EXPECT_TRUE (isConnected ("system:capture_2", "Vantor:in_2")) << ourWiring();
    EXPECT_TRUE (isConnected ("Vantor:out_1", "system:playback_1")) << ourWiring();
    EXPECT_TRUE (isConnected ("Vantor:out_2", "system:playback_2")) << ourWiring();

    // The user: our first output in place of the second capture port.
    ASSERT_TRUE (runJackTool ("jack_disconnect", "system:capture_2", "Vantor:in_2"));
    ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", "Vantor:in_2"));
    const auto patched = ourWiring();

    const int channelSets[][2] = { { 0b10, 0b01 }, { 0b11, 0 }, { 0b01, 0b11 }, { 0b10, 0 } };
    for (int round = 0; round < 20; ++round)
    {
        device->close();
        EXPECT_EQ (ourWiring(), patched) << "closing changed the wiring (round " << round << ")";
        if (round % 5 == 4)
            device = openSystem (type, channelSets[round % 4][0], channelSets[round % 4][1]);   // a new device object
        else
            lastError = device->open (juce::BigInteger (channelSets[round % 4][0]), juce::BigInteger (channelSets[round % 4][1]), 48000.0, 1024);
        ASSERT_TRUE (lastError.isEmpty()) << lastError;
        EXPECT_EQ (device->getActiveInputChannels(), juce::BigInteger (channelSets[round % 4][0]));
        EXPECT_EQ (ourWiring(), patched) << "opening changed the wiring (round " << round << ")";
    }
}

TEST_F (JackDeviceType, TheUsersWiringComesBackInTheNextRun)
{
    FreshConfiguration configuration;
    juce::String patched;
    {
        JackAudioIODeviceType type;
        type.scanForDevices();
        auto device = openSystem (type, 0b11, 0b01);
        ASSERT_TRUE (lastError.isEmpty()) << lastError;

        // A loop from our output to our second input, and the first input unplugged.
        ASSERT_TRUE (runJackTool ("jack_disconnect", "system:capture_2", "Vantor:in_2"));
        ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", "Vantor:in_2"));
        ASSERT_TRUE (runJackTool ("jack_disconnect", "system:capture_1", "Vantor:in_1"));
        patched = ourWiring();
        ASSERT_TRUE (runMessageLoopUntil ([]
        {
            auto* section = ConfigStore::getInstance()->findElement (JackConnectionMemory::sectionTag);
            return section != nullptr && section->toString().contains (":out_1") && ! section->toString().contains ("system:capture_2");
        }, 20000)) << "the connections were not remembered";
    }
    EXPECT_TRUE (findOwnPort (":in_1").isEmpty()) << "the client outlived its session";

    JackAudioIODeviceType nextRun;
    nextRun.scanForDevices();
    auto device = openSystem (nextRun, 0b01, 0);
    ASSERT_TRUE (lastError.isEmpty()) << lastError;
    EXPECT_EQ (ourWiring(), patched);
    EXPECT_FALSE (isConnected ("system:capture_1", "Vantor:in_1")) << "an input the user unplugged was plugged in again";
}

TEST_F (JackDeviceType, EveryInputOfACycleTogetherWhateverThePatching)
{
    FreshConfiguration configuration;
    JackAudioIODeviceType type;
    type.scanForDevices();
    auto device = openSystem (type, 0b11, 0b01);
    ASSERT_TRUE (lastError.isEmpty()) << lastError;

    ASSERT_TRUE (runJackTool ("jack_disconnect", "system:capture_1", "Vantor:in_1"));
    ASSERT_TRUE (runJackTool ("jack_disconnect", "system:capture_2", "Vantor:in_2"));
    ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", "Vantor:in_1"));
    ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", "Vantor:in_2"));

    RampCallback callback;
    device->start (&callback);
    ASSERT_TRUE (waitForBlocks (callback, 4));
    EXPECT_GT (callback.aligned.load(), 0);

    // Re-patched while running: the second input leaves and comes back, then the first.
    for (int round = 0; round < 30; ++round)
    {
        const auto input = round % 2 == 0 ? juce::String ("Vantor:in_2") : juce::String ("Vantor:in_1");
        ASSERT_TRUE (runJackTool ("jack_disconnect", "Vantor:out_1", input));
        ASSERT_TRUE (waitForBlocks (callback, 1));
        EXPECT_EQ (callback.channelsSeen.load(), 2) << "an unconnected input left the block";
        EXPECT_EQ (device->getActiveInputChannels(), juce::BigInteger (0b11));
        ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", input));
        const int alignedBefore = callback.aligned;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return callback.aligned > alignedBefore + 2; }, 20000))
            << "the inputs never met again after round " << round;
    }
    EXPECT_EQ (callback.misaligned.load(), 0);
    device->stop();
}

namespace
{
/** Counts the allocations of the process thread over 50 cycles, from the tenth block on. */
class CountingListener : public IDeviceListener
{
public:
    void audioBlockReceived (const juce::String&, const float* const*, int, int, float, int) override
    {
        ++blocks;
        if (blocks == 10)
            counter.emplace();
        if (blocks == 60)
        {
            allocations = counter->get();
            counter.reset();
            done = true;
        }
    }
    void getRequiredChannels (juce::BigInteger& channels) override { channels.setRange (0, 2, true); }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

    int blocks = 0;
    std::optional<ScopedAllocationCount> counter;
    std::atomic<long> allocations { -1 };
    std::atomic<bool> done { false };
};
}

// The whole path of a cycle: the session's process callback, the device callback, a listener.
TEST_F (JackDeviceType, ACycleAllocatesNothingAfterTheStart)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer's runtime owns the allocator";

    FreshConfiguration configuration;
    auto& manager = *CDAMgr::getInstance();
    manager.scanDevices();
    CountingListener listener;
    int id = 0;
    const juce::BigInteger inputs (0b11);
    ASSERT_TRUE (manager.addDeviceListener ("JACK: system", &listener, id));
    ASSERT_TRUE (manager.openDevice ("JACK: system", &inputs, nullptr, true, true, 48000, 32)) << manager.getLastError();
    ASSERT_TRUE (manager.startDevice ("JACK: system"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return listener.done.load(); }, 30000));
    EXPECT_EQ (listener.allocations.load(), 0);
    manager.removeDeviceListener ("JACK: system", id);
    CDAMgr::closeAll();
}

namespace
{
class CountingTypeListener : public juce::AudioIODeviceType::Listener
{
public:
    void audioDeviceListChanged() override { ++changes; }
    int changes = 0;
};
}

TEST_F (JackDeviceType, ALostServerStopsTheDeliveryAndANewOneIsFoundAgain)
{
    FreshConfiguration configuration;
    OwnJackServer server;
    ScopedEnvironment useIt ("JACK_DEFAULT_SERVER", server.name);
    ScopedEnvironment noReservation ("JACK_NO_AUDIO_RESERVATION", "1");
    ASSERT_TRUE (server.start());

    JackAudioIODeviceType type;
    CountingTypeListener typeListener;
    type.addListener (&typeListener);
    type.scanForDevices();
    auto device = openSystem (type, 0b01, 0b01);
    ASSERT_TRUE (lastError.isEmpty()) << lastError;
    RampCallback callback;
    device->start (&callback);
    ASSERT_TRUE (waitForBlocks (callback, 3));

    server.stop();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return type.getDeviceNames (true).isEmpty(); }, 20000));
    EXPECT_EQ (typeListener.changes, 1) << "the loss was told once";
    const int blocksAfterLoss = callback.blocks;
    device.reset();   // as the device manager does when the device is gone
    EXPECT_EQ (callback.blocks.load(), blocksAfterLoss);

    ASSERT_TRUE (server.start());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return type.getDeviceNames (true).contains ("system"); }, 20000))
        << "the new server was not found";
    EXPECT_EQ (typeListener.changes, 2);
    device = openSystem (type, 0b01, 0b01);
    ASSERT_TRUE (lastError.isEmpty()) << lastError;
    RampCallback again;
    device->start (&again);
    EXPECT_TRUE (waitForBlocks (again, 3));
    device->stop();
    type.removeListener (&typeListener);
}

namespace
{
/** Its cycles return at once until it is asked to hold one; it then stays in that cycle for the
    given time, as an engine far behind would. Nothing in it may be unwound (noexcept, like much
    of the path a real cycle takes). */
class SlowCallback : public juce::AudioIODeviceCallback
{
public:
    explicit SlowCallback (int holdMs) : holdMs (holdMs) {}

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) noexcept override
    {
        for (int c = 0; c < numOutputs; ++c)
            std::fill (outputs[c], outputs[c] + numSamples, 0.0f);
        ++blocks;
        if (! holdNext.exchange (false))
            return;
        holding = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (holdMs);
        while (std::chrono::steady_clock::now() < until)
            juce::Thread::sleep (1);
        held = true;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    const int holdMs;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> holdNext { false }, holding { false }, held { false };
};

enum class WhileHeld { serverDies, programEnds };
}

// A cycle still running when JACK's threads are stopped (the server went, or the program
// quits), longer than a control thread waits for it: the cycle runs to its end and the
// program goes on.
TEST_F (JackDeviceType, ACycleStillRunningWhenTheClientClosesIsLetFinish)
{
    for (const auto when : { WhileHeld::serverDies, WhileHeld::programEnds })
    {
        SCOPED_TRACE (when == WhileHeld::serverDies ? "the server dies" : "the program ends");
        FreshConfiguration configuration;
        OwnJackServer server;
        ScopedEnvironment useIt ("JACK_DEFAULT_SERVER", server.name);
        ScopedEnvironment noReservation ("JACK_NO_AUDIO_RESERVATION", "1");
        ASSERT_TRUE (server.start());

        auto type = std::make_unique<JackAudioIODeviceType>();
        type->scanForDevices();
        auto device = openSystem (*type, 0b11, 0b11);
        ASSERT_TRUE (lastError.isEmpty()) << lastError;
        SlowCallback callback (3000);
        device->start (&callback);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return callback.blocks >= 3; }, 20000));

        callback.holdNext = true;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return callback.holding.load(); }, 20000));
        if (when == WhileHeld::serverDies)
        {
            server.stop();
            ASSERT_TRUE (runMessageLoopUntil ([&] { return type->getDeviceNames (true).isEmpty(); }, 20000));
            device.reset();
        }
        else
        {
            device.reset();
            type.reset();
        }
        EXPECT_TRUE (callback.held.load()) << "the client closed under a running cycle";
    }
}
