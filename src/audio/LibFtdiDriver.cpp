/*
 * Forwards D2XX-style calls to libftdi1 functions looked up at run time. load fills a table of
 * function pointers, and no driver object is made unless every entry was found, so the other
 * methods call through it without checks. Opening a device wraps a libftdi1 context in an
 * OpenDevice whose address becomes the caller's handle; later calls look that handle up in
 * openDevices before using it. The mutex covers the device list and the open set, while library
 * calls run outside it. User area access works on a whole EEPROM image: read, check, change, write
 * back and compare.
 */
#include "audio/LibFtdiDriver.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace
{
// libftdi1's own list node (ftdi.h: struct ftdi_device_list).
struct FtdiDeviceList
{
    // The library allocates these nodes, so the order and types of both fields must match its own
    // struct.
    FtdiDeviceList* next;
    void* dev;
};

constexpr int stringBufferBytes = 64;  // D2XX hands out 64-byte text buffers
}

// Holds the loaded module and its entry points, with contexts passed as plain void pointers. dlsym
// gives an untyped address and the cast in bind checks nothing, so each signature here has to
// agree with the C declaration of the symbol it is bound to.
struct LibFtdiDriver::Library
{
    void* module = nullptr;

    void* (*newContext)() = nullptr;
    void (*freeContext) (void*) = nullptr;
    int (*findAll) (void*, FtdiDeviceList**, int, int) = nullptr;
    void (*freeList) (FtdiDeviceList**) = nullptr;
    int (*getStrings) (void*, void*, char*, int, char*, int, char*, int) = nullptr;
    int (*openDescription) (void*, int, int, const char*, const char*) = nullptr;
    int (*closeDevice) (void*) = nullptr;
    int (*readData) (void*, unsigned char*, int) = nullptr;
    int (*writeData) (void*, const unsigned char*, int) = nullptr;
    int (*setReadChunkSize) (void*, unsigned int) = nullptr;
    int (*readEeprom) (void*) = nullptr;
    int (*getEepromBuffer) (void*, unsigned char*, int) = nullptr;
    int (*setEepromBuffer) (void*, const unsigned char*, int) = nullptr;
    int (*initEepromDefaults) (void*, char*, char*, char*) = nullptr;
    int (*writeEeprom) (void*) = nullptr;

    ~Library()
    {
        // The module is null when dlopen failed. When bindAll fails instead, this unloads the
        // module as load drops its unique_ptr.
        if (module != nullptr)
            ::dlclose (module);
    }

    template <typename Function>
    bool bind (Function& function, const char* symbol)
    {
        function = reinterpret_cast<Function> (::dlsym (module, symbol));
        return function != nullptr;
    }

    // The chain stops at the first missing symbol and leaves the later pointers null, so a table
    // for which this returns false must not be used.
    bool bindAll()
    {
        return bind (newContext, "ftdi_new") && bind (freeContext, "ftdi_free")
            && bind (findAll, "ftdi_usb_find_all") && bind (freeList, "ftdi_list_free")
            && bind (getStrings, "ftdi_usb_get_strings") && bind (openDescription, "ftdi_usb_open_desc")
            && bind (closeDevice, "ftdi_usb_close") && bind (readData, "ftdi_read_data")
            && bind (writeData, "ftdi_write_data") && bind (setReadChunkSize, "ftdi_read_data_set_chunksize")
            && bind (readEeprom, "ftdi_read_eeprom") && bind (getEepromBuffer, "ftdi_get_eeprom_buf")
            && bind (setEepromBuffer, "ftdi_set_eeprom_buf") && bind (initEepromDefaults, "ftdi_eeprom_initdefaults")
            && bind (writeEeprom, "ftdi_write_eeprom");
    }
};

// One open device. It owns its context, which close or the driver's destructor releases.
struct LibFtdiDriver::OpenDevice
{
    void* context = nullptr;
    std::uint32_t readTimeoutMs = 1000;
    std::uint32_t writeTimeoutMs = 1000;
};

//==============================================================================
std::shared_ptr<LibFtdiDriver> LibFtdiDriver::load (const juce::String& libraryName, std::vector<int> ids)
{
    auto library = std::make_unique<Library>();
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols out of the lookup of modules loaded afterwards.
    library->module = ::dlopen (libraryName.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library->module == nullptr || ! library->bindAll())
        return nullptr;

    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<LibFtdiDriver> (new LibFtdiDriver (std::move (library), std::move (ids)));
}

