#include "ScopedEnvironment.h"
#include "TenEaZyStream.h"
#include "TestSupport.h"

#include "audio/LibFtdiDriver.h"
#include "audio/TenEaZyAudioIODevice.h"
#include "audio/TenEaZyAudioIODeviceType.h"

#include <cmath>

namespace
{
/** An FTDI EEPROM image: string descriptors at the given (offset, length) pairs, checksum set. */
std::vector<std::uint8_t> makeImage (int size, std::initializer_list<std::pair<int, int>> strings)
{
    // The buffer is 256 bytes even for a 128-byte image, because locateUserArea() gets no size and
    // works it out itself.
    std::vector<std::uint8_t> image (256, 0);
    for (int i = 0; i < size - 2; ++i)
        image[(size_t) i] = (std::uint8_t) (i * 7 + 3);

    // Bytes 14 to 19 hold three pairs of offset and length. Clearing them first makes a pair that
    // is not given read as no string; more than three would run into the pattern behind.
    std::fill (image.begin() + 14, image.begin() + 20, (std::uint8_t) 0);
    int entry = 14;
    for (const auto& [offset, length] : strings)
    {
        image[(size_t) entry] = (std::uint8_t) offset;
        image[(size_t) entry + 1] = (std::uint8_t) length;
        entry += 2;
    }

    // This has to come last, since the sum covers the bytes before it. It is stored low byte first
    // in the last two bytes of the image.
    const auto checksum = LibFtdiDriver::computeChecksum (image.data(), size);
    image[(size_t) size - 2] = (std::uint8_t) (checksum & 0xFF);
    image[(size_t) size - 1] = (std::uint8_t) (checksum >> 8);
    return image;
}
}

TEST (LibFtdiDriver, MissingLibraryGivesNoDriver)
{
    EXPECT_EQ (LibFtdiDriver::load ("libvantor-no-such-ftdi.so.9", { 0x8081 }), nullptr);
}

TEST (LibFtdiDriver, SystemDriverWithoutMetersListsNoDevices)
{
    // libftdi1 may or may not be installed: either way there is no meter here and nothing fails.
    if (auto type = TenEaZyAudioIODeviceType::createWithSystemDriver())
    {
        type->scanForDevices();
        EXPECT_TRUE (type->getDeviceNames (true).isEmpty());
        EXPECT_EQ (type->getDefaultDeviceIndex (true), -1);
        EXPECT_EQ (type->createDevice ({}, "10EaZy #X"), nullptr);
    }
}

TEST (LibFtdiDriver, FindsTheUserAreaAfterTheStrings)
{
    struct Case { const char* what; int size; std::vector<std::uint8_t> image; bool found; int start, length; };
    // 128-byte EEPROMs carry the string offsets with bit 7 set.
    const Case cases[] = {
        { "128 bytes", 128, makeImage (128, { { 0x98, 0x10 }, { 0xA8, 0x12 }, { 0xBA, 0x12 } }), true, 0x4C, 128 - 2 - 0x4C },
        { "odd end rounds up", 128, makeImage (128, { { 0x98, 0x11 } }), true, 0x2A, 128 - 2 - 0x2A },
        { "256 bytes", 256, makeImage (256, { { 0x9A, 0x20 }, { 0xBA, 0x20 }, { 0xDA, 0x10 } }), true, 0xEA, 256 - 2 - 0xEA },
        { "strings past the end", 128, makeImage (128, { { 0xF0, 0x20 } }), false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int size = 0, start = 0, length = 0;
        EXPECT_EQ (LibFtdiDriver::locateUserArea (c.image.data(), size, start, length), c.found);
        if (c.found)
        {
            EXPECT_EQ (size, c.size);
            EXPECT_EQ (start, c.start);
            EXPECT_EQ (length, c.length);
        }
    }
}

TEST (LibFtdiDriver, RefusesAnImageWhoseChecksumFails)
{
    auto image = makeImage (128, { { 0x98, 0x10 } });
    // One flipped bit in the filler, away from the string table and the stored checksum, is enough
    // for the image to be refused.
    image[40] ^= 0x01;
    int size = 0, start = 0, length = 0;
    EXPECT_FALSE (LibFtdiDriver::locateUserArea (image.data(), size, start, length));
}

namespace
{
namespace meter = vantor::test::tenEaZy;

/** The mean square of the blocks a device delivers after the first few (the high-pass settles). */
class LevelCollector : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const*, int,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        // Blocks 5 to 16 are summed. Later ones still raise the counter but leave the sums alone,
        // so a test that has seen more than 16 can read them while audio is running.
        if (numInputs != 1 || ++blocks <= 4 || blocks > 16)
            return;
        for (int i = 0; i < numSamples; ++i)
            sumOfSquares += (double) inputs[0][i] * inputs[0][i];
        samples += numSamples;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    // Needs at least five blocks; before that it would divide zero by zero. A full-scale sine has
    // a mean square of 0.5 and gives about -3 dB.
    double levelDb() const { return 10.0 * std::log10 (sumOfSquares / samples); }

    std::atomic<int> blocks { 0 };
    double sumOfSquares = 0.0;
    int samples = 0;
};

juce::BigInteger firstInput()
{
    juce::BigInteger set;
    set.setBit (0);
    return set;
}
}

