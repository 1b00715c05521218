/*
 * Drives the meter's audio device and its device type against a fake USB driver, so no hardware is
 * needed. A fixture ties together one driver, one meter list over it and one type that reads a
 * hand-moved clock. A test adds fake meters, scans, creates a device by its listed name and opens
 * it, and then either checks what the driver saw or feeds sample bytes through a read script.
 * Scanning has to come before creating, and opening before streaming or calibration. Raw words,
 * the calibration memory and the error watchdog are each checked with worked numbers.
 */
#include "FakeD2xxDriver.h"
#include "TenEaZyStream.h"
#include "TestSupport.h"

#include "audio/TenEaZyAudioIODevice.h"
#include "audio/TenEaZyAudioIODeviceType.h"

#include <cmath>

namespace
{
// The upper 16 bits are the USB vendor id and the lower 16 the product id, which is the part the
// meter list uses to tell the two products apart.
constexpr std::uint32_t standardId = 0x04038081;
constexpr std::uint32_t lowNoiseId = 0x04038082;

using vantor::test::tenEaZy::userAreaWithWords;

// An empty list gives an empty set, which stands for no channels at all.
juce::BigInteger channels (std::initializer_list<int> bits)
{
    juce::BigInteger set;
    for (auto bit : bits)
        set.setBit (bit);
    return set;
}

/** A fake driver with its meter list, a type over both and a clock the test moves. */
struct MeterFixture
{
    MeterFixture()
        : driver (std::make_shared<FakeD2xxDriver>()),
          meters (std::make_shared<TenEaZyMeterList> (driver)),
          type (meters, [this] { return now.load(); })
    {
    }

    // The scan fills the list that createDevice looks the name up in. An unlisted name gives a
    // null pointer, which the cast keeps, so callers check the result before using it. The caller
    // owns the device.
    std::unique_ptr<TenEaZyAudioIODevice> createScanned (const juce::String& name)
    {
        type.scanForDevices();
        return std::unique_ptr<TenEaZyAudioIODevice> (static_cast<TenEaZyAudioIODevice*> (type.createDevice ({}, name)));
    }

    // The declaration order matters: the list is built from the driver and the type from the list.
    // The type's clock reads `now`, so `now` is declared before the type and outlives it.
    std::shared_ptr<FakeD2xxDriver> driver;
    std::shared_ptr<TenEaZyMeterList> meters;
    // Milliseconds. It moves only when a test adds to it, so time windows can be tested without
    // waiting. It is atomic because a read script may advance it on another thread than the one
    // reading it.
    std::atomic<juce::int64> now { 0 };
    TenEaZyAudioIODeviceType type;
};

/** Keeps the blocks a device delivers, up to a count. */
class BlockCollector : public juce::AudioIODeviceCallback
{
public:
    explicit BlockCollector (int blocksToKeep) : wanted (blocksToKeep) {}

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const*, int,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        // Once enough blocks are kept the vector is no longer touched, so a test that has seen the
        // full count can read it. Blocks without exactly one input channel are not counted.
        if (blocks.load() >= wanted || numInputs != 1)
            return;
        samples.insert (samples.end(), inputs[0], inputs[0] + numSamples);
        // Raised after the samples are stored, so whoever sees the new count also finds the
        // block's samples in place.
        ++blocks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }

    const int wanted;
    std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 };
    std::vector<float> samples;
};
}

TEST (TenEaZyAudioIODeviceType, ListsOnlyMetersByIdAndDescription)
{
    // A null expectedName marks a device that must stay out of the list. The third case has the
    // right id but a foreign description, the fourth the right description but a foreign id: both
    // have to match.
    struct Case { std::uint32_t id; const char* description; const char* serial; const char* expectedName; };
    const Case cases[] = {
        { lowNoiseId, "10EaZy LN meter", "S1", "10EaZy LN #S1" },
        { standardId, "10EaZy", "S2", "10EaZy #S2" },
        { standardId, "FT232R USB UART", "S3", nullptr },
        { 0x04036001, "10EaZy", "S4", nullptr },
    };

    MeterFixture fixture;
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        fixture.driver->addDevice (c.id, c.serial, c.description);
        if (c.expectedName != nullptr)
            expected.add (c.expectedName);
    }

    fixture.type.scanForDevices();
    // The names come in the order the driver reports the devices, with the rejected ones left out.
    // The index checks below rely on this order.
    EXPECT_EQ (fixture.type.getDeviceNames (true), expected);
    EXPECT_TRUE (fixture.type.getDeviceNames (false).isEmpty());
    EXPECT_EQ (fixture.type.getDefaultDeviceIndex (true), 0);
    EXPECT_EQ (fixture.type.getDefaultDeviceIndex (false), -1);
    EXPECT_FALSE (fixture.type.hasSeparateInputsAndOutputs());
    // S3 is attached but was filtered out of the list, so its name cannot be turned into a device.
    EXPECT_EQ (fixture.type.createDevice ({}, "10EaZy #S3"), nullptr);

    // The list is kept until the watchdog empties it: a second scan does not enumerate again.
    fixture.type.scanForDevices();
    EXPECT_EQ (fixture.driver->enumerations.load(), 1);

    auto device = fixture.createScanned ("10EaZy #S2");
    ASSERT_NE (device, nullptr);
    // The index is the position among the listed inputs: #S1 is 0 and #S2 is 1. The meter has no
    // outputs, hence -1 for them.
    EXPECT_EQ (fixture.type.getIndexOfDevice (device.get(), true), 1);
    EXPECT_EQ (fixture.type.getIndexOfDevice (device.get(), false), -1);
}