std::shared_ptr<LibFtdiDriver> LibFtdiDriver::loadSystemDriver (std::vector<int> ids)
{
    return load ("libftdi1.so.2", std::move (ids));
}

LibFtdiDriver::LibFtdiDriver (std::unique_ptr<Library> lib, std::vector<int> ids)
    : library (std::move (lib)), productIds (std::move (ids))
{
}

LibFtdiDriver::~LibFtdiDriver()
{
    // Handles still open are released while the function table is usable: the library member, and
    // with it the module, goes only after this body has run.
    for (auto* device : openDevices)
    {
        library->closeDevice (device->context);
        library->freeContext (device->context);
        delete device;
    }
}

// Compares the handle by address without dereferencing it, so a null or unknown value gives
// nullptr.
LibFtdiDriver::OpenDevice* LibFtdiDriver::find (Handle handle) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = openDevices.find (static_cast<OpenDevice*> (handle));
    return found != openDevices.end() ? *found : nullptr;
}

//==============================================================================
D2xxDriver::Status LibFtdiDriver::createDeviceInfoList (std::uint32_t& count)
{
    // The new list is built apart from deviceList and moved in at the end, so a failure to get a
    // context leaves the earlier list and the caller's count as they were.
    std::vector<DeviceInfo> found;
    auto* context = library->newContext();
    if (context == nullptr)
        return otherError;

    for (const auto productId : productIds)
    {
        FtdiDeviceList* list = nullptr;
        // A negative result is an error and zero means no device; both leave this product id out
        // without failing the enumeration.
        if (library->findAll (context, &list, ftdiVendorId, productId) > 0)
        {
            for (auto* node = list; node != nullptr; node = node->next)
            {
                char manufacturer[stringBufferBytes] {}, description[stringBufferBytes] {}, serial[stringBufferBytes] {};
                DeviceInfo info;
                // The vendor id fills the upper 16 bits and the product id the lower: product
                // 0x6001 gives 0x04036001.
                info.id = ((std::uint32_t) ftdiVendorId << 16) | (std::uint32_t) productId;

                // A device whose strings cannot be read (busy, no permission) is listed without them.
                if (library->getStrings (context, node->dev, manufacturer, stringBufferBytes,
                                         description, stringBufferBytes, serial, stringBufferBytes) == 0)
                {
                    // At most 63 characters are taken, so a text that fills the whole buffer
                    // without a terminator is still read within bounds.
                    info.description = juce::String::fromUTF8 (description, (int) ::strnlen (description, stringBufferBytes - 1));
                    info.serialNumber = juce::String::fromUTF8 (serial, (int) ::strnlen (serial, stringBufferBytes - 1));
                }
                found.push_back (info);
            }
        }
        // The list is released before the context it was made with.
        library->freeList (&list);
    }

    library->freeContext (context);

    const std::lock_guard<std::mutex> guard (lock);
    deviceList = std::move (found);
    count = (std::uint32_t) deviceList.size();
    return ok;
}

D2xxDriver::Status LibFtdiDriver::getDeviceInfoDetail (std::uint32_t index, DeviceInfo& info)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Indexes refer to the latest createDeviceInfoList; before the first one the list is empty and
    // every index gives deviceNotFound.
    if (index >= deviceList.size())
        return deviceNotFound;

    info = deviceList[index];
    return ok;
}

D2xxDriver::Status LibFtdiDriver::openBySerialNumber (const juce::String& serialNumber, Handle& handle)
{
    // Cleared first, so that each failing path leaves the caller a null handle.
    handle = nullptr;
    if (serialNumber.isEmpty())
        return invalidParameter;

    // Tries the product ids in the given order, each with a fresh context. The first match wins,
    // and a failed attempt frees its context before the next begins.
    for (const auto productId : productIds)
    {
        auto* context = library->newContext();
        if (context == nullptr)
            return otherError;

        if (library->openDescription (context, ftdiVendorId, productId, nullptr, serialNumber.toRawUTF8()) == 0)
        {
            auto* device = new OpenDevice();
            device->context = context;
            const std::lock_guard<std::mutex> guard (lock);
            openDevices.insert (device);
            handle = device;
            return ok;
        }
        library->freeContext (context);
    }

    return deviceNotFound;
}

