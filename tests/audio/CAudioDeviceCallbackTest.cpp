// The device callback: listener ids and order, polarity inversion into a scratch block, the
// output side, and the rule that listeners never reach the device manager.

#include "DeviceManagerFixture.h"

#include "audio/CAudioDeviceCallback.h"

using namespace vantor::test;

namespace
{
// The manager's full name for the device, type first and device name after the colon. The scripted
// type itself is asked for the bare "Quad", so both spellings occur below and must change
// together.
const juce::String quad { "Scripted: Quad" };

/** Copies every output block it is handed. */
class RecordingOutputListener : public IDeviceOutputListener
{
public:
    // The output pointers belong to the caller, which may refill its buffers for the next block,
    // so the samples are copied here. A null channel is kept as an empty vector, which leaves
    // later channels at their own index.
    void receiveOutput (const juce::String& deviceName, float* const* outputs, int numChannels,
                        int numSamples, float) override
    {
        names.push_back (deviceName);
        std::vector<std::vector<float>> block;
        for (int i = 0; i < numChannels; ++i)
            block.push_back (outputs[i] != nullptr ? std::vector<float> (outputs[i], outputs[i] + numSamples)
                                                   : std::vector<float>());
        blocks.push_back (std::move (block));
    }

    // Grows in step with blocks, one entry per call, so the same index in both describes one
    // block.
    std::vector<juce::String> names;
    // Indexed by block, then channel, then sample.
    std::vector<std::vector<std::vector<float>>> blocks;
};
}

// A removed listener's id is not handed out again: with ids 1 and 2 given and 1 removed, the next
// listener gets 3 and is called after 2. Callers can therefore hold an id without it coming to
// mean another listener.
TEST_F (DeviceManagerTest, ListenersGetIdsOneTwoThenThreeAfterARemovalAndBlocksInIdOrder)
{
    install ({ { "Scripted", { quadDescription() } } });

    std::vector<int> callOrder;
    auto& first = makeListener();
    auto& second = makeListener();
    auto& third = makeListener();
    first.onBlock = [&] { callOrder.push_back (1); };
    second.onBlock = [&] { callOrder.push_back (2); };
    third.onBlock = [&] { callOrder.push_back (3); };

    int id1 = 0, id2 = 0, id3 = 0;
    ASSERT_TRUE (manager().addDeviceListener (quad, &first, id1));
    // The bare name must reach the same device as the full one: this listener gets id 2 from the
    // same count, and the block below reaches both.
    ASSERT_TRUE (manager().addDeviceListener ("Quad", &second, id2));
    EXPECT_EQ (id1, 1);
    EXPECT_EQ (id2, 2);

    // The listeners were added before the device was opened, so registration must survive the
    // opening.
    openAndStart (quad, channelSet ({ 0 }));
    auto* device = type().findDevice ("Quad");
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->deliver (makeInputBlock (6, 64), 64).delivered);
    EXPECT_EQ (callOrder, (std::vector<int> { 1, 2 }));

    manager().removeDeviceListener (quad, id1);
    ASSERT_TRUE (manager().addDeviceListener (quad, &third, id3));
    EXPECT_EQ (id3, 3);

    callOrder.clear();
    ASSERT_TRUE (device->deliver (makeInputBlock (6, 64), 64).delivered);
    EXPECT_EQ (callOrder, (std::vector<int> { 2, 3 }));
    // Still the one block from before the removal; the second delivery must not have reached it.
    EXPECT_EQ (first.getBlocks().size(), 1u);
}

TEST_F (DeviceManagerTest, ANullListenerIsRefused)
{
    install ({ { "Scripted", { quadDescription() } } });

    // Starts at a value that is neither a valid result here nor -1, so the check below proves that
    // a refusal overwrites it.
    int id = 7;
    EXPECT_FALSE (manager().addDeviceListener (quad, nullptr, id));
    EXPECT_EQ (id, -1);
    EXPECT_EQ (manager().getLastError(), "Invalid IDeviceListener*");

    auto& listener = makeListener();
    EXPECT_FALSE (manager().addDeviceListener ("No Such Device", &listener, id));
    EXPECT_EQ (id, -1);
}

