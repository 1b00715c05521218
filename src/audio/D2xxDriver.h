#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The calls of an FTDI D2XX-style driver that the 10EaZy meter relies on.

    Each call returns a status; ok (0) means success and ioError (4) a failed transfer.
    The system driver is LibFtdiDriver (libftdi1, loaded on demand); tests replace it with a
    scripted driver. Implementations must accept calls from several threads: a reader thread
    reads while a control thread writes the stop command to the same handle. */
class D2xxDriver
{
public:
    using Handle = void*;

    enum Status : std::uint32_t
    {
        ok = 0,
        invalidHandle = 1,
        deviceNotFound = 2,
        deviceNotOpened = 3,
        ioError = 4,
        invalidParameter = 6,
        eepromReadFailed = 11,
        eepromWriteFailed = 12,
        otherError = 18
    };

    /** One entry of the device information list. */
    struct DeviceInfo
    {
        std::uint32_t flags = 0;
        std::uint32_t type = 0;
        std::uint32_t id = 0;           // vendor id in the high 16 bits, product id in the low 16 bits
        std::uint32_t locationId = 0;
        juce::String serialNumber;      // at most 63 characters
        juce::String description;       // at most 63 characters
        Handle handle = nullptr;
    };

    virtual ~D2xxDriver() = default;

    /** Builds the device information list; count receives the number of devices. */
    virtual Status createDeviceInfoList (std::uint32_t& count) = 0;

    /** Details of one entry of the list built last. */
    virtual Status getDeviceInfoDetail (std::uint32_t index, DeviceInfo& info) = 0;

    /** Opens the device with that serial number. */
    virtual Status openBySerialNumber (const juce::String& serialNumber, Handle& handle) = 0;

    /** Reads the first size bytes of the EEPROM user area. */
    virtual Status readUserArea (Handle handle, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead) = 0;

    /** Writes the first size bytes of the EEPROM user area. */
    virtual Status writeUserArea (Handle handle, const std::uint8_t* buffer, std::uint32_t size) = 0;

    /** Read and write time-outs in milliseconds. */
    virtual Status setTimeouts (Handle handle, std::uint32_t readMs, std::uint32_t writeMs) = 0;

    /** USB transfer sizes in bytes (0 leaves one unchanged). */
    virtual Status setUsbParameters (Handle handle, std::uint32_t inTransferSize, std::uint32_t outTransferSize) = 0;

    /** Reads up to bytesToRead bytes, waiting at most the read time-out; bytesRead may be fewer. */
    virtual Status read (Handle handle, void* buffer, std::uint32_t bytesToRead, std::uint32_t& bytesRead) = 0;

    virtual Status write (Handle handle, const void* buffer, std::uint32_t bytesToWrite, std::uint32_t& bytesWritten) = 0;

    virtual Status close (Handle handle) = 0;
};