// The driver over the stand-in library, which behaves as libftdi1 with one meter plugged in:
// the meter is listed, its calibration read from the EEPROM's user area, a new calibration
// written with a checksum the chip accepts, and its stream arrives at its level.
TEST (LibFtdiDriver, FindsReadsCalibratesAndStreamsAMeterThroughTheLibrary)
{
    auto driver = LibFtdiDriver::load (VANTOR_FAKE_LIBFTDI, { TenEaZyMeterList::standardProductId, TenEaZyMeterList::lowNoiseProductId });
    ASSERT_NE (driver, nullptr);
    TenEaZyAudioIODeviceType type (std::make_shared<TenEaZyMeterList> (driver));
    type.scanForDevices();
    ASSERT_EQ (type.getDeviceNames (true), juce::StringArray (meter::meterName));

    // Only EXPECT is possible in here, since ASSERT returns without a value; callers check for
    // null themselves. The caller owns the device, and the cast gives access to the calibration
    // methods.
    const auto open = [&]
    {
        auto device = std::unique_ptr<TenEaZyAudioIODevice> (static_cast<TenEaZyAudioIODevice*> (type.createDevice ({}, meter::meterName)));
        EXPECT_NE (device, nullptr);
        if (device != nullptr)
        {
            EXPECT_EQ (device->open (firstInput(), {}, 48000.0, 2048), "");
        }
        return device;
    };

    auto device = open();
    ASSERT_NE (device, nullptr);
    EXPECT_NEAR (device->getCalibrationLevel(), meter::levelOfWord (meter::calibrationWord), 0.001);
    EXPECT_NEAR (device->getFactoryCalibrationLevel(), meter::levelOfWord (meter::calibrationWord), 0.001);

    LevelCollector collector;
    device->start (&collector);
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return collector.blocks.load() > 16; }, 20000));
    device->stop();
    // The stream's level relative to full scale plus the calibration level gives the sound level
    // of the tone.
    EXPECT_NEAR (collector.levelDb() + device->getCalibrationLevel(), meter::expectedToneLevel(), 0.1);

    // The user's calibration is kept through a close and an open; the factory's stays.
    device->setCalibrationLevel (118.0f);
    // The close must be explicit: open() runs before the assignment destroys the old device, so
    // two devices would otherwise be open at once.
    device->close();
    device = open();
    ASSERT_NE (device, nullptr);
    EXPECT_NEAR (device->getCalibrationLevel(), 118.0f, 0.01);
    EXPECT_NEAR (device->getFactoryCalibrationLevel(), meter::levelOfWord (meter::calibrationWord), 0.001);
    device->close();
}

// Unplugged while streaming: the reads fail, the watchdog empties the list and the rescan
// finds no meter; plugged in again, a further scan finds it.
TEST (LibFtdiDriver, AMeterUnpluggedWhileStreamingDisappearsAndComesBack)
{
    // createTempFile() only picks a free name. The meter therefore starts plugged in, and creating
    // the file later pulls it out.
    const auto flag = juce::File::createTempFile ("unplugged");
    const ScopedEnvironment unplugged ("VANTOR_FAKE_10EAZY_UNPLUGGED", flag.getFullPathName());
    auto driver = LibFtdiDriver::load (VANTOR_FAKE_LIBFTDI, { TenEaZyMeterList::standardProductId });
    ASSERT_NE (driver, nullptr);
    auto meters = std::make_shared<TenEaZyMeterList> (driver);
    TenEaZyAudioIODeviceType type (meters);
    type.scanForDevices();
    ASSERT_EQ (type.getDeviceNames (true).size(), 1);

    struct Listener : juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { ++changes; }
        std::atomic<int> changes { 0 };
    } listener;
    type.addListener (&listener);

    auto device = std::unique_ptr<juce::AudioIODevice> (type.createDevice ({}, meter::meterName));
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->open (firstInput(), {}, 48000.0, 2048), "");
    LevelCollector collector;
    device->start (&collector);
    // Waiting for a few blocks makes sure that the meter disappears in mid-stream and not during
    // the start.
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return collector.blocks.load() > 2; }, 20000));

    ASSERT_TRUE (flag.create());
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return listener.changes.load() > 0; }, 20000));
    // Nobody has called stop(): the device ended the stream by itself.
    EXPECT_FALSE (device->isPlaying());
    EXPECT_TRUE (type.getDeviceNames (true).isEmpty());
    device->close();
    device.reset();

    ASSERT_TRUE (flag.deleteFile());
    type.scanForDevices();
    EXPECT_EQ (type.getDeviceNames (true), juce::StringArray (meter::meterName));
    // The listener is declared after the type and so destroyed before it; it must not stay
    // registered.
    type.removeListener (&listener);
}
