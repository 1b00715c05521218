#include "TestSupport.h"

#include "audio/LibFtdiDriver.h"
#include "audio/TenEaZyAudioIODeviceType.h"

namespace
{
/** An FTDI EEPROM image: string descriptors at the given (offset, length) pairs, checksum set. */
std::vector<std::uint8_t> makeImage (int size, std::initializer_list<std::pair<int, int>> strings)
{
    std::vector<std::uint8_t> image (256, 0);
    for (int i = 0; i < size - 2; ++i)
        image[(size_t) i] = (std::uint8_t) (i * 7 + 3);

    std::fill (image.begin() + 14, image.begin() + 20, (std::uint8_t) 0);
    int entry = 14;
    for (const auto& [offset, length] : strings)
    {
        image[(size_t) entry] = (std::uint8_t) offset;
        image[(size_t) entry + 1] = (std::uint8_t) length;
        entry += 2;
    }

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
    image[40] ^= 0x01;
    int size = 0, start = 0, length = 0;
    EXPECT_FALSE (LibFtdiDriver::locateUserArea (image.data(), size, start, length));
}
