// The loopback device "Generator": its description, open errors, block delivery and stop,
// and the generator's output coming back through the device manager.

#include "DeviceManagerFixture.h"

#include "audio/CLoopbackAudioDevice.h"

using namespace vantor::test;

namespace
{
/** Records what a device does to its callback, in order. */
class EventRecorder : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const*, int,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        // Block lengths and notices share one list, so a test can check how they follow each
        // other.
        events.push_back ("block " + juce::String (numSamples));
        std::vector<std::vector<float>> block;
        // The samples are copied because the device owns the input buffers and may reuse them once
        // the callback returns.
        for (int i = 0; i < numInputs; ++i)
            block.emplace_back (inputs[i], inputs[i] + numSamples);
        blocks.push_back (std::move (block));
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { events.push_back ("about to start"); }
    void audioDeviceStopped() override { events.push_back ("stopped"); }

    std::vector<juce::String> events;
    // Indexed by block, then channel, then sample.
    std::vector<std::vector<std::vector<float>>> blocks;
};

void openAndStart (CLoopbackAudioDevice& device, EventRecorder& callback, int bufferSize)
{
    // A failed assertion leaves this helper, not the calling test: start() is skipped and the test
    // goes on to its own checks.
    ASSERT_TRUE (device.open (channelSet ({ 0 }), {}, 48000.0, bufferSize).isEmpty());
    device.start (&callback);
}

std::vector<float> rampOf (int length, float first)
{
    std::vector<float> samples;
    // Steps of 1/1024 are exact in a float at these sizes, so tests can compare bits. From 0.5 the
    // third sample is 0.5 + 2/1024 = 0.501953125.
    for (int i = 0; i < length; ++i)
        samples.push_back (first + (float) i / 1024.0f);
    return samples;
}
}

TEST (CLoopbackAudioDevice, DescribesOneInputAt48000HzAndNoOutputs)
{
    CLoopbackAudioDevice device ("Generator");

    EXPECT_EQ (device.getTypeName(), "Loopback");
    EXPECT_EQ (device.getInputChannelNames(), juce::StringArray ("Generator"));
    EXPECT_TRUE (device.getOutputChannelNames().isEmpty());
    // These rates are offered so that the device can be combined with others; it reports 48000 Hz
    // itself before it has been opened.
    EXPECT_EQ (device.getAvailableSampleRates(),
               (juce::Array<double> { 4000, 8000, 9600, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000 }));
    EXPECT_EQ (device.getAvailableBufferSizes(), juce::Array<int> { 2048 });
    EXPECT_EQ (device.getDefaultBufferSize(), 2048);
    EXPECT_EQ (device.getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device.getCurrentBitDepth(), 32);
    EXPECT_TRUE (device.getLastError().isEmpty());
}

