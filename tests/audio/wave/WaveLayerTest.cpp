/*
 * Tests the layer beneath the devices: how PCMs are listed, named and ordered, which rates they
 * offer, and how WaveStream passes buffers round. The stream tests share one path: find the device
 * by name, open, prepare headers over memory the test owns, queue them, start if it is an input,
 * then wait and read the flags. A header is marked done once it completes or is reset, and only
 * then can it be unprepared.
 */
#include "WaveTestPcms.h"

#include "audio/WaveDeviceNames.h"
#include "audio/WaveStream.h"

#include <algorithm>
#include <array>
#include <thread>

namespace
{
using namespace wavetest;

TEST (WaveLayer, ListsTheConfiguredPcmsWithUniqueUtf8Names)
{
    const ScopedTestPcms pcms;

    for (const auto direction : { WaveDirection::input, WaveDirection::output })
    {
        const auto devices = getWaveDevices (direction);
        std::vector<std::string> pcmNames, productNames;

        for (const auto& caps : devices)
        {
            pcmNames.push_back (caps.pcmName);
            productNames.push_back (caps.productName);
        }

        EXPECT_EQ (pcmNames, (std::vector<std::string> { "vantor_null", "vantor_recorder", "vantor_player",
                                                         "vantor_broken", "vantor_twin" }));
        // These are the raw names, so the null device still has its trailing spaces;
        // WaveDeviceNames::list removes them.
        EXPECT_EQ (productNames, (std::vector<std::string> { (nullName + "   ").toStdString(), recorderName.toStdString(),
                                                             playerName.toStdString(), brokenName.toStdString(),
                                                             (playerName + " (2)").toStdString() }));
    }

    // The type's names are trimmed.
    const juce::StringArray trimmed { nullName, recorderName, playerName, brokenName, playerName + " (2)" };
    EXPECT_EQ (WaveDeviceNames::list (WaveDirection::input), trimmed);
}

TEST (WaveLayer, CardDevicesComeBeforeThePcmsThatAreNoCard)
{
    struct Case { std::vector<std::string> listed, expected; };
    // The move keeps the relative order within both groups: PCH stays before HDMI, and "null"
    // before "default". The name "hw_alias" does not count as a card.
    const Case cases[] = {
        { { "null", "plughw:CARD=PCH,DEV=0", "default", "plughw:CARD=HDMI,DEV=3" },
          { "plughw:CARD=PCH,DEV=0", "plughw:CARD=HDMI,DEV=3", "null", "default" } },
        { { "null", "pulse" }, { "null", "pulse" } },
        { { "plughw:CARD=USB,DEV=0", "jack" }, { "plughw:CARD=USB,DEV=0", "jack" } },
        { { "hw_alias", "plughw:CARD=USB,DEV=0" }, { "plughw:CARD=USB,DEV=0", "hw_alias" } },
    };

    for (const auto& c : cases)
    {
        std::vector<WaveCaps> devices;
        // The product name is made from the PCM name, so a move that separated the two would be
        // noticed below.
        for (const auto& pcm : c.listed)
            devices.push_back ({ "name of " + pcm, pcm });
        putCardDevicesFirst (devices);

        std::vector<std::string> order;
        for (const auto& caps : devices)
        {
            order.push_back (caps.pcmName);
            EXPECT_EQ (caps.productName, "name of " + caps.pcmName);
        }
        EXPECT_EQ (order, c.expected);
    }
}

TEST (WaveLayer, QueriesRatesOfTheFormat)
{
    const ScopedTestPcms pcms;
    WaveCaps device;
    ASSERT_TRUE (WaveDeviceNames::find (WaveDirection::output, nullName, device));

    const std::vector<int> candidates { 8000, 44100, 48000, 96000 };
    // The format is given as channels, rate and bits; its rate is 0 because the candidates supply
    // the rates. With 20 bits the same device offers none.
    EXPECT_EQ (WaveStream::queryRates (WaveDirection::output, device, { 2, 0, 16 }, candidates), candidates);
    EXPECT_TRUE (WaveStream::queryRates (WaveDirection::output, device, { 2, 0, 20 }, candidates).empty());

    ASSERT_TRUE (WaveDeviceNames::find (WaveDirection::output, brokenName, device));
    // A device that cannot be opened gives an empty list.
    EXPECT_TRUE (WaveStream::queryRates (WaveDirection::output, device, { 2, 0, 16 }, candidates).empty());
}

// Buffers complete in the order they were queued, whatever their place in the caller's array.
TEST (WaveLayer, InputBuffersCompleteInQueueOrder)
{
    const ScopedTestPcms pcms;
    WaveCaps device;
    ASSERT_TRUE (WaveDeviceNames::find (WaveDirection::input, recorderName, device));

    constexpr int frames = 256;
    WaveStream stream;
    ASSERT_EQ (stream.open (WaveDirection::input, device, { 2, 48000, 24 }, frames, 3), 0);

    // Two channels of three bytes make 6 bytes a frame, so each buffer holds 256 * 6 = 1536 bytes.
    std::array<std::array<char, frames * 6>, 3> memory {};
    std::array<WaveHeader, 3> headers {};

    for (size_t i = 0; i < headers.size(); ++i)
    {
        headers[i].data = memory[i].data();
        headers[i].bufferLength = (uint32_t) memory[i].size();
        ASSERT_EQ (stream.prepareHeader (headers[i]), 0);
    }

    // Queued in another order than the array's, so that completion by array position would give
    // different start codes.
    for (const int index : { 2, 0, 1 })
        ASSERT_EQ (stream.addBuffer (headers[(size_t) index]), 0);

    EXPECT_TRUE (stream.waitForCompletion (100));   // signalled once by the open
    ASSERT_EQ (stream.start(), 0);

    // A wait may end with no buffer or with several completed, so the flags decide, not its
    // result. The count of attempts ends the loop if a buffer does not complete.
    for (int attempt = 0; attempt < 50 && ! std::all_of (headers.begin(), headers.end(),
                                                          [] (const WaveHeader& h) { return (h.flags & WaveHeader::done) != 0; });
         ++attempt)
        stream.waitForCompletion (100);

    const auto firstLeftCode = [] (const WaveHeader& header)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (header.data);
        return p[0] | p[1] << 8 | p[2] << 16;
    };

