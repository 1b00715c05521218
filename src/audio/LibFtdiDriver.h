#pragma once

#include "audio/D2xxDriver.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

/** The D2XX-style driver over libftdi1, which is loaded with dlopen at first use and bound
    by symbol name, so that the program starts and runs without it.

    libftdi1 finds devices by vendor and product id only, so the driver lists the FTDI
    devices (vendor 0x0403) whose product ids it was given. The EEPROM user area is the
    space between the end of the string descriptors and the checksum word; it is read and
    written only when the EEPROM's checksum proves that its layout is understood, and the
    checksum is recomputed on every write. Cost: enumeration opens each listed device
    briefly to read its strings; a read polls the chip until the bytes or the time-out come.

    Use: loadSystemDriver() once (nullptr when libftdi1 is missing), then share the driver. */
class LibFtdiDriver : public D2xxDriver
{
public:
    static constexpr int ftdiVendorId = 0x0403;

    /** The driver over the library of that name, or nullptr when it does not load or lacks a call. */
    static std::shared_ptr<LibFtdiDriver> load (const juce::String& libraryName, std::vector<int> productIds);

    /** The driver over the system's libftdi1 for the given product ids, or nullptr when it is missing. */
    static std::shared_ptr<LibFtdiDriver> loadSystemDriver (std::vector<int> productIds);

    ~LibFtdiDriver() override;

    Status createDeviceInfoList (std::uint32_t& count) override;
    Status getDeviceInfoDetail (std::uint32_t index, DeviceInfo& info) override;
    Status openBySerialNumber (const juce::String& serialNumber, Handle& handle) override;
    Status readUserArea (Handle handle, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead) override;
    Status writeUserArea (Handle handle, const std::uint8_t* buffer, std::uint32_t size) override;
    Status setTimeouts (Handle handle, std::uint32_t readMs, std::uint32_t writeMs) override;
    Status setUsbParameters (Handle handle, std::uint32_t inTransferSize, std::uint32_t outTransferSize) override;
    Status read (Handle handle, void* buffer, std::uint32_t bytesToRead, std::uint32_t& bytesRead) override;
    Status write (Handle handle, const void* buffer, std::uint32_t bytesToWrite, std::uint32_t& bytesWritten) override;
    Status close (Handle handle) override;

    /** The FTDI EEPROM checksum of an image of eepromSize bytes (over every word but the last). */
    static std::uint16_t computeChecksum (const std::uint8_t* image, int eepromSize);

    /** Finds the EEPROM size (128 or 256 bytes, the one whose checksum holds) and the user
        area of an EEPROM image of at least 256 bytes; false when no size fits. */
    static bool locateUserArea (const std::uint8_t* image, int& eepromSize, int& userAreaStart, int& userAreaLength);

private:
    struct Library;
    struct OpenDevice;

    struct EepromImage
    {
        std::uint8_t bytes[256];    // libftdi1's largest EEPROM
        int size = 0;
        int userAreaStart = 0;
        int userAreaLength = 0;
    };

    LibFtdiDriver (std::unique_ptr<Library>, std::vector<int> productIds);
    OpenDevice* find (Handle) const;
    Status readImage (OpenDevice&, EepromImage&);
    Status readUserAreaImage (Handle, std::uint32_t bytesNeeded, OpenDevice*&, EepromImage&);

    std::unique_ptr<Library> library;
    const std::vector<int> productIds;

    mutable std::mutex lock;            // guards the list and the open set, never held during I/O
    std::vector<DeviceInfo> deviceList;
    std::set<OpenDevice*> openDevices;
};