D2xxDriver::Status LibFtdiDriver::close (Handle handle)
{
    OpenDevice* device = nullptr;
    {
        // Erasing under the lock settles who frees the device: of two close calls racing on one
        // handle, the later finds nothing and returns invalidHandle.
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = openDevices.find (static_cast<OpenDevice*> (handle));
        if (found == openDevices.end())
            return invalidHandle;
        device = *found;
        openDevices.erase (found);
    }

    library->closeDevice (device->context);
    library->freeContext (device->context);
    delete device;
    return ok;
}

D2xxDriver::Status LibFtdiDriver::setTimeouts (Handle handle, std::uint32_t readMs, std::uint32_t writeMs)
{
    auto* device = find (handle);
    if (device == nullptr)
        return invalidHandle;

    device->readTimeoutMs = readMs;
    device->writeTimeoutMs = writeMs;
    return ok;
}

D2xxDriver::Status LibFtdiDriver::setUsbParameters (Handle handle, std::uint32_t inTransferSize, std::uint32_t)
{
    auto* device = find (handle);
    if (device == nullptr)
        return invalidHandle;

    // Zero leaves the current chunk size as it is.
    if (inTransferSize > 0 && library->setReadChunkSize (device->context, inTransferSize) != 0)
        return otherError;
    return ok;
}

D2xxDriver::Status LibFtdiDriver::read (Handle handle, void* buffer, std::uint32_t bytesToRead, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    auto* device = find (handle);
    if (device == nullptr)
        return invalidHandle;

    // libftdi1 hands out what the chip has buffered; D2XX waits for the whole count or the time-out.
    const auto deadline = juce::Time::getMillisecondCounter() + device->readTimeoutMs;
    auto* bytes = static_cast<unsigned char*> (buffer);

    // bytesRead is also the offset for the next poll: with 100 bytes asked and 60 received, the
    // next poll asks for 40 at offset 60. If nothing more comes in time, the result is ok with
    // bytesRead at 60, so callers must check the count.
    while (bytesRead < bytesToRead)
    {
        const auto received = library->readData (device->context, bytes + bytesRead, (int) (bytesToRead - bytesRead));
        if (received < 0)
            return ioError;

        bytesRead += (std::uint32_t) received;
        // The time-out is looked at only after an empty poll, so it does not cut off data that
        // keeps arriving, and a time-out of zero still polls once. The short sleep keeps the wait
        // from spinning.
        if (received == 0)
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                break;
            juce::Thread::sleep (1);
        }
    }

    return ok;
}

D2xxDriver::Status LibFtdiDriver::write (Handle handle, const void* buffer, std::uint32_t bytesToWrite, std::uint32_t& bytesWritten)
{
    bytesWritten = 0;
    auto* device = find (handle);
    if (device == nullptr)
        return invalidHandle;

    const auto written = library->writeData (device->context, static_cast<const unsigned char*> (buffer), (int) bytesToWrite);
    if (written < 0)
        return ioError;

    bytesWritten = (std::uint32_t) written;
    return ok;
}

//==============================================================================
std::uint16_t LibFtdiDriver::computeChecksum (const std::uint8_t* image, int eepromSize)
{
    std::uint16_t checksum = 0xAAAA;
    for (int word = 0; word < eepromSize / 2 - 1; ++word)
    {
        // Words are little-endian; each is XORed in and the sum is then rotated left by one bit.
        // Bytes 0x01, 0x02 as the first word give 0x0201: 0xAAAA becomes 0xA8AB, and rotated
        // 0x5157.
        const auto value = (std::uint16_t) (image[2 * word] | (image[2 * word + 1] << 8));
        checksum = (std::uint16_t) (checksum ^ value);
        checksum = (std::uint16_t) ((checksum << 1) | (checksum >> 15));
    }
    return checksum;
}

