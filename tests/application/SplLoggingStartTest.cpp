// The program logs the stored channels from start-up on: a configuration with a calibrated,
// logged JACK input and logging on, a sine on that input, five seconds, a quit.

#include "JackPorts.h"
#include "RunningApp.h"
#include "SplSeeds.h"

namespace
{
using namespace vantor::test;

/** The "broadbandMeter" section of one meter tile on that input, its window closed. */
juce::String seededMeters (int deviceId)
{
    return "<broadbandMeter><windowBounds>120 80 150 200</windowBounds><visible>0</visible>"
           "<numberOfMetersWide>1</numberOfMetersWide><numberOfMetersHigh>1</numberOfMetersHigh>"
           "<alwaysOnTop>0</alwaysOnTop><displayMam>1</displayMam><redLimit>104</redLimit>"
           "<yellowLimit>100</yellowLimit><greenLimit>80</greenLimit><meters><meter><deviceId>"
           + juce::String (deviceId) + "</deviceId><channelIndex>0</channelIndex><name>Mic</name>"
           "<splMetricId>512</splMetricId></meter></meters></broadbandMeter>";
}

/** The SPL history's section: its window closed, its placement and content state kept. */
const juce::String seededHistory { R"(<splHistoryController windowVisible="0" windowState="120 80 900 600" )"
                                   R"(windowReference="0 0 1600 1000"><splHistoryWindow compression="2"/></splHistoryController>)" };

TEST (Application, LogsAStoredChannelFromStartUpAndKeepsItsSettings)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto logs = dataFolder.getChildFile ("Logs");
    const int deviceId = juce::String ("JACK: system").hashCode();
    const auto engine = seededLoggingEngine (deviceId);
    ASSERT_TRUE (engine->getChildByName ("levelLedger")->getChildByName ("levelLogger") != nullptr);
    const auto seeded = engine->toString();

    writeDeskConfiguration (dataFolder, engine->toString (juce::XmlElement::TextFormat().withoutHeader())
                                           + seededMeters (deviceId) + seededHistory);

    RunningSineClient sine;
    ASSERT_TRUE (sine.started);
    RunningApp app;
    ASSERT_TRUE (app.started());
    // Our ports appear once start-up has scanned the devices: wire as soon as they are there.
    ASSERT_TRUE (waitFor (wireSineToOwnInput, 30000)) << "the sine was not wired to our input: " << listJackPorts();
    ASSERT_TRUE (waitFor ([&] { return logs.findChildFiles (juce::File::findFiles, false, "*_data.txt").size() == 1; }, 20000))
        << "no log opened";

    // The logging run itself, one row a second; rows go on until the program has quit, which
    // takes seconds of its own on a busy machine.
    ASSERT_TRUE (waitFor ([&] { return rowsLogged (logs) >= 5; }, 30000)) << "no rows logged";
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (20000), 0);

    const auto splLogs = splLogFiles (logs);
    juce::StringArray names;
    for (const auto& f : splLogs)
        names.add (f.getFileName());
    ASSERT_EQ (splLogs.size(), 1) << "side files left or no final log: " << names.joinIntoString (", ");
    const auto& log = splLogs.getReference (0);
    EXPECT_TRUE (log.getFileName().endsWith (".Desk.Mic.txt")) << log.getFileName();
    const auto lines = juce::StringArray::fromLines (log.loadFileAsString());
    EXPECT_TRUE (lines.contains ("Input Channel:\tMic"));
    EXPECT_TRUE (lines.contains ("Input Device:\tDesk"));
    int header = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith ("Time\tPeak C Max"))
            header = i;
    ASSERT_GE (header, 0);
    // One row a second: no two rows carry the same time stamp (to the second).
    int rows = 0;
    juce::StringArray rowTimes;
    for (int i = header + 1; i < lines.size(); ++i)
    {
        if (lines[i].trim().isEmpty())
            continue;
        ++rows;
        rowTimes.addIfNotAlreadyThere (lines[i].upToFirstOccurrenceOf ("\t", false, false));
    }
    EXPECT_GE (rows, 4);
    EXPECT_EQ (rowTimes.size(), rows) << "more than one row in a second";

    const auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    ASSERT_NE (document, nullptr);
    const auto* written = document->getChildByName ("Vantor-Config")->getChildByName ("splEngine");
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->toString(), seeded);
    const auto* meters = document->getChildByName ("Vantor-Config")->getChildByName ("broadbandMeter");
    ASSERT_NE (meters, nullptr);
    EXPECT_EQ (meters->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), seededMeters (deviceId));
    const auto* history = document->getChildByName ("Vantor-Config")->getChildByName ("splHistoryController");
    ASSERT_NE (history, nullptr);
    EXPECT_EQ (history->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), seededHistory);
}
}
