/*
 * Runs the "Wave" device type and its devices against test PCMs: listing, creating, opening,
 * streaming, reopening and failing. The fixture sets up the PCMs and scans before a test body
 * runs. The recording tests read a ramp whose left channel carries the frame number and whose
 * right channel its negative, so the first sample of a block tells where in the recording it was
 * taken; the playback test goes the other way and decodes the file that was played to. Tests that
 * stop or reopen a device in mid-recording first hold the stream thread inside the callback, which
 * fixes the block at which the change happens.
 */
#include "WaveTestPcms.h"

#include "audio/MMEAudioIODevice.h"
#include "audio/WaveAudioIODeviceType.h"

#include <memory>

namespace
{
using namespace wavetest;

constexpr int bufferSize = 2048;

// Builds the channel sets that open takes: bit 0 is left and bit 1 right, so { 0, 1 } is stereo.
juce::BigInteger channels (std::initializer_list<int> bits)
{
    juce::BigInteger set;

    for (const int bit : bits)
        set.setBit (bit);

    return set;
}

struct WaveType : public ::testing::Test
{
    WaveType() { type.scanForDevices(); }

    std::unique_ptr<juce::AudioIODevice> create (const juce::String& output, const juce::String& input)
    {
        return std::unique_ptr<juce::AudioIODevice> (type.createDevice (output, input));
    }

    // Must stay below MMEDevice::bufferCount: with twelve buffers, 12 - 5 = 7 blocks are left
    // undelivered while the callback waits.
    static constexpr int heldBlocks = 5;

    // Records the ramp on both channels until heldBlocks blocks are in; the stream thread
    // then waits inside the callback until the recorder is released.
    std::unique_ptr<juce::AudioIODevice> startHeldRecording (RecordingCallback& recorder)
    {
        auto device = create ("", recorderName);
        recorder.holdAfter (heldBlocks);
        // EXPECT instead of ASSERT, since the ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ (device->open (channels ({ 0, 1 }), {}, 48000.0, bufferSize), "");
        device->start (&recorder);
        EXPECT_TRUE (recorder.waitForBlocks (heldBlocks));
        return device;
    }

    // Declared before type, as members are built in this order: the PCMs must exist before the
    // constructor body scans, and they outlive the device type.
    ScopedTestPcms pcms;
    WaveAudioIODeviceType type;
};

TEST_F (WaveType, ListsEveryWaveDeviceTrimmedAndOnce)
{
    // The last device is listed under the player's name with " (2)" added. Devices are created by
    // name, so two equal names could not be told apart.
    const juce::StringArray expected { nullName, recorderName, playerName, brokenName, playerName + " (2)" };

    EXPECT_EQ (type.getTypeName(), "Wave");
    EXPECT_EQ (type.getDeviceNames (true), expected);
    EXPECT_EQ (type.getDeviceNames (false), expected);
    EXPECT_TRUE (type.hasSeparateInputsAndOutputs());
    EXPECT_EQ (type.getDefaultDeviceIndex (true), 0);
}

TEST_F (WaveType, CreatesDevicesOnlyForListedNames)
{
    EXPECT_EQ (create ("Nope", "Nope"), nullptr);

    auto duplex = create (recorderName, recorderName);
    ASSERT_NE (duplex, nullptr);
    EXPECT_EQ (duplex->getName(), recorderName);
    EXPECT_EQ (duplex->getTypeName(), "Wave");
    EXPECT_EQ (duplex->getInputChannelNames(), juce::StringArray ({ "Left", "Right" }));
    EXPECT_EQ (duplex->getOutputChannelNames(), juce::StringArray ({ "Left", "Right" }));
    // The position in the list of names: the null device is 0, the recorder 1.
    EXPECT_EQ (type.getIndexOfDevice (duplex.get(), true), 1);

    std::vector<double> allRates;
    for (const int rate : WaveAudioIODeviceType::getCandidateRates())
        allRates.push_back (rate);

    const auto rates = duplex->getAvailableSampleRates();
    EXPECT_EQ (std::vector<double> (rates.begin(), rates.end()), allRates);
    EXPECT_EQ (duplex->getAvailableBufferSizes(), juce::Array<int> { bufferSize });
    EXPECT_EQ (duplex->getDefaultBufferSize(), bufferSize);
    EXPECT_EQ (duplex->getOutputLatencyInSamples(), 3072);
    // Nothing is open yet; the same recorder reports 24 once it has been opened.
    EXPECT_EQ (duplex->getCurrentBitDepth(), 0);

    // Described with trailing spaces: listed trimmed, and opens under that name.
    auto inputOnly = create ("", nullName);
    ASSERT_NE (inputOnly, nullptr);
    EXPECT_EQ (inputOnly->getName(), nullName);
    EXPECT_TRUE (inputOnly->getOutputChannelNames().isEmpty());
    EXPECT_EQ (type.getIndexOfDevice (inputOnly.get(), false), -1);
    // A buffer size of 0 asks for the default, which the next check shows to be 2048.
    EXPECT_EQ (inputOnly->open (channels ({ 0, 1 }), {}, 44100.0, 0), "");
    EXPECT_EQ (inputOnly->getCurrentBufferSizeSamples(), bufferSize);

    // No wave device answers: the device is made, with no rates.
    auto broken = create (brokenName, "");
    ASSERT_NE (broken, nullptr);
    EXPECT_TRUE (broken->getAvailableSampleRates().isEmpty());
}

TEST_F (WaveType, OpensAtTheRateAndDeliversInputBlocksInTimeOrder)
{
    auto device = create ("", recorderName);
    ASSERT_NE (device, nullptr);
    RecordingCallback recorder;

    ASSERT_EQ (device->open (channels ({ 0, 1 }), {}, 48000.0, bufferSize), "");
    EXPECT_TRUE (device->isOpen());
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBitDepth(), 24);
    EXPECT_EQ (device->getActiveInputChannels(), channels ({ 0, 1 }));