TEST_F (DeviceManagerTest, InvertedChannelsAreNegatedInAScratchBlockAndTheRestPassBitIdentical)
{
    struct Case
    {
        std::initializer_list<int> active;
        std::initializer_list<int> inverted;
    };
    const Case cases[] = {
        { { 2, 5 }, { 5 } },        // position 1 negated, position 0 untouched
        { { 2, 5 }, { 2 } },
        { { 0, 1 }, {} },           // nothing inverted: the block is the driver's own
        { { 0, 1, 3 }, { 1, 3 } },
        { { 0, 1 }, { 4 } },        // an inverted channel that is not active changes nothing
    };

    install ({ { "Scripted", { quadDescription() } } });
    auto& listener = makeListener();
    int id = 0;
    ASSERT_TRUE (manager().addDeviceListener (quad, &listener, id));
    const auto input = makeInputBlock (6, 256);

    for (const auto& c : cases)
    {
        const auto active = channelSet (c.active);
        const auto inverted = channelSet (c.inverted);
        SCOPED_TRACE ("active " + active.toString (2) + ", inverted " + inverted.toString (2));

        // The inversion flags belong to the manager, which outlives a case, so all six are
        // written, the false ones too. Otherwise channel 5, inverted in the first case, would
        // still be inverted in the second.
        for (int channel = 0; channel < 6; ++channel)
            manager().setChannelInverted (quad, channel, inverted[channel]);
        openAndStart (quad, active);

        // One listener serves all the cases and keeps its blocks, so the count is compared with
        // the one before this delivery.
        const auto before = listener.getBlocks().size();
        const auto result = type().findDevice ("Quad")->deliver (input, 256);
        ASSERT_TRUE (result.delivered);
        // Negating in place would alter the driver's own buffers; the inverted samples have to go
        // into a copy.
        EXPECT_TRUE (result.inputsUntouched);

        const auto blocks = listener.getBlocks();
        ASSERT_EQ (blocks.size(), before + 1);
        const auto& block = blocks.back();
        ASSERT_EQ ((int) block.channels.size(), active.countNumberOfSetBits());
        EXPECT_EQ (block.deviceName, quad);
        EXPECT_EQ (block.sampleRate, 48000.0f);
        EXPECT_EQ (block.bitDepth, 24);

        // Received channels are packed in ascending order of the active ones, while the input is
        // indexed by device channel. With 2 and 5 active, position 0 is compared with input[2] and
        // position 1 with input[5].
        int position = 0;
        for (int channel : c.active)
        {
            const auto& expected = input[(size_t) channel];
            const auto& received = block.channels[(size_t) position++];
            EXPECT_TRUE (bitIdentical (received, inverted[channel] ? negated (expected) : expected)) << "channel " << channel;
        }
    }
}

TEST_F (DeviceManagerTest, TheGeneratorFillsItsOutputChannelsAndTheRestOfTheBlockIsSilent)
{
    install ({ { "Scripted", { quadDescription() } } });
    RampGenerator generator (0.5f, 0.25f);

    // Only outputs 2 and 3 are open, so the result holds two channels: outputs[0] is device
    // channel 2 and outputs[1] is channel 3.
    openAndStart (quad, {}, channelSet ({ 2, 3 }));
    ASSERT_TRUE (manager().attachGenerator (quad, &generator, nullptr));

    const auto result = type().findDevice ("Quad")->deliver ({}, 128);
    ASSERT_TRUE (result.delivered);
    ASSERT_EQ (result.outputs.size(), 2u);

    std::vector<float> ramp;
    for (int i = 0; i < 128; ++i)
        ramp.push_back (0.5f + 0.25f * (float) i);
    // Exact comparison works because multiples of 0.25 this small have exact float values: the
    // ramp runs from 0.5 to 0.5 + 0.25 * 127 = 32.25.
    EXPECT_TRUE (bitIdentical (result.outputs[0], ramp));
    EXPECT_TRUE (bitIdentical (result.outputs[1], ramp));
    // Two channels carry the signal, yet the generator is asked once per block; a second render
    // would advance the ramp and make the channels differ.
    EXPECT_EQ (generator.renders, 1);
    EXPECT_EQ (generator.lastChannel, 0);
    EXPECT_EQ (generator.lastSampleRate, 48000);

    manager().detachGenerator (quad);
    const auto silent = type().findDevice ("Quad")->deliver ({}, 128);
    ASSERT_TRUE (silent.delivered);
    for (const auto& channel : silent.outputs)
        EXPECT_TRUE (bitIdentical (channel, std::vector<float> (128, 0.0f)));
    EXPECT_EQ (generator.renders, 1);
}