TEST (CLoopbackAudioDevice, OpenNeedsInputZeroAndNoOutput)
{
    struct Case
    {
        juce::BigInteger inputs, outputs;
        const char* error;
    };
    // The last case shows the order of the checks: with no inputs the call fails for lack of
    // channels, even though an output was asked for, and the complaint about outputs appears only
    // once there is an input.
    const Case cases[] = {
        { channelSet ({ 0 }), {}, "" },
        { channelSet ({ 1 }), {}, "Invalid channel index" },
        { channelSet ({ 0 }), channelSet ({ 0 }), "This device does not support output" },
        { {}, {}, "No input/output channels specified" },
        { {}, channelSet ({ 0 }), "No input/output channels specified" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        CLoopbackAudioDevice device ("Generator");
        EXPECT_EQ (device.open (c.inputs, c.outputs, 44100.0, 512), c.error);
        // open() returns an empty text on success, and a refused open leaves the device closed.
        EXPECT_EQ (device.isOpen(), juce::String (c.error).isEmpty());
        // Whatever rate was asked for, the device runs at 48000 Hz.
        EXPECT_EQ (device.getCurrentSampleRate(), 48000.0);
    }
}

TEST (CLoopbackAudioDevice, DeliversTheFirstNonNullOutputChannelAndGrowsForLongerBlocks)
{
    EventRecorder callback;   // outlives the device, which stops when deleted
    CLoopbackAudioDevice device ("Generator");
    openAndStart (device, callback, 2048);

    // Twice the 2048 samples the device was opened with, so its buffer has to grow.
    auto second = rampOf (4096, 0.125f);
    // A null entry stands for an output channel that is not in use; the device must skip it rather
    // than read from it.
    float* outputs[] = { nullptr, second.data() };
    device.receiveOutput ("Out", outputs, 2, 4096, 48000.0f);

    ASSERT_EQ (callback.blocks.size(), 1u);
    ASSERT_EQ (callback.blocks[0].size(), 1u);
    // The long block arrives whole in a single callback, not split into pieces of 2048.
    EXPECT_TRUE (bitIdentical (callback.blocks[0][0], second));
    // The reported size follows the longer block, so a listener that asks for it afterwards sees
    // 4096.
    EXPECT_EQ (device.getCurrentBufferSizeSamples(), 4096);

    // An empty block delivers nothing.
    device.receiveOutput ("Out", outputs, 2, 0, 48000.0f);
    EXPECT_EQ (callback.blocks.size(), 1u);
}

TEST (CLoopbackAudioDevice, StopDeliversOneSilentBlockBeforeTheStopNotice)
{
    EventRecorder callback;   // outlives the device, which stops when deleted
    CLoopbackAudioDevice device ("Generator");
    openAndStart (device, callback, 1024);

    auto samples = rampOf (1024, 0.5f);
    float* outputs[] = { samples.data() };
    device.receiveOutput ("Out", outputs, 1, 1024, 48000.0f);
    // Stopping sends one block of zeros, so whoever processes the signal ends on silence instead
    // of on the last samples.
    device.stop();
    device.receiveOutput ("Out", outputs, 1, 1024, 48000.0f);

    // The first block is the ramp and the second the silence from stop(). The output handed over
    // after the stop leaves no event.
    EXPECT_EQ (callback.events, (std::vector<juce::String> { "about to start", "block 1024", "block 1024", "stopped" }));
    ASSERT_EQ (callback.blocks.size(), 2u);
    EXPECT_TRUE (bitIdentical (callback.blocks[1][0], std::vector<float> (1024, 0.0f)));
    EXPECT_FALSE (device.isPlaying());
    // Stopping is not closing: the device could be started again without another open().
    EXPECT_TRUE (device.isOpen());
}

TEST_F (DeviceManagerTest, GeneratorIsListedWithItsOneChannelEvenWithoutOtherDevices)
{
    // No scripted type is installed, so whatever is listed comes from the manager's own loopback
    // type.
    install ({});

    EXPECT_EQ (manager().getDeviceNames (true), juce::StringArray ("Generator"));
    EXPECT_TRUE (manager().getDeviceNames (false).isEmpty());
    EXPECT_EQ (manager().getInputChannelNames ("Generator"), juce::StringArray ("Generator"));
    EXPECT_EQ (manager().getDeviceTypeNames(), juce::StringArray ("Loopback"));
    EXPECT_EQ (manager().getCurrentSampleRate ("Generator"), 48000);
    EXPECT_EQ (manager().getCurrentBitDepth ("Generator"), 32);
    EXPECT_EQ (manager().getSampleRates ("Generator").size(), 13);
}

TEST_F (DeviceManagerTest, TheGeneratorsOutputBlockReachesGeneratorListenersBitExact)
{
    install ({ { "Scripted", { quadDescription() } } });
    // Both values are exact in binary floating point.
    RampGenerator generator (-0.75f, 1.0f / 2048.0f);
    auto& listener = makeListener();
    int id = 0;
    ASSERT_TRUE (manager().addDeviceListener ("Generator", &listener, id));
    // The loopback is running before the playing device starts, so it is ready for the first block
    // the generator makes.
    openAndStart ("Generator", channelSet ({ 0 }));

    openAndStart ("Scripted: Quad", {}, channelSet ({ 1 }));
    ASSERT_TRUE (manager().attachGenerator ("Scripted: Quad", &generator, nullptr));

    auto* quad = type().findDevice ("Quad");
    // 512 fits the loopback's 2048 samples and 4096 does not, so the second pass also covers the
    // growing buffer.
    for (int length : { 512, 4096 })
    {
        SCOPED_TRACE (length);
        const auto result = quad->deliver ({}, length);
        ASSERT_TRUE (result.delivered);

        const auto blocks = listener.getBlocks();
        ASSERT_FALSE (blocks.empty());
        const auto& block = blocks.back();
        EXPECT_EQ (block.deviceName, "Generator");
        EXPECT_EQ (block.sampleRate, 48000.0f);
        // The depth handed on with the block is that of the device playing the signal, 24; the
        // loopback device itself still reports 32, as checked after the loop.
        EXPECT_EQ (block.bitDepth, 24);
        ASSERT_EQ (block.channels.size(), 1u);
        // Output 1 is the one open channel on the quad device, so it comes first in the result,
        // and it returns as the single loopback channel.
        EXPECT_TRUE (bitIdentical (block.channels[0], result.outputs[0]));
        // Two silent blocks would also be identical, so the signal must be shown to be there.
        EXPECT_NE (result.outputs[0][0], 0.0f);
    }
    EXPECT_EQ (manager().getCurrentBitDepth ("Generator"), 32);
    EXPECT_EQ (manager().getDevice ("Generator", false)->getCurrentBufferSizeSamples(), 4096);
}

TEST_F (DeviceManagerTest, ClosingTheUnusedGeneratorDeviceStopsTheLoopback)
{
    install ({ { "Scripted", { quadDescription() } } });
    RampGenerator generator;
    auto& listener = makeListener();
    int id = 0;
    ASSERT_TRUE (manager().addDeviceListener ("Generator", &listener, id));
    openAndStart ("Generator", channelSet ({ 0 }));
    openAndStart ("Scripted: Quad", {}, channelSet ({ 0 }));
    ASSERT_TRUE (manager().attachGenerator ("Scripted: Quad", &generator, nullptr));

    // With the listener still registered the device would count as used and the next call would
    // leave it open.
    manager().removeDeviceListener ("Generator", id);
    manager().closeDeviceIfUnused ("Generator");
    EXPECT_EQ (manager().getDevice ("Generator", false), nullptr);

    // Counted after the close, so the comparison covers just what the next block from the quad
    // device might add.
    const auto blocksBefore = listener.getBlocks().size();
    // The playing device carries on without the loopback: its block is delivered, though there is
    // no longer a device to pass the output to.
    EXPECT_TRUE (type().findDevice ("Quad")->deliver ({}, 256).delivered);
    EXPECT_EQ (listener.getBlocks().size(), blocksBefore);
}
