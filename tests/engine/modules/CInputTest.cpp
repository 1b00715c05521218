/*
 * Checks how CInput picks its measurement and reference channels out of a device's audio blocks
 * and passes them to its module. A block holds just the active channels, packed together, so
 * activeChannelsChanged first turns each device channel number into a position in the block, and
 * audioBlockReceived then reads at those positions. A RecordingModule keeps what arrives, and the
 * block values name their channel, so a wrong position shows up as wrong samples. Most tests call
 * CInput directly; the last one drives it through the device manager with two devices.
 */
#include "ModuleTestSupport.h"

using namespace vantor::test;

namespace
{
/** Hands a block of c channels (channel position p holds 1000 p + 1 + i) to the input. */
std::vector<std::vector<float>> deliverTo (CInput& input, const juce::String& device, int numChannels, int numSamples = 8)
{
    auto block = makeInputBlock (numChannels, numSamples);
    // The pointers refer into block, which therefore has to stay alive and unresized during the
    // call. The block is returned so that a test can compare the recorded samples with the channel
    // they should come from.
    std::vector<const float*> pointers;
    for (auto& channel : block)
        pointers.push_back (channel.data());
    input.audioBlockReceived (device, pointers.data(), numChannels, numSamples, 48000.0f, 24);
    return block;
}
}

TEST (CInput, BlockPositionIsTheChannelsRankAmongTheActiveInputs)
{
    struct Case { std::initializer_list<int> active; int channel; int position; };
    // The position is the number of active channels below the wanted one: with 1 and 3 active,
    // channel 3 has one below it and sits at position 1. A channel that is not active, or the
    // channel number -1, gives -1.
    const Case cases[] = {
        { { 0, 1, 2 }, 2, 2 },
        { { 1, 3 }, 3, 1 },
        { { 2, 5 }, 5, 1 },
        { { 2, 5 }, 2, 0 },
        { { 0, 2 }, 1, -1 },   // not active: reading the next channel instead would be wrong
        { { 0, 1 }, -1, -1 },
    };
    for (const auto& c : cases)
    {
        RecordingModule module;
        // The arguments after the module are the measurement device and channel, then the
        // reference device and channel. An empty name with channel -1 means there is no reference.
        CInput input (&module, "Scripted: Quad", c.channel, "", -1);
        input.activeChannelsChanged ("Scripted: Quad", channelSet (c.active));
        EXPECT_EQ (input.getMeasurementPosition(), c.position) << "channel " << c.channel;
        EXPECT_EQ (input.getReferencePosition(), -1);
    }
}

