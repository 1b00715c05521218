// A stand-in for libftdi1 (built as libftdi1.so.2) with one calibrated 10EaZy meter behind it,
// so that the real program, started with LD_LIBRARY_PATH naming this library's folder, finds
// and reads the meter through its own driver as it would a plugged-in one.
//
// The meter: the strings of TenEaZyStream.h, a 128-byte EEPROM whose user area (after the
// string descriptors, checksum valid) holds the calibration words, and once "*RUN" is written
// the tone's words at 50 kHz, paced by the clock ("ZZZZ" stops them). While the file named by
// VANTOR_FAKE_10EAZY_UNPLUGGED exists, the meter is unplugged: nothing is listed, nothing opens
// and the transfers of an open handle fail.

#include "TenEaZyStream.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
namespace meter = vantor::test::tenEaZy;

constexpr int eepromSize = 128;
constexpr int usbDeviceUnavailable = -666;   // libftdi1's answer when the device has gone
constexpr int deviceNotFound = -3;
constexpr int maximumBacklogWords = meter::streamRate / 2;

struct Context
{
    bool open = false;
    unsigned char eepromBuffer[256] {};
};

struct DeviceListNode
{
    DeviceListNode* next;
    void* dev;
};

std::mutex lock;
bool eepromBuilt = false;
unsigned char eeprom[eepromSize] {};
bool streaming = false;
std::chrono::steady_clock::time_point streamStart;
std::int64_t wordsSent = 0;       // since the stream started
std::int64_t toneIndex = 0;       // over the process, so that the tone never jumps
int meterHandle = 0;              // what the list hands out as the meter's USB device

bool unplugged()
{
    const char* flag = std::getenv ("VANTOR_FAKE_10EAZY_UNPLUGGED");
    struct stat info;
    return flag != nullptr && ::stat (flag, &info) == 0;
}

// The FTDI checksum: 0xAAAA, then each word but the last XORed in and rotated left by one.
std::uint16_t checksumOf (const unsigned char* image, int size)
{
    std::uint16_t checksum = 0xAAAA;
    for (int word = 0; word < size / 2 - 1; ++word)
    {
        checksum = (std::uint16_t) (checksum ^ (image[2 * word] | (image[2 * word + 1] << 8)));
        checksum = (std::uint16_t) ((checksum << 1) | (checksum >> 15));
    }
    return checksum;
}

// A USB string descriptor at that offset: length, type 3, UTF-16LE text; the offset and
// length go into the pointer table at bytes 14-19 (bit 7 set, as 128-byte EEPROMs keep them).
int putString (int offset, int entry, const char* text)
{
    const int length = 2 + 2 * (int) std::strlen (text);
    eeprom[offset] = (unsigned char) length;
    eeprom[offset + 1] = 0x03;
    for (int i = 0; text[i] != 0; ++i)
        eeprom[offset + 2 + 2 * i] = (unsigned char) text[i];
    eeprom[entry] = (unsigned char) (0x80 | offset);
    eeprom[entry + 1] = (unsigned char) length;
    return offset + length;
}

void buildEeprom()
{
    std::memset (eeprom, 0, sizeof (eeprom));
    eeprom[2] = (unsigned char) (meter::vendorId & 0xFF);
    eeprom[3] = (unsigned char) (meter::vendorId >> 8);
    eeprom[4] = (unsigned char) (meter::standardProductId & 0xFF);
    eeprom[5] = (unsigned char) (meter::standardProductId >> 8);
    auto end = putString (0x18, 14, meter::manufacturer);
    end = putString (end, 16, meter::description);
    end = putString (end, 18, meter::serialNumber);

    const auto userArea = meter::userAreaWithWords (meter::calibrationWord, meter::calibrationWord);
    std::copy (userArea.begin(), userArea.end(), eeprom + ((end + 1) & ~1));

    const auto checksum = checksumOf (eeprom, eepromSize);
    eeprom[eepromSize - 2] = (unsigned char) (checksum & 0xFF);
    eeprom[eepromSize - 1] = (unsigned char) (checksum >> 8);
}

void copyText (char* target, int length, const char* text)
{
    if (target != nullptr && length > 0)
    {
        std::strncpy (target, text, (size_t) length - 1);
        target[length - 1] = 0;
    }
}

bool isOurs (int vendor, int product)
{
    return vendor == meter::vendorId && product == meter::standardProductId;
}
}

extern "C"
{
void* ftdi_new()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (! eepromBuilt)
        buildEeprom();
    eepromBuilt = true;
    return new Context();
}

void ftdi_free (void* context)
{
    delete static_cast<Context*> (context);
}

int ftdi_usb_find_all (void*, DeviceListNode** list, int vendor, int product)
{
    *list = nullptr;
    if (! isOurs (vendor, product) || unplugged())
        return 0;
    *list = new DeviceListNode { nullptr, &meterHandle };
    return 1;
}