bool LibFtdiDriver::locateUserArea (const std::uint8_t* image, int& eepromSize, int& userAreaStart, int& userAreaLength)
{
    for (const int size : { 128, 256 })
    {
        // The checksum is the last word, low byte first: bytes 126 and 127 for size 128, bytes 254
        // and 255 for size 256. The smaller size is tried first and a match settles it.
        const auto stored = (std::uint16_t) (image[size - 2] | (image[size - 1] << 8));
        if (computeChecksum (image, size) != stored)
            continue;

        // Bytes 14 to 19: offset and length of the manufacturer, product and serial strings.
        int stringsEnd = 20;
        // The mask turns the stored offset into an index within the image. For size 128, offset
        // 0x9A and length 9 give 26 + 9 = 35 as the end; entries of length zero are skipped
        // whatever their offset.
        for (int entry = 14; entry < 20; entry += 2)
            if (image[entry + 1] != 0)
                stringsEnd = std::max (stringsEnd, (image[entry] & (size - 1)) + image[entry + 1]);

        // Rounds up to a whole word, so 35 becomes 36 and the user area runs from 36 to 125, 90
        // bytes. Strings ending exactly at the checksum give a valid area of length zero.
        stringsEnd = (stringsEnd + 1) & ~1;
        if (stringsEnd > size - 2)
            return false;

        eepromSize = size;
        userAreaStart = stringsEnd;
        userAreaLength = size - 2 - stringsEnd;
        return true;
    }
    return false;
}

D2xxDriver::Status LibFtdiDriver::readImage (OpenDevice& device, EepromImage& image)
{
    std::memset (image.bytes, 0, sizeof (image.bytes));
    // The first call reads the chip into the library's own buffer, the second copies that buffer
    // out. A failed call and a layout that cannot be located both end as eepromReadFailed.
    if (library->readEeprom (device.context) != 0
        || library->getEepromBuffer (device.context, image.bytes, (int) sizeof (image.bytes)) != 0)
        return eepromReadFailed;

    return locateUserArea (image.bytes, image.size, image.userAreaStart, image.userAreaLength) ? ok : eepromReadFailed;
}

// Common first half of reading and writing the user area; device and image are ready for use only
// when it returns ok. With a 90-byte area, a request for 90 passes and one for 91 gives
// invalidParameter.
D2xxDriver::Status LibFtdiDriver::readUserAreaImage (Handle handle, std::uint32_t bytesNeeded, OpenDevice*& device, EepromImage& image)
{
    device = find (handle);
    if (device == nullptr)
        return invalidHandle;

    if (const auto status = readImage (*device, image); status != ok)
        return status;

    return (int) bytesNeeded <= image.userAreaLength ? ok : invalidParameter;
}

D2xxDriver::Status LibFtdiDriver::readUserArea (Handle handle, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    OpenDevice* device = nullptr;
    EepromImage image;
    if (const auto status = readUserAreaImage (handle, size, device, image); status != ok)
        return status;

    std::memcpy (buffer, image.bytes + image.userAreaStart, size);
    bytesRead = size;
    return ok;
}

D2xxDriver::Status LibFtdiDriver::writeUserArea (Handle handle, const std::uint8_t* buffer, std::uint32_t size)
{
    OpenDevice* device = nullptr;
    EepromImage image;
    if (const auto status = readUserAreaImage (handle, size, device, image); status != ok)
        return status;

    // User area bytes past size keep the values just read. The copy must come before the checksum,
    // which covers this area too.
    std::memcpy (image.bytes + image.userAreaStart, buffer, size);
    const auto checksum = computeChecksum (image.bytes, image.size);
    image.bytes[image.size - 2] = (std::uint8_t) (checksum & 0xFF);
    image.bytes[image.size - 1] = (std::uint8_t) (checksum >> 8);

    // libftdi1 writes only an EEPROM image it was initialised for; the defaults are then
    // replaced whole by the image just read and changed.
    if (library->initEepromDefaults (device->context, nullptr, nullptr, nullptr) != 0
        || library->setEepromBuffer (device->context, image.bytes, image.size) != 0
        || library->writeEeprom (device->context) != 0)
        return eepromWriteFailed;

    // Success is reported only after a fresh read matches byte for byte. A failure here comes
    // after the write, so the EEPROM may already have changed.
    EepromImage check;
    if (readImage (*device, check) != ok || check.size != image.size
        || std::memcmp (check.bytes, image.bytes, (size_t) image.size) != 0)
        return eepromWriteFailed;

    return ok;
}
