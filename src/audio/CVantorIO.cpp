/*
 * Controls gain and phantom power of a USB audio interface through HID feature reports and can
 * store a new product name in it. Setters change the cached channel record and then send it;
 * getters first try to refresh the record and then answer from it. The gain tables and the number
 * of channels follow from the product id given to the constructor. Report exchanges share one
 * lock, which is re-entrant, so a setter can hold it while writeReport() takes it again.
 */
#include "audio/CVantorIO.h"

#include "app/Numbers.h"

#include <algorithm>

// The index is the gain step, so 9.92635 dB is step 10. The values must stay ascending, because
// getGainRange() takes the first and last as the limits.
const std::array<float, 51> CVantorIO::gainTable {
    0.0f, 1.102032f, 2.041423f, 2.923925f, 3.925893f, 5.03053f,
    5.89659f, 6.932415f, 7.911115f, 8.92079f, 9.92635f, 10.956978f,
    11.968708f, 13.028312f, 13.908714f, 14.938504f, 15.965879f, 17.032486f,
    17.976288f, 18.981234f, 19.98206f, 20.98543f, 22.003242f, 22.978403f,
    23.984707f, 24.998745f, 25.89051f, 26.99953f, 27.914062f, 29.038637f,
    29.953869f, 30.972944f, 32.092957f, 33.066505f, 33.958485f, 34.887596f,
    35.968143f, 37.057617f, 37.994514f, 38.99114f, 40.051014f, 41.076256f,
    42.0588f, 42.994408f, 44.007877f, 45.08884f, 46.00373f, 47.047432f,
    48.04204f, 49.028915f, 50.030315f
};

// An empty sleep function is replaced by a real one, because writeMemory() calls it without a
// check.
CVantorIO::CVantorIO (std::unique_ptr<IOHidDevice> handle, int product,
                      std::shared_ptr<IOHidPlatform> hidPlatform, Sleeper sleep)
    : hid (std::move (handle)),
      productId (product),
      platform (std::move (hidPlatform)),
      sleeper (sleep ? std::move (sleep) : Sleeper ([] (int ms) { juce::Thread::sleep (ms); }))
{
    // Any other product id leaves the channel list empty, so hasChannel() turns down every channel
    // number and the gain tables stay empty too.
    if (productId == interfaceProductId)
    {
        fullScale = interfaceFullScaleMv;
        channels.resize (2);
    }

    IOHidDevice::Attributes attributes;
    // The texts are read only if the device itself reports the expected vendor and product.
    // Otherwise they stay empty, and their getters answer false.
    if (hid != nullptr && hid->getAttributes (attributes)
        && attributes.vendorId == vendorId && attributes.productId == interfaceProductId)
    {
        juce::String text;
        if (hid->getProductString (text))
            name = text.substring (0, 63);
        text.clear();
        if (hid->getSerialNumberString (text))
            serialNumber = text.substring (0, 63);

        // The release number's hex digits read as a decimal number of hundredths: 0x0105 is "1.05".
        if (hid->getAttributes (attributes))
            firmwareVersion = vantor::Numbers::formatFixed (
                vantor::Numbers::parseLeadingInt (juce::String::toHexString (attributes.versionNumber)) / 100.0, 2);
    }

    if (productId == interfaceProductId)
    {
        gains.assign (gainTable.begin(), gainTable.end());
        for (int step = 0; step < (int) gainTable.size(); ++step)
            gainSteps.push_back (step);
    }
}

CVantorIO::~CVantorIO() = default;

//==============================================================================
bool CVantorIO::getName (juce::String& result)             { result = name; return name.isNotEmpty(); }
bool CVantorIO::getSerialNumber (juce::String& result)     { result = serialNumber; return serialNumber.isNotEmpty(); }
bool CVantorIO::getFirmwareVersion (juce::String& result)  { result = firmwareVersion; return firmwareVersion.isNotEmpty(); }
bool CVantorIO::getNumChannels (int& count)                { count = (int) channels.size(); return true; }
bool CVantorIO::getFullScale (float& millivolts)           { millivolts = fullScale; return true; }
std::vector<int> CVantorIO::getGainStepTable()             { return gainSteps; }
std::vector<float> CVantorIO::getGainTable()               { return gains; }