TEST (TenEaZyAudioIODeviceType, NoMetersGiveNoDevices)
{
    MeterFixture fixture;
    fixture.type.scanForDevices();
    EXPECT_TRUE (fixture.type.getDeviceNames (true).isEmpty());
    EXPECT_EQ (fixture.type.getDefaultDeviceIndex (true), -1);
}

// Both cases come to the same level, since 30000 / 100000 and 3000 / 10000 are both 0.3. Before
// opening, the device already knows its names, rates and noise floor, but has no active channels;
// the factory level is checked after opening, when the calibration memory has been read.
TEST (TenEaZyAudioIODevice, DescribesItselfByProduct)
{
    struct Case { std::uint32_t id; const char* name; float noiseFloor; float level; };
    // The same level needs a word ten times smaller on the low-noise meter (k = 10000).
    const Case cases[] = {
        { standardId, "10EaZy #A1", 70.0f, TenEaZyAudioIODevice::levelOfWord (30000, 100000.0f) },
        { lowNoiseId, "10EaZy LN #B2", 50.0f, TenEaZyAudioIODevice::levelOfWord (3000, 10000.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFixture fixture;
        const auto serial = juce::String (c.name).fromFirstOccurrenceOf ("#", false, false);
        // The first word is the factory calibration, the second the user's, left at 0 here.
        fixture.driver->addDevice (c.id, serial, "10EaZy", userAreaWithWords (c.id == lowNoiseId ? 3000 : 30000, 0));
        auto device = fixture.createScanned (c.name);
        ASSERT_NE (device, nullptr);

        // The channel is named after the meter: "10EaZy LN #B2" gives "10EaZy LN Mic #B2".
        EXPECT_EQ (device->getInputChannelNames(), juce::StringArray (juce::String (c.name).replace ("#", "Mic #")));
        EXPECT_TRUE (device->getOutputChannelNames().isEmpty());
        EXPECT_EQ (device->getAvailableSampleRates(), juce::Array<double> ({ 48000.0 }));
        EXPECT_EQ (device->getAvailableBufferSizes(), juce::Array<int> ({ 1024, 2048, 4096, 8192, 16384, 32768 }));
        EXPECT_EQ (device->getNoiseFloor(), c.noiseFloor);
        EXPECT_EQ (device->getTypeName(), "USB");
        EXPECT_TRUE (device->getActiveInputChannels().isZero());

        ASSERT_EQ (device->open (channels ({ 0 }), {}, 48000.0, 4096), "");
        EXPECT_NEAR (device->getFactoryCalibrationLevel(), c.level, 1.0e-4);
        EXPECT_EQ (device->getActiveInputChannels(), channels ({ 0 }));
        // One and a half times the buffer size opened above: 4096 + 2048.
        EXPECT_EQ (device->getInputLatencyInSamples(), 6144);
        EXPECT_EQ (device->getCurrentBitDepth(), 16);
        EXPECT_EQ (fixture.driver->readTimeoutMs, 250u);
        EXPECT_EQ (fixture.driver->inTransferSize, 256u);
    }
}

// The one accepted request is input 0 with no outputs, under a name holding exactly one '#'
// followed by the serial of an attached meter. Each case breaks one of these rules and expects its
// own message, with the device left closed.
TEST (TenEaZyAudioIODevice, OpenRefusesWhatItCannotServe)
{
    struct Case { const char* name; juce::BigInteger inputs, outputs; const char* error; };
    const Case cases[] = {
        { "10EaZy #S1", channels ({ 0 }), channels ({ 0 }), "IO mismatch" },
        { "10EaZy #S1", channels ({ 1 }), {}, "IO mismatch" },
        { "10EaZy #S1", channels ({ 0, 1 }), {}, "IO mismatch" },
        { "10EaZy #S1", {}, {}, "IO mismatch" },
        { "10EaZy", channels ({ 0 }), {}, "misunderstood" },
        { "10EaZy #S1#2", channels ({ 0 }), {}, "misunderstood" },
        { "10EaZy #GONE", channels ({ 0 }), {}, "failed to open device: GONE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFixture fixture;
        fixture.driver->addDevice (standardId, "S1", "10EaZy");
        // Built directly and not through the type, which would return no device for names that are
        // not in its list.
        TenEaZyAudioIODevice device (c.name, {}, fixture.meters, [] { return (juce::int64) 0; });
        EXPECT_EQ (device.open (c.inputs, c.outputs, 48000.0, 2048), c.error);
        EXPECT_FALSE (device.isOpen());
    }
}

// An error from open does not mean that the device is closed: when the calibration memory cannot
// be read, the driver handle is already held. The caller still has to call close, which brings the
// driver's open count back to 0.
TEST (TenEaZyAudioIODevice, FailedEepromReadKeepsTheHandleUntilClose)
{
    MeterFixture fixture;
    fixture.driver->addDevice (standardId, "S1", "10EaZy");
    fixture.driver->failUserAreaRead = true;
    auto device = fixture.createScanned ("10EaZy #S1");

    EXPECT_EQ (device->open (channels ({ 0 }), {}, 48000.0, 2048), "failed to read EEPROM of device: S1");
    EXPECT_TRUE (device->isOpen());
    device->close();
    EXPECT_FALSE (device->isOpen());
    EXPECT_EQ (fixture.driver->getOpenCount(), 0);
}

TEST (TenEaZyAudioIODevice, CalibrationWordsAndLevels)
{
    // 20 log10 (1.5 / (30000 / 100000 / 5) / 20 uPa) = 121.94 dB
    EXPECT_NEAR (TenEaZyAudioIODevice::levelOfWord (30000, 100000.0f), 121.94f, 0.005f);
    // A word of 0 would put a zero in the divisor; it gives 0 dB instead.
    EXPECT_EQ (TenEaZyAudioIODevice::levelOfWord (0, 100000.0f), 0.0f);

    MeterFixture fixture;
    fixture.driver->addDevice (standardId, "S1", "10EaZy", userAreaWithWords (31000, 30000));
    auto device = fixture.createScanned ("10EaZy #S1");

    device->setCalibrationLevel (121.94f);     // closed: nothing happens
    EXPECT_EQ (fixture.driver->userAreaWrites.load(), 0);

    ASSERT_EQ (device->open (channels ({ 0 }), {}, 48000.0, 2048), "");
    EXPECT_NEAR (device->getCalibrationLevel(), 121.94f, 0.005f);
    EXPECT_NEAR (device->getFactoryCalibrationLevel(), TenEaZyAudioIODevice::levelOfWord (31000, 100000.0f), 1.0e-4);

    // The level read from the word 30000 (121.94 dB) written back.
    device->setCalibrationLevel (device->getCalibrationLevel());
    const auto written = fixture.driver->getUserArea ("S1");
    // Calibration words are stored high byte first: 30000 is 0x75, 0x30. The samples of the stream
    // come the other way round, low byte first.
    const int word = (written[2] << 8) | written[3];
    // The word goes through a logarithm and back in floating point, so it may be off by one.
    EXPECT_NEAR (word, 30000, 1);
    EXPECT_EQ (written[0], 31000 >> 8);     // the factory word and the last two bytes stay
    EXPECT_EQ (written[1], 31000 & 0xFF);
    EXPECT_EQ (written[4], 0xAB);
    EXPECT_EQ (written[5], 0xCD);
    EXPECT_NEAR (device->getCalibrationLevel(), 121.94f, 0.005f);   // changes at the next open
}

TEST (TenEaZyAudioIODevice, RefusesLevelsWhoseWordDoesNotFit)
{
    // The word is 750000 / (10^(L/20) * 20 uPa): 100 dB needs 375000, 230 dB less than 1.
    for (const float level : { 100.0f, 230.0f, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (level);
        MeterFixture fixture;
        fixture.driver->addDevice (standardId, "S1", "10EaZy", userAreaWithWords (1, 2));
        auto device = fixture.createScanned ("10EaZy #S1");
        ASSERT_EQ (device->open (channels ({ 0 }), {}, 48000.0, 2048), "");

        device->setCalibrationLevel (level);
        EXPECT_EQ (fixture.driver->userAreaWrites.load(), 0);
        EXPECT_EQ (fixture.driver->getUserArea ("S1"), userAreaWithWords (1, 2));
    }
}

// The sample is (word - 32768) / 32768 / 1.5. The middle word is exact silence, and the top word
// gives 32767 / 49152 = 0.66665, just under two thirds because the upper half has one step fewer.
TEST (TenEaZyAudioIODevice, ConvertsRawWords)
{
    EXPECT_EQ (TenEaZyAudioIODevice::sampleOfWord (32768), 0.0f);
    EXPECT_FLOAT_EQ (TenEaZyAudioIODevice::sampleOfWord (0), -2.0f / 3.0f);
    EXPECT_LT (TenEaZyAudioIODevice::sampleOfWord (65535), 2.0f / 3.0f);
    EXPECT_GT (TenEaZyAudioIODevice::sampleOfWord (65535), 0.6666f);
}

// A block of 64 samples needs 128 bytes. What arrives is converted and the rest must be zeroed, or
// the caller would hear its old buffer contents. 40 bytes make 20 samples; with 41 the odd last
// byte is half a sample and is dropped.
TEST (TenEaZyAudioIODevice, ShortAndFailedReadsLeaveSilenceNotOldSamples)
{
    struct Case { const char* what; D2xxDriver::Status first; std::uint32_t firstBytes; int samplesKept; int readErrors; };
    const Case cases[] = {
        { "short read, retry brings nothing", D2xxDriver::ok, 40, 20, 1 },
        { "odd byte count", D2xxDriver::ok, 41, 20, 1 },
        { "I/O error", D2xxDriver::ioError, 0, 0, 1 },
        { "other failure", D2xxDriver::otherError, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MeterFixture fixture;
        fixture.driver->addDevice (standardId, "S1", "10EaZy");
        auto device = fixture.createScanned ("10EaZy #S1");
        ASSERT_EQ (device->open (channels ({ 0 }), {}, 48000.0, 2048), "");

        int call = 0;
        fixture.driver->setReadScript ([&] (std::uint8_t* buffer, std::uint32_t, std::uint32_t& got)
        {
            if (call++ > 0)
                return D2xxDriver::ok;  // the retry delivers nothing
            // Filled with 0xFF, each pair of bytes is the word 0xFFFF, well away from both silence
            // and the stale 0.5.
            std::fill_n (buffer, c.firstBytes, (std::uint8_t) 0xFF);
            got = c.firstBytes;
            return c.first;
        });

        // The block is pulled straight from the device at the meter's own 50 kHz, so the samples
        // can be compared one by one with the converted words, with no resampling between.
        device->prepareToPlay (64, 50000.0);
        juce::AudioBuffer<float> block (1, 64);
        juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.5f, 64);   // stale samples
        device->getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 64));

        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (0, i), i < c.samplesKept ? TenEaZyAudioIODevice::sampleOfWord (0xFFFF) : 0.0f) << i;
    }
}

TEST (TenEaZyAudioIODevice, StreamsA1kHzToneAt48kHzAtItsLevel)
{
    MeterFixture fixture;
    fixture.driver->addDevice (lowNoiseId, "S1", "10EaZy LN");
    auto device = fixture.createScanned ("10EaZy LN #S1");
    ASSERT_EQ (device->open (channels ({ 0 }), {}, 48000.0, 2048), "");

    // 1 kHz at 50 kHz, amplitude 0.5 after conversion: w = 32768 (1 + 1.5 x).
    constexpr double amplitude = 0.5;
    // Kept across reads so that the tone's phase runs on from one read to the next; restarting it
    // would add clicks and spoil the level and the crossing count.
    std::int64_t sampleIndex = 0;
    fixture.driver->setReadScript ([&] (std::uint8_t* buffer, std::uint32_t bytes, std::uint32_t& got)
    {
        for (std::uint32_t i = 0; i + 1 < bytes; i += 2, ++sampleIndex)
        {
            const auto word = vantor::test::tenEaZy::toneWord (sampleIndex, amplitude);
            buffer[i] = (std::uint8_t) (word & 0xFF);
            buffer[i + 1] = (std::uint8_t) (word >> 8);
        }
        got = bytes;
        return D2xxDriver::ok;
    });

    // 4 blocks for settling and 20 for measuring, as used below.
    BlockCollector collector (24);
    device->start (&collector);
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return collector.blocks.load() >= collector.wanted; }, 20000));
    // Stopped before the samples are examined. The start and stop counts check that the callback
    // was told of each exactly once.
    device->stop();
    EXPECT_FALSE (device->isPlaying());
    EXPECT_EQ (collector.starts.load(), 1);
    EXPECT_EQ (collector.stops.load(), 1);

    const auto commands = fixture.driver->getCommands();
    ASSERT_FALSE (commands.empty());
    EXPECT_EQ (commands.front(), "*RUN");
    EXPECT_EQ (commands.back(), "ZZZZ");

    // Skip the settling of the high-pass, then measure 20 blocks of 2048 samples at 48 kHz.
    const int first = 4 * 2048;
    const int count = 20 * 2048;
    double sumOfSquares = 0.0;
    int crossings = 0;
    for (int i = first; i < first + count; ++i)
    {
        sumOfSquares += (double) collector.samples[(size_t) i] * collector.samples[(size_t) i];
        if ((collector.samples[(size_t) i - 1] < 0.0f) != (collector.samples[(size_t) i] < 0.0f))
            ++crossings;
    }

    const auto levelDb = 10.0 * std::log10 (sumOfSquares / count);
    // A sine's RMS is its amplitude over the square root of 2: 0.354 here, or -9.03 dB.
    EXPECT_NEAR (levelDb, 20.0 * std::log10 (amplitude / std::sqrt (2.0)), 0.1);

    // Two crossings per period: 1 kHz for count / 48000 s (unresampled it would be 960 Hz).
    const auto frequency = crossings / 2.0 / (count / 48000.0);
    // 40960 samples last 0.853 s, so 1 kHz gives about 1707 crossings and one crossing more or
    // less shifts the result by 0.6 Hz. The 5 Hz margin allows for that and still rules out 960
    // Hz.
    EXPECT_NEAR (frequency, 1000.0, 5.0);
}

