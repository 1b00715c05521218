#pragma once

// Configuration sections that the SPL tests of the application start from.

#include "spl/SPLEngine.h"

namespace vantor::test
{
/** The "splEngine" section of a calibrated JACK input 1, logged once a second with logging on.
    Made with the engine itself where no device exists, so its device entry is kept verbatim. */
inline std::unique_ptr<juce::XmlElement> seededLoggingEngine (int deviceId)
{
    SPLEngine engine;
    engine.getLogger().setInterval (1);
    engine.getLogger().setLogging (true);
    auto section = engine.createXml();
    auto* ledger = section->getChildByName ("levelLedger");
    auto* devices = new juce::XmlElement ("devices");
    auto* device = devices->createNewChildElement ("device");
    device->setAttribute ("id", deviceId);
    device->createNewChildElement ("loggingChannels")->setAttribute ("indices", "1");
    ledger->insertChildElement (devices, 1);
    return section;
}

/** The working configuration: a "Desk" source on "JACK: system" with "Mic" calibrated at 94 dB
    and an uncalibrated "In 2", and the given sections. */
inline void writeDeskConfiguration (const juce::File& dataFolder, const juce::String& sections)
{
    dataFolder.getChildFile ("Config").createDirectory();
    dataFolder.getChildFile ("Config/VantorConfig.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
        + deskSourcesSection ({ "Mic", "In 2" }, { "94.00", "0.00" }) + sections + "</Vantor-Config></Root>");
}

/** The SPL log files of the folder: finals and side files, not the program's "devices.txt". */
/** The rows an open log's side file holds so far (it is written out once a second). */
inline int rowsLogged (const juce::File& logs)
{
    int rows = 0;
    for (const auto& file : logs.findChildFiles (juce::File::findFiles, false, "*_data.txt"))
        for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
            rows += line.trim().isNotEmpty() ? 1 : 0;
    return rows;
}

inline juce::Array<juce::File> splLogFiles (const juce::File& logs)
{
    juce::Array<juce::File> files;
    for (const auto& f : logs.findChildFiles (juce::File::findFiles, false, "*.txt"))
        if (f.getFileName() != "devices.txt")
            files.add (f);
    return files;
}
}
