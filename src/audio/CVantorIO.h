#pragma once

#include "audio/IIODevice.h"
#include "audio/IOHidPlatform.h"

#include <array>
#include <functional>
#include <memory>

/** The HID function of one of the maker's USB I/O interfaces (vendor 0x14C5, product 1).

    Feature reports, each starting with its id: 1 carries the phantom power of both inputs
    (bit 0 input 1, bit 1 input 2), 2 and 3 the gain step of input 1 and input 2, 4 writes
    four bytes of the interface's memory at a 16-bit address (low byte first). The gain of
    each of the 51 steps is fixed (gainTable); full scale is 1679 mV.

    The channel records mirror the interface only after a read or a write: nothing is read
    at construction. A missing handle makes every exchange fail; getters then still answer
    the cached values, setters answer false. Memory writes wait 10 ms after every 4 bytes
    on the caller's thread. Construct it through CVantorIOMgr; message thread. */
class CVantorIO : public IIODevice
{
public:
    static constexpr int vendorId = 0x14C5;
    static constexpr int interfaceProductId = 0x0001;
    static constexpr float interfaceFullScaleMv = 1679.0f;
    static constexpr int maxNameLength = 12;
    static constexpr int nameDescriptorAddress = 0x1FE0;
    static constexpr int memoryWriteGapMs = 10;

    /** The gain in dB of each step 0..50, as the interface's preamp sets it. */
    static const std::array<float, 51> gainTable;

    /** Waits the given milliseconds; tests replace it. */
    using Sleeper = std::function<void (int milliseconds)>;

    /** Reads name, serial number and firmware version through the handle (which it owns)
        and builds the gain tables for that product id. */
    CVantorIO (std::unique_ptr<IOHidDevice> handle, int productId,
               std::shared_ptr<IOHidPlatform> platform, Sleeper sleeper = {});
    ~CVantorIO() override;

    bool getName (juce::String& name) override;

    /** Accepts a non-empty name of at most 12 characters that differs from the current one,
        renames the audio endpoint and writes the name into the interface; the old name
        stays when either fails (see getLastError). */
    bool setName (const juce::String& name) override;

    bool getSerialNumber (juce::String& serialNumber) override;
    bool getFirmwareVersion (juce::String& version) override;
    bool getNumChannels (int& count) override;

    /** Sets the step whose gain equals gainDb exactly (step 0 for any other value). */
    bool setGain (int channel, float gainDb) override;
    bool getGain (int channel, float& gainDb) override;

    /** Steps outside the gain-step table are refused; the result is the interface's answer. */
    bool setGainStep (int channel, int step) override;
    bool getGainStep (int channel, int& step) override;
    bool getGainRange (int channel, float& minDb, float& maxDb) override;
    bool getGainStepRange (int channel, int& minStep, int& maxStep) override;

    bool setPhantomPower (int channel, bool on) override;
    bool getPhantomPower (int channel, bool& on) override;
    bool getFullScale (float& millivolts) override;

    /** Not available here: answers false (see getLastError). */
    bool resetDevice() override;

    std::vector<int> getGainStepTable() override;
    std::vector<float> getGainTable() override;

    /** Why the last rename or reset failed. */
    juce::String getLastError() const { return lastError; }

    /** The USB string descriptor of a product name: length (2 + 2 per UTF-16 unit), type 3,
        then the name in UTF-16, low byte first. */
    static juce::MemoryBlock makeNameDescriptor (const juce::String& name);

protected:
    /** Writes the bytes to the interface's memory from address on, four per report; false
        when there is nothing to write or a report fails. */
    bool writeMemory (int address, const std::uint8_t* bytes, int length);

private:
    struct Channel
    {
        int step = 0;
        bool phantom = false;
    };

    enum ReportId { phantomReport = 1, gainReportInput1 = 2, gainReportInput2 = 3, memoryWriteReport = 4 };

    bool hasChannel (int channel) const { return channel >= 0 && channel < (int) channels.size(); }
    int gainReportOf (int channel) const;
    bool readReport (int reportId);
    bool writeReport (int reportId);

    juce::CriticalSection deviceLock;   // held for every report exchange
    std::unique_ptr<IOHidDevice> hid;
    const int productId;
    juce::String name, serialNumber, firmwareVersion;
    float fullScale = 0.0f;
    std::vector<Channel> channels;
    std::vector<int> gainSteps;
    std::vector<float> gains;
    const std::shared_ptr<IOHidPlatform> platform;
    const Sleeper sleeper;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (CVantorIO)
};