    device->start (&recorder);
    EXPECT_TRUE (device->isPlaying());

    // That is 2 * 12 + 5 = 29 blocks. Each buffer gets reused, so handing blocks out by array
    // position instead of by age would show as a jump in the ramp.
    constexpr int wanted = 2 * MMEDevice::bufferCount + 5;   // more than twice round the buffers
    ASSERT_TRUE (recorder.waitForBlocks (wanted));
    device->stop();
    EXPECT_FALSE (device->isPlaying());
    EXPECT_EQ (recorder.starts.load(), 1);
    EXPECT_EQ (recorder.stops.load(), 1);

    for (int i = 0; i < wanted; ++i)
    {
        const auto& block = recorder.getBlock (i);
        SCOPED_TRACE (i);
        EXPECT_EQ (block.channels, 2);
        EXPECT_EQ (block.samples, bufferSize);
        // Block 3, for example, has to start at 6144 on the left and -6144 on the right. A lost or
        // repeated block shifts the values that follow.
        EXPECT_EQ (block.first[0], i * bufferSize);    // left: frame number
        EXPECT_EQ (block.first[1], -i * bufferSize);   // right: its negative
        EXPECT_TRUE (block.ramp[0] && block.ramp[1]);
    }
}

TEST_F (WaveType, ARestartedInputDeliversNothingFromBeforeTheStop)
{
    RecordingCallback recorder;
    auto device = startHeldRecording (recorder);
    // Stopping comes before the release. Released first, the callback would return and the thread
    // could still deliver some of the waiting blocks.
    device->stop();

    recorder.release();
    device->start (&recorder);
    ASSERT_TRUE (recorder.waitForBlocks (heldBlocks + 3));
    device->close();
    EXPECT_EQ (recorder.starts.load(), 2);

    // The first pass recorded all twelve buffers; the seven not yet delivered at the stop
    // are gone, and recording goes on after them.
    for (int i = heldBlocks; i < heldBlocks + 3; ++i)
    {
        SCOPED_TRACE (i);
        // Block 5 is the first after the restart and has to start at 12 * 2048 = 24576, block 6 at
        // 26624. A start at 5 * 2048 = 10240 would be a buffer from before the stop.
        EXPECT_EQ (recorder.getBlock (i).first[0], (MMEDevice::bufferCount + i - heldBlocks) * bufferSize);
        EXPECT_TRUE (recorder.getBlock (i).ramp[0]);
    }
}

TEST_F (WaveType, RightChannelAloneArrivesAtPositionZero)
{
    auto device = create ("", recorderName);
    RecordingCallback recorder;

    ASSERT_EQ (device->open (channels ({ 1 }), {}, 48000.0, bufferSize), "");
    device->start (&recorder);
    ASSERT_TRUE (recorder.waitForBlocks (3));
    device->close();

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (recorder.getBlock (i).channels, 1);
        // Active channels are packed from index 0, so the right channel's negative frame numbers
        // are found there and not at index 1.
        EXPECT_EQ (recorder.getBlock (i).first[0], -i * bufferSize);
        EXPECT_TRUE (recorder.getBlock (i).ramp[0]);
    }
}

