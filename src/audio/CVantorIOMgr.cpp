/*
 * Finds the attached interfaces over HID, answers which of them belongs to an audio device name
 * and forwards gain reports to one handler. instanceLock covers only the creation and deletion of
 * the single manager; the member lock covers the device list and the handler. gainReported() takes
 * that lock on a thread that already holds the link's listener lock, so addListener() and
 * removeListener() on the link must not be called with it held.
 */
#include "audio/CVantorIOMgr.h"

#include "audio/CVantorIO.h"
#include "audio/HidapiPlatform.h"

#include <mutex>

namespace
{
std::mutex instanceLock;
CVantorIOMgr* instance = nullptr;
}

CVantorIOMgr* CVantorIOMgr::getInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    if (instance == nullptr)
        instance = new CVantorIOMgr (std::make_shared<HidapiPlatform>());
    return instance;
}

void CVantorIOMgr::shutdown()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    // The lock is held while the destructor waits for the notify thread, so a gain-report handler
    // that called getInstance() would block both.
    delete instance;
    instance = nullptr;
}

CVantorIOMgr::CVantorIOMgr (std::shared_ptr<IOHidPlatform> hidPlatform)
    : platform (std::move (hidPlatform))
{
    link.openPipe();
    enumerate();
    // Comes last, so no report arrives before the device list is built.
    link.addListener (this);
}

CVantorIOMgr::~CVantorIOMgr()
{
    link.removeListener (this);
    link.closePipe();

    const juce::ScopedLock guard (lock);
    devices.clear();
}

void CVantorIOMgr::enumerate()
{
    const juce::ScopedLock guard (lock);
    devices.clear();

    for (const auto& found : platform->listInterfaces (CVantorIO::vendorId, CVantorIO::interfaceProductId))
    {
        auto handle = platform->open (found.path);
        if (handle == nullptr)
            continue;

        auto device = std::make_unique<CVantorIO> (std::move (handle), found.productId, platform);
        juce::String name, serialNumber, version;
        // An interface that fails any of the three queries is left out, and its unique_ptr deletes
        // it.
        if (device->getName (name) && device->getSerialNumber (serialNumber) && device->getFirmwareVersion (version))
            devices.add (device.release());
    }
}

IIODevice* CVantorIOMgr::findDevice (const juce::String& audioDeviceName)
{
    const juce::ScopedLock guard (lock);

    juce::StringArray candidates;
    juce::Array<int> remainders;
    for (auto* device : devices)
    {
        juce::String name;
        device->getName (name);
        if (name.isEmpty() || ! audioDeviceName.contains (name))
            continue;

        // Cutting the name out leaves the same length wherever it is cut.
        candidates.add (name);
        // For "USB: Mic Two" (12 characters), an interface "Mic" leaves 9 and "Mic Two" leaves 5,
        // so the second is chosen.
        remainders.add (audioDeviceName.length() - name.length());
    }

    if (candidates.isEmpty())
        return nullptr;

    // The shortest remainder wins; of equal ones the later candidate.
    int chosen = 0;
    int best = 32768;
    for (int i = candidates.size(); --i >= 0;)
    {
        if (remainders[i] < best)
        {
            best = remainders[i];
            chosen = i;
        }
    }

    // Candidate indices do not match device indices, since some devices were skipped, so the
    // winner is looked up again by name.
    for (auto* device : devices)
    {
        juce::String name;
        if (device->getName (name) && name == candidates[chosen])
            return device;
    }
    return nullptr;
}

bool CVantorIOMgr::hasUniqueDeviceNames()
{
    const juce::ScopedLock guard (lock);
    juce::StringArray seen;
    for (auto* device : devices)
    {
        juce::String name;
        if (! device->getName (name))
            continue;
        if (seen.contains (name, true))
            return false;
        seen.add (name);
    }
    return true;
}

void CVantorIOMgr::setGainReportHandler (GainReportHandler handler)
{
    // Waits out a handler call in progress on the notify thread, which holds the same lock.
    const juce::ScopedLock guard (lock);
    gainReportHandler = std::move (handler);
}

void CVantorIOMgr::connectionMade() {}
void CVantorIOMgr::connectionLost() {}

// Notify thread, with the link's listener lock held.
void CVantorIOMgr::gainReported (const juce::String& deviceName, int channel, float gain, float fullScale)
{
    const juce::ScopedLock guard (lock);
    if (gainReportHandler)
        gainReportHandler (deviceName, channel, gain, fullScale);
}