// 0 means that there is no gain report for this channel: writeReport() and readReport() both
// answer false for it.
int CVantorIO::gainReportOf (int channel) const
{
    if (productId != interfaceProductId)
        return 0;
    return channel == 0 ? gainReportInput1 : channel == 1 ? gainReportInput2 : 0;
}

// Asks the interface for one report and stores its value in the channel records. When the exchange
// fails it returns before touching them, so the previous values remain.
bool CVantorIO::readReport (int reportId)
{
    const juce::ScopedLock guard (deviceLock);
    std::uint8_t report[2] { (std::uint8_t) reportId, 0 };
    if (hid == nullptr || ! hid->getFeature (report, sizeof (report)))
        return false;

    switch (reportId)
    {
        case phantomReport:
            if (hasChannel (0)) channels[0].phantom = (report[1] & 0x01) != 0;
            if (hasChannel (1)) channels[1].phantom = (report[1] & 0x02) != 0;
            return true;
        case gainReportInput1:
            if (hasChannel (0)) channels[0].step = report[1];
            return true;
        case gainReportInput2:
            if (hasChannel (1)) channels[1].step = report[1];
            return true;
        default:
            return false;
    }
}

// Builds the report from the channel records, so a caller has to change the record first.
bool CVantorIO::writeReport (int reportId)
{
    const juce::ScopedLock guard (deviceLock);
    std::uint8_t report[2] { (std::uint8_t) reportId, 0 };

    switch (reportId)
    {
        case phantomReport:
            // Both inputs share this byte, so changing one also sends the cached flag of the
            // other. Input 1 on and input 2 off gives 0x01, both on gives 0x03.
            report[1] = (std::uint8_t) ((hasChannel (0) && channels[0].phantom ? 0x01 : 0)
                                      | (hasChannel (1) && channels[1].phantom ? 0x02 : 0));
            break;
        case gainReportInput1:
        case gainReportInput2:
        {
            const auto channel = reportId == gainReportInput1 ? 0 : 1;
            if (! hasChannel (channel))
                return false;
            report[1] = (std::uint8_t) (channels[(size_t) channel].step & 0xFF);
            break;
        }
        default:
            return false;
    }

    return hid != nullptr && hid->setFeature (report, sizeof (report));
}

//==============================================================================
bool CVantorIO::setGainStep (int channel, int step)
{
    if (! hasChannel (channel) || gainSteps.empty() || step < gainSteps.front() || step > gainSteps.back())
        return false;

    // Held across the change and the write, so that a read on another thread cannot put the old
    // step back in between.
    const juce::ScopedLock guard (deviceLock);
    channels[(size_t) channel].step = step;
    return writeReport (gainReportOf (channel));
}

bool CVantorIO::getGainStep (int channel, int& step)
{
    step = 0;
    // The result is not checked: after a failed exchange the cached step is the answer.
    readReport (gainReportOf (channel));
    if (! hasChannel (channel))
        return false;

    step = channels[(size_t) channel].step;
    return true;
}

bool CVantorIO::setGain (int channel, float gainDb)
{
    if (! hasChannel (channel))
        return false;

    // This is an exact comparison, so the value should come from getGainTable(). 9.92635f selects
    // step 10, while 10.0f is not in the table and selects step 0.
    const auto found = std::find (gains.begin(), gains.end(), gainDb);
    const juce::ScopedLock guard (deviceLock);
    channels[(size_t) channel].step = found != gains.end() ? gainSteps[(size_t) (found - gains.begin())] : 0;
    return writeReport (gainReportOf (channel));
}

bool CVantorIO::getGain (int channel, float& gainDb)
{
    gainDb = 0.0f;
    readReport (gainReportOf (channel));
    if (! hasChannel (channel))
        return false;

    // A step that is not in the table leaves the gain at 0 dB, and the call still answers true.
    const auto found = std::find (gainSteps.begin(), gainSteps.end(), channels[(size_t) channel].step);
    if (found != gainSteps.end())
        gainDb = gains[(size_t) (found - gainSteps.begin())];
    return true;
}

