/*
 * Stands in for the D2XX library so that code using D2xxDriver can run without hardware. A test
 * adds devices, sets a read script if it wants other than constant data, and afterwards looks at
 * the commands, counters and user areas. Calls follow the real order: enumerate, ask for details
 * by index, open by serial number, then use the handle until it is closed. One mutex guards the
 * lists and maps, while the counters are atomic, so a reading thread and the test can work on the
 * same object.
 */
#pragma once

#include "audio/D2xxDriver.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

/** A D2XX driver that lists scripted FTDI devices, keeps a 6-byte user area per serial
    number, records the 4-byte commands written and answers reads from a script. */
class FakeD2xxDriver : public D2xxDriver
{
public:
    using UserArea = std::array<std::uint8_t, 6>;
    using ReadScript = std::function<Status (std::uint8_t* buffer, std::uint32_t bytes, std::uint32_t& bytesRead)>;

    /* Adding a serial number again replaces its user area, with zeros if none is given. */
    void addDevice (std::uint32_t id, const juce::String& serial, const juce::String& description, UserArea userArea = {})
    {
        const std::lock_guard<std::mutex> guard (lock);
        DeviceInfo info;
        info.id = id;
        info.serialNumber = serial;
        info.description = description;
        devices.push_back (info);
        userAreas[serial] = userArea;
    }

    /* Handles that are open and the user areas stay, so a device can vanish while in use and its
       handle can still be closed. */
    void removeAllDevices()
    {
        const std::lock_guard<std::mutex> guard (lock);
        devices.clear();
    }

    void setReadScript (ReadScript script)
    {
        const std::lock_guard<std::mutex> guard (lock);
        readScript = std::move (script);
    }

    std::vector<juce::String> getCommands()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return commands;
    }

    UserArea getUserArea (const juce::String& serial)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return userAreas[serial];
    }

    Status createDeviceInfoList (std::uint32_t& count) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        ++enumerations;
        /* Details are answered from this copy, so indices stay valid until the next enumeration
           even if devices are removed meanwhile. Opening looks at the current devices instead. */
        listed = devices;
        count = (std::uint32_t) listed.size();
        return ok;
    }

    Status getDeviceInfoDetail (std::uint32_t index, DeviceInfo& info) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (index >= listed.size())
            return deviceNotFound;
        info = listed[index];
        return ok;
    }

    Status openBySerialNumber (const juce::String& serial, Handle& handle) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (size_t i = 0; i < devices.size(); ++i)
        {
            if (devices[i].serialNumber == serial)
            {
                /* The handle is the index plus one, so the first device gets 1 and no handle is
                   null. Opening the same device twice gives the same handle and counts once. */
                handle = reinterpret_cast<Handle> ((std::intptr_t) i + 1);
                openSerials[handle] = serial;
                return ok;
            }
        }
        return deviceNotFound;
    }

    Status readUserArea (Handle handle, std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (failUserAreaRead || openSerials.count (handle) == 0 || size > 6)
            return eepromReadFailed;
        std::copy (userAreas[openSerials[handle]].begin(), userAreas[openSerials[handle]].begin() + size, buffer);
        bytesRead = size;
        return ok;
    }

    Status writeUserArea (Handle handle, const std::uint8_t* buffer, std::uint32_t size) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (openSerials.count (handle) == 0 || size > 6)
            return eepromWriteFailed;
        /* A write shorter than six bytes leaves the rest of the area as it was. */
        std::copy (buffer, buffer + size, userAreas[openSerials[handle]].begin());
        ++userAreaWrites;
        return ok;
    }

    Status setTimeouts (Handle, std::uint32_t readMs, std::uint32_t writeMs) override
    {
        readTimeoutMs = readMs;
        writeTimeoutMs = writeMs;
        return ok;
    }

    Status setUsbParameters (Handle, std::uint32_t in, std::uint32_t) override
    {
        inTransferSize = in;
        return ok;
    }

    Status read (Handle, void* buffer, std::uint32_t bytes, std::uint32_t& bytesRead) override
    {
        /* The script is copied under the lock but run outside it. It may therefore block or call
           back into this driver, for example to remove the devices; with the non-recursive mutex
           held, that would deadlock. */
        ReadScript script;
        {
            const std::lock_guard<std::mutex> guard (lock);
            script = readScript;
        }
        ++reads;
        bytesRead = 0;
        if (! script)
        {
            /* Without a script every read is filled completely and at once, with no timeout or
               pacing. */
            std::fill_n (static_cast<std::uint8_t*> (buffer), bytes, (std::uint8_t) 0x80);
            bytesRead = bytes;
            return ok;
        }
        return script (static_cast<std::uint8_t*> (buffer), bytes, bytesRead);
    }

    Status write (Handle, const void* buffer, std::uint32_t bytes, std::uint32_t& written) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        /* The length is passed because the command in the buffer need not end with a null. */
        commands.push_back (juce::String (static_cast<const char*> (buffer), bytes));
        written = bytes;
        return ok;
    }

    Status close (Handle handle) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        /* Closing a handle a second time finds nothing to erase and gives invalidHandle. */
        return openSerials.erase (handle) == 1 ? ok : invalidHandle;
    }

    int getOpenCount()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return (int) openSerials.size();
    }

    std::atomic<int> reads { 0 };
    std::atomic<int> enumerations { 0 };
    std::atomic<int> userAreaWrites { 0 };
    std::atomic<bool> failUserAreaRead { false };
    std::uint32_t readTimeoutMs = 0, writeTimeoutMs = 0, inTransferSize = 0;

private:
    std::mutex lock;
    std::vector<DeviceInfo> devices, listed;
    std::map<juce::String, UserArea> userAreas;
    std::map<Handle, juce::String> openSerials;
    std::vector<juce::String> commands;
    ReadScript readScript;
};