TEST_F (WaveType, WhatIsPlayedArrivesByteExact)
{
    auto device = create (playerName, "");
    ASSERT_NE (device, nullptr);
    RampPlayer player;

    ASSERT_EQ (device->open ({}, channels ({ 0, 1 }), 48000.0, bufferSize), "");
    EXPECT_EQ (device->getActiveOutputChannels(), channels ({ 0, 1 }));
    device->start (&player);

    constexpr int wanted = 2 * MMEDevice::bufferCount + 3;
    ASSERT_TRUE (player.waitForBlocks (wanted));
    // The file is read only after the close, when the stream no longer writes to it.
    device->close();

    juce::MemoryBlock played;
    ASSERT_TRUE (pcms.getPlayedFile().loadFileAsData (played));
    // A frame is two channels of three bytes, so 6 bytes.
    const auto frameCount = (int) (played.getSize() / 6);

    // Up to twelve blocks may still be queued when the stop discards them; all others reach
    // the file, whole and in order.
    EXPECT_EQ (played.getSize() % (6 * bufferSize), 0u);
    // At least (27 - 12) * 2048 = 30720 frames. The upper bound uses the player's own count, as it
    // may have supplied more than the 27 blocks waited for.
    EXPECT_GE (frameCount, (wanted - MMEDevice::bufferCount) * bufferSize);
    EXPECT_LE (frameCount, player.getBlocks() * bufferSize);

    const auto* bytes = static_cast<const unsigned char*> (played.getData());
    // Puts the three little-endian bytes in the top of a 32-bit word, then shifts the signed value
    // down by 8 so that the sign is extended: ff ff ff becomes ffffff00 and then -1.
    const auto codeAt = [bytes] (int index) { return (int) ((uint32_t) (bytes[3 * index] << 8 | bytes[3 * index + 1] << 16 | bytes[3 * index + 2] << 24)) >> 8; };
    // Counted instead of checked one by one, so that a shifted stream gives one failure and not
    // thousands.
    int mismatches = 0;

    // The left code is the frame number, wrapped at 4194304 to fit a 24-bit sample; the right code
    // is one more, negated. Frame 0 is 0 and -1, frame 5 is 5 and -6.
    for (int n = 0; n < frameCount; ++n)
        if (codeAt (2 * n) != (n & 0x3fffff) || codeAt (2 * n + 1) != -((n & 0x3fffff) + 1))
            ++mismatches;

    EXPECT_EQ (mismatches, 0);
}

TEST_F (WaveType, ReopeningKeepsARunningInputAndOnlyChangesItsChannels)
{
    RecordingCallback recorder;
    auto device = startHeldRecording (recorder);

    // Device, rate and buffer size are unchanged, so the running stream is kept. The callback is
    // still held here, which makes block 5 the first with the new channels.
    ASSERT_EQ (device->open (channels ({ 1 }), {}, 48000.0, bufferSize), "");
    EXPECT_EQ (device->getActiveInputChannels(), channels ({ 1 }));
    EXPECT_TRUE (device->isPlaying());
    recorder.release();
    ASSERT_TRUE (recorder.waitForBlocks (heldBlocks + 2));
    device->close();

    // The same recording goes on: the next frames, now the right channel alone.
    EXPECT_EQ (recorder.getBlock (heldBlocks).channels, 1);
    EXPECT_EQ (recorder.getBlock (heldBlocks).first[0], -heldBlocks * bufferSize);
    EXPECT_EQ (recorder.getBlock (heldBlocks + 1).first[0], -(heldBlocks + 1) * bufferSize);
}