TEST (CInput, DeviceNamesMatchInFullOrShortForm)
{
    struct Case { const char* a; const char* b; bool same; };
    // A short name equals the part of a full name after the colon and space. Two full names must
    // agree in the prefix too, and a name that merely ends in the same letters does not match.
    const Case cases[] = {
        { "JACK: system", "system", true },
        { "system", "JACK: system", true },
        { "JACK: system", "JACK: system", true },
        { "JACK: system", "ALSA: system", false },
        { "JACK: system2", "system", false },
        { "JACK:system", "system", false },
        { "Xsystem", "system", false },
        { "Generator", "Generator", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CInput::isSameDevice (c.a, c.b), c.same) << c.a << " / " << c.b;

    RecordingModule module;
    CInput input (&module, "JACK: system", 3, "", -1);
    // The active set arrives under the short name and the block under the full one; both have to
    // reach the same input. Channel 3 of the active 1 and 3 is position 1, inside the block of
    // two.
    input.activeChannelsChanged ("system", channelSet ({ 1, 3 }));
    EXPECT_EQ (input.getMeasurementPosition(), 1);
    deliverTo (input, "JACK: system", 2);
    EXPECT_EQ (module.getPushes().size(), 1u);
}

TEST (CInput, OneDevicePassesBothChannelsInOneCall)
{
    RecordingModule module;
    CInput input (&module, "Scripted: Quad", 3, "Scripted: Quad", 0);
    // With 0 and 3 active, the reference on channel 0 is block[0] and the measurement on channel 3
    // is block[1].
    input.activeChannelsChanged ("Scripted: Quad", channelSet ({ 0, 3 }));
    const auto block = deliverTo (input, "Scripted: Quad", 2);

    const auto pushes = module.getPushes();
    ASSERT_EQ (pushes.size(), 1u);
    EXPECT_EQ (pushes[0].reference, block[0]);
    EXPECT_EQ (pushes[0].measurement, block[1]);
    EXPECT_EQ (pushes[0].sampleRate, 48000.0f);
    EXPECT_EQ (pushes[0].bitDepth, 24);
}

TEST (CInput, AMeasurementWithoutReferenceOnItsOwnDeviceStillGetsItsSamples)
{
    RecordingModule module;
    CInput input (&module, "Scripted: Quad", 2, "Scripted: Quad", -1);
    // Channel 2 of the active 1 and 2 is position 1. The reference names the same device but has
    // channel -1, so it must neither hold back the measurement nor pass on a channel of its own.
    input.activeChannelsChanged ("Scripted: Quad", channelSet ({ 1, 2 }));
    const auto block = deliverTo (input, "Scripted: Quad", 2);

    const auto pushes = module.getPushes();
    ASSERT_EQ (pushes.size(), 1u);
    EXPECT_FALSE (pushes[0].hasReference);
    EXPECT_EQ (pushes[0].measurement, block[1]);
}

TEST (CInput, IgnoresBlocksItCannotUse)
{
    RecordingModule module;
    CInput input (&module, "Scripted: Quad", 3, "", -1);
    input.activeChannelsChanged ("Scripted: Quad", channelSet ({ 0, 1, 2, 3 }));
    auto block = makeInputBlock (4, 8);
    std::vector<const float*> pointers;
    for (auto& channel : block)
        pointers.push_back (channel.data());

    // Each call spoils one thing while the rest stays usable: no pointers, no channels, no
    // samples, no sample rate, another device, and a block too narrow for position 3.
    input.audioBlockReceived ("Scripted: Quad", nullptr, 4, 8, 48000.0f, 24);
    input.audioBlockReceived ("Scripted: Quad", pointers.data(), 0, 8, 48000.0f, 24);
    input.audioBlockReceived ("Scripted: Quad", pointers.data(), 4, 0, 48000.0f, 24);
    input.audioBlockReceived ("Scripted: Quad", pointers.data(), 4, 8, 0.0f, 24);
    input.audioBlockReceived ("Scripted: Other", pointers.data(), 4, 8, 48000.0f, 24);
    input.audioBlockReceived ("Scripted: Quad", pointers.data(), 3, 8, 48000.0f, 24);   // position 3 lies outside
    EXPECT_TRUE (module.getPushes().empty());

    // Nothing can be recorded without a module, so this part passes simply by returning from the
    // call.
    CInput detached (nullptr, "Scripted: Quad", 0, "", -1);
    detached.activeChannelsChanged ("Scripted: Quad", channelSet ({ 0 }));
    detached.audioBlockReceived ("Scripted: Quad", pointers.data(), 4, 8, 48000.0f, 24);   // must not crash
}

TEST (CInput, RequiresItsChannelsAndLeavesTheOthers)
{
    RecordingModule module;
    struct Case { int measurement, reference; std::initializer_list<int> expected; };
    for (const auto& c : { Case { 1, 3, { 1, 3, 7 } }, Case { 4, -1, { 4, 7 } }, Case { -1, -1, { 7 } } })
    {
        CInput input (&module, "A", c.measurement, "A", c.reference);
        // Channel 7 stands for a need already in the set. getRequiredChannels has to add to the
        // set, not replace it, and a channel of -1 adds nothing.
        auto channels = channelSet ({ 7 });
        input.getRequiredChannels (channels);
        EXPECT_EQ (channels, channelSet (c.expected));
    }
}

// Reference on one device, measurement on another with a different active set: each side
// keeps the position of its own device, whichever device started last.
class CInputTwoDevices : public DeviceManagerTest
{
};

TEST_F (CInputTwoDevices, EachSideReadsItsOwnDevicesChannel)
{
    install ({ { "Scripted", { quadDescription ("Left"), quadDescription ("Right") } } });
    RecordingModule module;
    CInput input (&module, "Scripted: Right", 5, "Scripted: Left", 2);
    int leftId = -1, rightId = -1;
    // The input is registered before the devices start, since the test never calls
    // activeChannelsChanged itself: the active sets have to arrive through the manager.
    ASSERT_TRUE (manager().addDeviceListener ("Scripted: Left", &input, leftId));
    ASSERT_TRUE (manager().addDeviceListener ("Scripted: Right", &input, rightId));

    openAndStart ("Scripted: Left", channelSet ({ 0, 1, 2 }));
    openAndStart ("Scripted: Right", channelSet ({ 2, 5 }));
    // Left has 0, 1 and 2 active, so channel 2 is position 2; Right has 2 and 5 active, so channel
    // 5 is position 1. Had the later start of Right also moved the reference, it would be at 0,
    // the rank of channel 2 on Right.
    EXPECT_EQ (input.getReferencePosition(), 2);
    EXPECT_EQ (input.getMeasurementPosition(), 1);

    // Device channel c carries 1000 c + 1 + i, so the samples name their channel.
    const auto inputs = makeInputBlock (6, 64);
    ASSERT_TRUE (type().findDevice ("Left")->deliver (inputs, 64).delivered);
    ASSERT_TRUE (type().findDevice ("Right")->deliver (inputs, 64).delivered);

    const auto pushes = module.getPushes();
    ASSERT_EQ (pushes.size(), 2u);
    EXPECT_TRUE (pushes[0].hasReference && ! pushes[0].hasMeasurement);
    EXPECT_EQ (pushes[0].reference, inputs[2]);
    EXPECT_TRUE (pushes[1].hasMeasurement && ! pushes[1].hasReference);
    EXPECT_EQ (pushes[1].measurement, inputs[5]);

    // Both registrations end while input still exists; it is a local object that the manager was
    // given by pointer.
    manager().removeDeviceListener ("Scripted: Left", leftId);
    manager().removeDeviceListener ("Scripted: Right", rightId);
}