TEST (CAudioDeviceCallback, OutputBlocksAreSilentWithoutAGeneratorAndStillReachTheOutputListener)
{
    struct Case
    {
        const char* what;
        ISignalGenerator* generator;
        juce::BigInteger channels;
    };
    // Declared outside the loop because the cases hold plain pointers to them.
    RampGenerator ramp;
    SilentGenerator silent;
    const Case cases[] = {
        { "no generator", nullptr, {} },
        { "a generator without output channels", &ramp, {} },
        { "a generator that writes nothing after one that did", &silent, channelSet ({ 0, 1 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CAudioDeviceCallback callback ("Device");
        RecordingOutputListener outputListener;
        callback.setOutputListener (&outputListener);
        callback.setFormat (24, 48000.0f);

        // A block rendered by a working generator first, so that stale samples would show.
        RampGenerator before;
        callback.setGenerator (channelSet ({ 0, 1 }), &before);
        std::vector<float> left (64, 9.0f), right (64, 9.0f);
        float* outputs[] = { left.data(), right.data() };
        callback.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 64, {});
        callback.clearGenerator();

        callback.setGenerator (c.channels, c.generator);
        // The 9s stand for leftovers in the driver's buffer: the callback has to write zeros
        // itself, since skipping the outputs would leave them there.
        std::fill (left.begin(), left.end(), 9.0f);
        std::fill (right.begin(), right.end(), 9.0f);
        callback.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 64, {});

        EXPECT_TRUE (bitIdentical (left, std::vector<float> (64, 0.0f)));
        EXPECT_TRUE (bitIdentical (right, std::vector<float> (64, 0.0f)));
        // The rendered block and the silent one: the listener is called even when nothing was
        // generated.
        ASSERT_EQ (outputListener.blocks.size(), 2u);
        EXPECT_EQ (outputListener.names.back(), "Device");
        EXPECT_TRUE (bitIdentical (outputListener.blocks.back()[0], std::vector<float> (64, 0.0f)));
    }
}

TEST (CAudioDeviceCallback, ABlockLongerThanAnyBeforeIsStillRenderedWhole)
{
    CAudioDeviceCallback callback ("Device");
    RampGenerator generator (1.0f, 1.0f);
    callback.setGenerator (channelSet ({ 0 }), &generator);

    // The callback is never told a block size in advance, so it meets growth at 512 and 1024, a
    // repeat, and a shorter block.
    for (int length : { 512, 1024, 1024, 300 })
    {
        std::vector<float> out ((size_t) length, 0.0f);
        float* outputs[] = { out.data() };
        // Read before rendering, as the value the block must start with. The first block starts at
        // 1 and must end at 1 + 511 = 512; a block cut short would miss its last value.
        const auto first = generator.next;
        callback.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 1, length, {});
        EXPECT_EQ (out.front(), first);
        EXPECT_EQ (out.back(), first + (float) (length - 1));
    }
}

TEST (CAudioDeviceCallback, ListenersKnowTheyAreInsideTheirBlockCallback)
{
    CAudioDeviceCallback callback ("Device");
    RecordingListener listener;
    // Starts false, so a listener that was never called fails the test as well.
    bool insideDuringBlock = false;
    listener.onBlock = [&] { insideDuringBlock = CAudioDeviceCallback::isInsideListenerCall(); };
    int id = 0;
    ASSERT_TRUE (callback.addListener (&listener, id));

    const float samples[4] {};
    const float* inputs[] = { samples };
    callback.audioDeviceIOCallbackWithContext (inputs, 1, nullptr, 0, 4, {});

    EXPECT_TRUE (insideDuringBlock);
    // The mark must be cleared when the block is done, or later manager calls from this thread
    // would be taken for a listener's.
    EXPECT_FALSE (CAudioDeviceCallback::isInsideListenerCall());
}

#ifndef NDEBUG
using DeviceManagerDeathTest = DeviceManagerTest;

TEST_F (DeviceManagerDeathTest, AListenerThatCallsTheDeviceManagerFromItsBlockCallbackTripsTheAssertion)
{
    // This style runs the test afresh in a child process instead of continuing from a fork, which
    // matters where other threads may exist.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The whole set-up stands inside the statement because only the child executes it; the
    // parent's manager stays unused. Even a mere query such as hasDevice must trip the assertion,
    // and the text is matched against the child's error output.
    EXPECT_DEATH (
        {
            install ({ { "Scripted", { quadDescription() } } });
            auto& listener = makeListener();
            listener.onBlock = [this] { manager().hasDevice (quad); };
            int id = 0;
            manager().addDeviceListener (quad, &listener, id);
            openAndStart (quad, channelSet ({ 0 }));
            type().findDevice ("Quad")->deliver (makeInputBlock (6, 64), 64);
        },
        "device listener called the device manager");
}
#endif
