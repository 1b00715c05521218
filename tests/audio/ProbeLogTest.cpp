// The probe log "devices.txt": what the scan writes, line by line, with CR LF line ends.

#include "DeviceManagerFixture.h"

using namespace vantor::test;

namespace
{
ScriptedDeviceDescription device (const juce::String& name, juce::StringArray inputs, juce::StringArray outputs)
{
    ScriptedDeviceDescription deviceDescription;
    deviceDescription.name = name;
    deviceDescription.inputChannelNames = inputs;
    deviceDescription.outputChannelNames = outputs;
    return deviceDescription;
}

// The log header carries the time of the start; the rest must match byte for byte.
juce::String withoutStartTime (const juce::String& log)
{
    const juce::String marker ("Log started: ");
    const auto start = log.indexOf (marker);
    if (start < 0)
        return log;
    const auto end = log.indexOf (start, "\r\n");
    return log.substring (0, start + marker.length()) + "<time>" + log.substring (end);
}

juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString();
}
}

TEST_F (DeviceManagerTest, TheProbeLogMatchesTheGoldenFile)
{
    auto busy = device ("Busy", { "In" }, {});
    busy.openError = "device busy";
    auto ghost = device ("Ghost", { "In" }, {});
    ghost.creatable = false;

    install ({
        { "Scripted", { device ("Mic Pre", { "In 1", "In 2" }, {}), device ("Duplex", { "L", "R" }, { "L", "R" }),
                        busy, ghost, device ("Speakers", {}, { "Out" }) } },
        { "DirectSound", { device ("Primary", { "In" }, { "Out" }) } },
        { "ASIO", { device ("Realtek ASIO", { "In" }, {}), device ("Fireface", { "In" }, {}) } },
    });

    const auto log = home.getDataFolder().getChildFile ("Logs").getChildFile ("devices.txt");
    ASSERT_TRUE (log.existsAsFile());
    const auto golden = readBytes (testDataFile (VANTOR_TEST_DATA_DIR, "devices.txt"));
    EXPECT_EQ (withoutStartTime (readBytes (log)), golden);

    // Nothing is left open by the probe, and nothing but the log is left in the folder.
    EXPECT_TRUE (manager().getOpenDeviceNames().isEmpty());
    EXPECT_EQ (log.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (DeviceManagerTest, ANewProbeLogReplacesTheOldOne)
{
    const auto log = home.getDataFolder().getChildFile ("Logs").getChildFile ("devices.txt");
    log.getParentDirectory().createDirectory();
    ASSERT_TRUE (log.replaceWithText ("an old log\r\n"));

    install ({});

    const auto text = readBytes (log);
    EXPECT_FALSE (text.contains ("an old log"));
    EXPECT_TRUE (text.contains ("Vantor is looking for devices...\r\n"));
    EXPECT_TRUE (text.endsWith ("scanning for hardware...\r\n"));
}