TEST (TenEaZyAudioIODevice, ReadErrorWatchdog)
{
    struct Case { int spacingMs; bool rescans; };
    // Three gaps separate the first error from the fourth: 3 x 600 = 1800 ms lies inside the 2 s
    // window, 3 x 700 = 2100 ms outside.
    const Case cases[] = { { 600, true }, { 700, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.spacingMs);
        MeterFixture fixture;
        fixture.driver->addDevice (standardId, "S1", "10EaZy");
        auto device = fixture.createScanned ("10EaZy #S1");
        ASSERT_EQ (device->open (channels ({ 0 }), {}, 48000.0, 2048), "");

        // Every read fails with an I/O error, spacingMs after the one before.
        fixture.driver->setReadScript ([&] (std::uint8_t*, std::uint32_t, std::uint32_t&)
        {
            // The clock advances with the reads themselves, so the error times are exact however
            // fast the reads really run.
            fixture.now += c.spacingMs;
            return D2xxDriver::ioError;
        });

        struct Listener : juce::AudioIODeviceType::Listener
        {
            void audioDeviceListChanged() override { ++changes; }
            int changes = 0;
        } listener;
        fixture.type.addListener (&listener);

        BlockCollector collector (1);
        device->start (&collector);

        if (c.rescans)
        {
            // Errors at 600, 1200, 1800 and 2400 ms: the fourth lies within 2 s of the first.
            EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! device->isPlaying(); }));
            // Product id 0 means that the name is no longer listed: the watchdog has emptied the
            // list, which makes the next scan enumerate afresh.
            EXPECT_EQ (fixture.meters->getProductId ("10EaZy #S1"), 0);
            EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return fixture.type.isRescanScheduled(); }));
            EXPECT_EQ (fixture.type.getRescanDelayMs(), 500);

            // The meter goes away before the delayed rescan runs, so that the rescan finds a
            // changed list and has something to tell the listener.
            fixture.driver->removeAllDevices();
            EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return listener.changes > 0; }));
            EXPECT_FALSE (fixture.type.isRescanScheduled());
            EXPECT_TRUE (fixture.type.getDeviceNames (true).isEmpty());
        }
        else
        {
            // The error 2100 ms after the first closes the window: never four within 2 s.
            EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return fixture.driver->reads.load() >= 40; }));
            EXPECT_TRUE (device->isPlaying());
            // Gives a rescan request still waiting in the message queue the chance to arrive, so
            // that the check below cannot pass merely by being early.
            vantor::test::runMessageLoopFor (20);
            EXPECT_FALSE (fixture.type.isRescanScheduled());
            EXPECT_EQ (fixture.meters->getProductId ("10EaZy #S1"), TenEaZyMeterList::standardProductId);
        }

        // Closed here because the collector is declared after the device and so is destroyed
        // before it; a device still playing would call into a dead callback.
        device->close();
        fixture.type.removeListener (&listener);
    }
}