void ftdi_list_free (DeviceListNode** list)
{
    for (auto* node = *list; node != nullptr;)
    {
        auto* next = node->next;
        delete node;
        node = next;
    }
    *list = nullptr;
}

int ftdi_usb_get_strings (void*, void* device, char* manufacturer, int manufacturerLength,
                          char* description, int descriptionLength, char* serial, int serialLength)
{
    if (device != &meterHandle || unplugged())
        return -4;
    copyText (manufacturer, manufacturerLength, meter::manufacturer);
    copyText (description, descriptionLength, meter::description);
    copyText (serial, serialLength, meter::serialNumber);
    return 0;
}

int ftdi_usb_open_desc (void* context, int vendor, int product, const char* description, const char* serial)
{
    if (! isOurs (vendor, product) || unplugged()
        || (description != nullptr && std::strcmp (description, meter::description) != 0)
        || (serial != nullptr && std::strcmp (serial, meter::serialNumber) != 0))
        return deviceNotFound;
    static_cast<Context*> (context)->open = true;
    return 0;
}

int ftdi_usb_close (void* context)
{
    static_cast<Context*> (context)->open = false;
    return 0;
}

int ftdi_read_data_set_chunksize (void*, unsigned int)
{
    return 0;
}

// The words the clock has made since the stream started, as many as fit; a reader that falls
// more than half a second behind loses the oldest, as the chip's buffer would.
int ftdi_read_data (void* context, unsigned char* buffer, int size)
{
    if (! static_cast<Context*> (context)->open || unplugged())
        return usbDeviceUnavailable;

    const std::lock_guard<std::mutex> guard (lock);
    if (! streaming)
        return 0;

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - streamStart).count();
    auto due = (std::int64_t) (elapsed * meter::streamRate) - wordsSent;
    if (due > maximumBacklogWords)
    {
        toneIndex += due - maximumBacklogWords;
        wordsSent += due - maximumBacklogWords;
        due = maximumBacklogWords;
    }

    const auto words = (int) std::min<std::int64_t> (due, size / 2);
    for (int i = 0; i < words; ++i)
    {
        const auto word = meter::toneWord (toneIndex++, meter::toneAmplitude);
        buffer[2 * i] = (unsigned char) (word & 0xFF);
        buffer[2 * i + 1] = (unsigned char) (word >> 8);
    }
    wordsSent += words;
    return 2 * words;
}

int ftdi_write_data (void* context, const unsigned char* buffer, int size)
{
    if (! static_cast<Context*> (context)->open || unplugged())
        return usbDeviceUnavailable;

    const std::lock_guard<std::mutex> guard (lock);
    if (size == 4 && std::memcmp (buffer, "*RUN", 4) == 0 && ! streaming)
    {
        streaming = true;
        streamStart = std::chrono::steady_clock::now();
        wordsSent = 0;
    }
    else if (size == 4 && std::memcmp (buffer, "ZZZZ", 4) == 0)
    {
        streaming = false;
    }
    return size;
}

int ftdi_read_eeprom (void* context)
{
    auto* open = static_cast<Context*> (context);
    if (! open->open || unplugged())
        return -1;
    const std::lock_guard<std::mutex> guard (lock);
    std::memset (open->eepromBuffer, 0, sizeof (open->eepromBuffer));
    std::memcpy (open->eepromBuffer, eeprom, eepromSize);
    return 0;
}

int ftdi_get_eeprom_buf (void* context, unsigned char* buffer, int size)
{
    if (buffer == nullptr || size < 0 || size > 256)
        return -1;
    std::memcpy (buffer, static_cast<Context*> (context)->eepromBuffer, (size_t) size);
    return 0;
}

int ftdi_set_eeprom_buf (void* context, const unsigned char* buffer, int size)
{
    if (buffer == nullptr || size < 0 || size > 256)
        return -1;
    std::memcpy (static_cast<Context*> (context)->eepromBuffer, buffer, (size_t) size);
    return 0;
}

int ftdi_eeprom_initdefaults (void*, char*, char*, char*)
{
    return 0;
}

// The chip keeps what was written only when its checksum holds.
int ftdi_write_eeprom (void* context)
{
    auto* open = static_cast<Context*> (context);
    if (! open->open || unplugged())
        return -1;
    const std::lock_guard<std::mutex> guard (lock);
    const auto stored = (std::uint16_t) (open->eepromBuffer[eepromSize - 2] | (open->eepromBuffer[eepromSize - 1] << 8));
    if (checksumOf (open->eepromBuffer, eepromSize) != stored)
        return -2;
    std::memcpy (eeprom, open->eepromBuffer, eepromSize);
    return 0;
}
}