TEST_F (WaveType, AStreamMadeAnewWhilePlayingRunsAtOnce)
{
    // With this set, a change of channels makes a new stream, where the test above keeps the
    // running one.
    type.setCloseDeviceOnChange (true);
    RecordingCallback recorder;
    auto device = startHeldRecording (recorder);

    ASSERT_EQ (device->open (channels ({ 0 }), {}, 48000.0, bufferSize), "");
    // The test does not call start again: open itself has to set the new stream going with the
    // same callback.
    EXPECT_TRUE (device->isPlaying());
    recorder.release();
    ASSERT_TRUE (recorder.waitForBlocks (heldBlocks + 3));
    device->close();

    // A new recording from the start of the ramp.
    EXPECT_EQ (recorder.getBlock (heldBlocks).channels, 1);
    // A stream that had been kept would give 5 * 2048 = 10240 here.
    EXPECT_EQ (recorder.getBlock (heldBlocks).first[0], 0);
    EXPECT_EQ (recorder.getBlock (heldBlocks + 1).first[0], bufferSize);
}

TEST_F (WaveType, OpenFailuresAreReportedWithTheDeviceName)
{
    auto device = create (brokenName, brokenName);
    ASSERT_NE (device, nullptr);

    // Both directions are asked for and neither can open; the error returned is the one for the
    // output.
    const auto outputError = device->open (channels ({ 0 }), channels ({ 0, 1 }), 48000.0, bufferSize);
    EXPECT_TRUE (outputError.startsWith ("Error opening output device " + brokenName + ": \"waveOutOpen failed -")) << outputError;
    EXPECT_TRUE (outputError.endsWith ("\""));
    EXPECT_FALSE (device->isOpen());
    EXPECT_TRUE (device->getLastError().startsWith ("Output: waveOutOpen failed -")) << device->getLastError();

    const auto inputError = device->open (channels ({ 0 }), {}, 48000.0, bufferSize);
    EXPECT_TRUE (inputError.startsWith ("Error opening input device " + brokenName + ": \"waveInOpen failed -")) << inputError;
    EXPECT_TRUE (device->getLastError().contains ("Input: waveInOpen failed -"));
    // The second open asked for no outputs, yet the output failure of the first is still kept,
    // placed after the input's.
    EXPECT_TRUE (device->getLastError().contains (" : Output: waveOutOpen failed -"));
}

TEST_F (WaveType, AnOutputDeviceOpenedForInputsOnlyMakesNoStream)
{
    auto device = create (nullName, "");

    // The device was created without an input, so the requested input channels are dropped instead
    // of refused: the open succeeds with both active sets empty.
    EXPECT_EQ (device->open (channels ({ 0, 1 }), {}, 48000.0, bufferSize), "");
    EXPECT_TRUE (device->isOpen());
    EXPECT_TRUE (device->getActiveInputChannels().isZero());
    EXPECT_TRUE (device->getActiveOutputChannels().isZero());
}

TEST_F (WaveType, StreamsReportTheirOwnFailures)
{
    // Each row holds a function, so that a stream is built only when its turn comes and inputs and
    // outputs can share the table. The last row asks for 1 << 30 frames a buffer, to make the
    // allocation fail.
    const struct
    {
        std::function<std::unique_ptr<MMEDevice>()> make;
        juce::String error;
    } cases[] = {
        { [] { return std::make_unique<MMEOutput> (nullName, 48000, 24, bufferSize, juce::BigInteger()); }, "No active channels specified" },
        { [] { return std::make_unique<MMEOutput> ("Nope", 48000, 24, bufferSize, channels ({ 0 })); }, "Failed to find the specified device Nope" },
        { [] { return std::make_unique<MMEInput> ("Nope", 48000, 24, bufferSize, channels ({ 0 })); }, "Failed to find device [Nope]" },
        { [] { return std::make_unique<MMEInput> (nullName, 48000, 24, 1 << 30, channels ({ 0 })); }, "Failed to allocate memory" },
    };

    for (const auto& c : cases)
    {
        auto stream = c.make();
        EXPECT_EQ (stream->open(), c.error);
        EXPECT_FALSE (stream->isOpen());
    }
}

TEST_F (WaveType, AStreamWithNeitherChannelReleasesItsDeviceAtTheFirstBuffer)
{
    juce::CriticalSection lock;
    RecordingCallback recorder;
    // Bit 2 is neither left nor right: the set is not empty, so the open succeeds, but there is no
    // channel to deliver.
    MMEInput stream (nullName, 48000, 24, bufferSize, channels ({ 2 }));

    ASSERT_EQ (stream.open(), "");
    stream.start (&recorder, &lock);
    // The test does not close the stream. It keeps the message loop running until the stream has
    // given up the device by itself.
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&stream] { return ! stream.isOpen(); }));
    EXPECT_EQ (recorder.getCount(), 0);
}
}