bool CVantorIO::getGainRange (int, float& minDb, float& maxDb)
{
    minDb = maxDb = 0.0f;
    if (gains.empty())
        return false;

    minDb = gains.front();
    maxDb = gains.back();
    return true;
}

bool CVantorIO::getGainStepRange (int, int& minStep, int& maxStep)
{
    minStep = maxStep = 0;
    if (gainSteps.empty())
        return false;

    minStep = gainSteps.front();
    maxStep = gainSteps.back();
    return true;
}

bool CVantorIO::setPhantomPower (int channel, bool on)
{
    if (! hasChannel (channel))
        return false;

    const juce::ScopedLock guard (deviceLock);
    channels[(size_t) channel].phantom = on;
    return writeReport (phantomReport);
}

bool CVantorIO::getPhantomPower (int channel, bool& on)
{
    on = false;
    readReport (phantomReport);
    if (! hasChannel (channel))
        return false;

    on = channels[(size_t) channel].phantom;
    return true;
}

//==============================================================================
juce::MemoryBlock CVantorIO::makeNameDescriptor (const juce::String& text)
{
    juce::MemoryOutputStream units;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();
        // Characters above 0xFFFF need a surrogate pair. For 0x1F600 the remainder is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (c >= 0x10000)
        {
            units.writeShort ((short) (0xD800 + ((c - 0x10000) >> 10)));
            units.writeShort ((short) (0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
        {
            units.writeShort ((short) c);   // the stream writes little-endian
        }
    }

    juce::MemoryBlock descriptor;
    // The first byte only holds the place of the length, which is known once the name has been
    // appended. The explicit count of 2 is needed because the literal begins with a zero byte.
    descriptor.append ("\0\3", 2);
    descriptor.append (units.getData(), units.getDataSize());
    // "AB" gives 2 + 2 * 2 = 6 bytes in total.
    descriptor[0] = (char) (std::uint8_t) descriptor.getSize();
    return descriptor;
}

bool CVantorIO::writeMemory (int address, const std::uint8_t* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return false;

    // Held for the whole transfer, pauses included, so no other report gets between the pieces.
    const juce::ScopedLock guard (deviceLock);
    for (int sent = 0; sent < length; sent += 4)
    {
        // Id, address low byte, address high byte, then four data bytes that start as zero. A
        // 26-byte descriptor takes seven reports; the last carries two bytes of it and two zeros,
        // which are sent as well.
        std::uint8_t report[7] { (std::uint8_t) memoryWriteReport,
                                 (std::uint8_t) (address & 0xFF), (std::uint8_t) ((address >> 8) & 0xFF) };
        std::copy (bytes + sent, bytes + std::min (sent + 4, length), report + 3);

        // Stops at the first failure; pieces already sent are not taken back.
        if (hid == nullptr || ! hid->setFeature (report, sizeof (report)))
            return false;

        sleeper (memoryWriteGapMs);
        // Moves on with the data, from 0x1FE0 to 0x1FE4 for example, and wraps to stay within 16
        // bits.
        address = (address + 4) & 0xFFFF;
    }
    return true;
}

bool CVantorIO::setName (const juce::String& newName)
{
    // A name refused here leaves lastError as it was.
    if (newName.isEmpty() || newName.length() > maxNameLength || newName == name)
        return false;

    const auto oldName = name;
    name = newName;

    // This text is reported when there is no platform object; otherwise the rename call receives
    // it and can replace it.
    juce::String error { "No platform to rename the audio endpoint." };
    if (platform == nullptr || ! platform->renameAudioEndpoint (serialNumber, newName, error))
    {
        lastError = error;
        name = oldName;
        return false;
    }

    // Reached only after the endpoint has been renamed, so a failed rename writes nothing to the
    // interface.
    const auto descriptor = makeNameDescriptor (newName);
    if (! writeMemory (nameDescriptorAddress, static_cast<const std::uint8_t*> (descriptor.getData()), (int) descriptor.getSize()))
    {
        lastError = "Writing the name into the interface failed.";
        name = oldName;
        return false;
    }

    return true;
}

bool CVantorIO::resetDevice()
{
    // Only records the reason; nothing is sent to the interface.
    lastError = "Resetting the interface is not supported on this system.";
    return false;
}