    for (const auto& header : headers)
    {
        EXPECT_EQ (header.flags & (WaveHeader::done | WaveHeader::inQueue), (uint32_t) WaveHeader::done);
        EXPECT_EQ (header.bytesTransferred, header.bufferLength);
    }

    // The ramp follows the queue order 2, 0, 1, so these buffers start at frames 0, 256 and 512.
    // The codes are not negative, which is why firstLeftCode needs no sign extension.
    EXPECT_EQ (firstLeftCode (headers[2]), 0);
    EXPECT_EQ (firstLeftCode (headers[0]), frames);
    EXPECT_EQ (firstLeftCode (headers[1]), 2 * frames);

    EXPECT_EQ (stream.unprepareHeader (headers[0]), 0);
    // The memory and headers are declared after the stream and are destroyed before it, so the
    // stream has to let go of them here.
    stream.close();
}

// The null PCM has no timing: the stream holds it to its sample clock, one PCM buffer
// (two stream buffers here) ahead at most.
TEST (WaveLayer, APcmWithoutTimingCompletesNoFasterThanItsSampleClock)
{
    const ScopedTestPcms pcms;
    constexpr int frames = 256, rate = 48000;

    for (const auto direction : { WaveDirection::input, WaveDirection::output })
    {
        SCOPED_TRACE (direction == WaveDirection::input ? "input" : "output");
        WaveCaps device;
        ASSERT_TRUE (WaveDeviceNames::find (direction, nullName, device));

        double now = 100.0;
        // The stream reads its time from this variable, so its clock moves only when the test
        // moves it.
        WaveStream stream ([&now] { return now; });
        ASSERT_EQ (stream.open (direction, device, { 2, rate, 16 }, frames, 2), 0);

        std::array<std::array<char, frames * 4>, 4> memory {};
        std::array<WaveHeader, 4> headers {};

        for (size_t i = 0; i < headers.size(); ++i)
        {
            headers[i].data = memory[i].data();
            headers[i].bufferLength = (uint32_t) memory[i].size();
            ASSERT_EQ (stream.prepareHeader (headers[i]), 0);
            ASSERT_EQ (direction == WaveDirection::input ? stream.addBuffer (headers[i]) : stream.write (headers[i]), 0);
        }

        // Only an input has to be started; written buffers complete without it.
        if (direction == WaveDirection::input)
        {
            ASSERT_EQ (stream.start(), 0);
        }

        // Waits a fixed number of times instead of until a count is reached, which gives a buffer
        // that completes too early the chance to be seen.
        const auto doneCount = [&]
        {
            for (int attempt = 0; attempt < 3; ++attempt)
                stream.waitForCompletion (2);

            return std::count_if (headers.begin(), headers.end(), [] (const WaveHeader& h) { return (h.flags & WaveHeader::done) != 0; });
        };

        // The clock has not moved, so just the two buffers that fit in the PCM buffer are done.
        EXPECT_EQ (doneCount(), 2);
        // This is 256.5 / 48480, about 5.29 ms, where 256 frames at 48000 last 5.33 ms. The third
        // buffer may thus complete slightly early, while the fourth still has to wait.
        now += (frames + 0.5) / (rate * 1.01);   // one buffer later, on the fast side
        EXPECT_EQ (doneCount(), 3);
        now += 10.0;
        EXPECT_EQ (doneCount(), 4);
    }
}

TEST (WaveLayer, ResetReturnsQueuedBuffersAndClosedBuffersCanBeFreed)
{
    const ScopedTestPcms pcms;
    WaveCaps device;
    ASSERT_TRUE (WaveDeviceNames::find (WaveDirection::input, nullName, device));

    WaveStream stream;
    ASSERT_EQ (stream.open (WaveDirection::input, device, { 2, 48000, 16 }, 64, 2), 0);

    std::array<char, 64 * 4> memory {};
    WaveHeader header;
    header.data = memory.data();
    // 256 - 2 = 254 bytes is no multiple of the 4-byte frame, so preparing has to fail.
    header.bufferLength = (uint32_t) memory.size() - 2;   // not whole frames
    EXPECT_LT (stream.prepareHeader (header), 0);

    header.bufferLength = (uint32_t) memory.size();
    ASSERT_EQ (stream.prepareHeader (header), 0);
    ASSERT_EQ (stream.addBuffer (header), 0);
    EXPECT_LT (stream.unprepareHeader (header), 0);   // still queued
    EXPECT_LT (stream.write (header), 0);             // an input stream plays nothing

    // The stream was not started, so nothing has been recorded: the buffer comes back done with
    // zero bytes, and can then be unprepared.
    ASSERT_EQ (stream.reset(), 0);
    EXPECT_EQ (header.flags & (WaveHeader::done | WaveHeader::inQueue), (uint32_t) WaveHeader::done);
    EXPECT_EQ (header.bytesTransferred, 0u);
    EXPECT_EQ (stream.unprepareHeader (header), 0);
}
}
