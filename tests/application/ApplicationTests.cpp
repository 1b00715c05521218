// The application as a user meets it: one instance, a main window, the configuration
// written when it quits.

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

TEST (Application, StartsOnceOpensItsWindowAndWritesTheConfigurationOnQuit)
{
    vantor::test::ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto working = dataFolder.getChildFile ("Config/VantorConfig.xml");

    RunningApp first;
    ASSERT_TRUE (first.started());
    ASSERT_TRUE (waitFor ([&] { return working.existsAsFile(); }, 20000)) << "start-up loaded no configuration";
    ASSERT_TRUE (waitFor ([] { return windowTitledExists ("Vantor v8"); }, 10000)) << "no main window";

    // Start-up copies the factory target curves into the user's empty folder.
    auto curveNames = [] (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.crv"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    };
    const auto factoryCurves = curveNames (juce::File (VANTOR_RESOURCES_DIR).getChildFile ("TargetCurves"));
    EXPECT_FALSE (factoryCurves.isEmpty());
    EXPECT_TRUE (waitFor ([&] { return curveNames (dataFolder.getChildFile ("TargetCurves")) == factoryCurves; }, 10000));

    const auto screenshot = juce::File::getCurrentWorkingDirectory().getChildFile ("application-started.png");
    juce::ChildProcess import;
    if (import.start (juce::StringArray { "import", "-window", "root", screenshot.getFullPathName() }))
        import.waitForProcessToFinish (10000);

    // A second start exits at once and changes nothing.
    {
        RunningApp second;
        ASSERT_TRUE (second.started());
        EXPECT_EQ (second.waitForExit (10000), 0);
    }
    EXPECT_EQ (first.waitForExit (0), -1) << "the first instance keeps running";

    juce::Thread::sleep (1100);  // so that the save's time stamp differs from the creation's
    first.requestQuit();
    ASSERT_EQ (first.waitForExit (10000), 0);

    const auto document = juce::parseXML (working);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Root");
    auto* info = document->getChildByName ("Vantor-Config") != nullptr
                     ? document->getChildByName ("Vantor-Config")->getChildByName ("Info")
                     : nullptr;
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getChildElementAllSubText ("ConfigVersion", {}), "1.0");
    EXPECT_NE (info->getChildElementAllSubText ("Modified", {}), info->getChildElementAllSubText ("Created", {}));

    // The data manager read the configuration at start and handed its sources back at quit:
    // the generator's loopback input is a source on every machine.
    const auto* configuration = document->getChildByName ("Vantor-Config");
    const auto* sources = configuration->getChildByName ("Sources");
    ASSERT_NE (sources, nullptr);
    juce::StringArray sourceDevices;
    for (const auto* source : sources->getChildIterator())
        sourceDevices.add (source->getChildElementAllSubText ("Device", {}));
    EXPECT_TRUE (sourceDevices.contains ("Generator")) << sourceDevices.joinIntoString (", ");
    ASSERT_NE (configuration->getChildByName ("Global"), nullptr);
    EXPECT_EQ (configuration->getChildByName ("Global")->getChildElementAllSubText ("SampleRate", {}), "48000");

    // The permission probe and the atomic writes leave nothing behind.
    EXPECT_EQ (dataFolder.findChildFiles (juce::File::findFiles, false).size(), 0);
    juce::StringArray configFiles;
    for (const auto& f : dataFolder.getChildFile ("Config").findChildFiles (juce::File::findFiles, false))
        configFiles.add (f.getFileName());
    configFiles.sort (false);
    EXPECT_EQ (configFiles.joinIntoString (","), "Vantor.xml,VantorConfig.xml");
}
}
