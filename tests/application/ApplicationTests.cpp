// The application as a user meets it: one instance, a main window, the configuration
// written when it quits.

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

// The steps build on each other: the first instance must still hold the data folder when the
// second starts, and the configuration is read only after the first has exited, since the checked
// save happens at quitting.
TEST (Application, StartsOnceOpensItsWindowAndWritesTheConfigurationOnQuit)
{
    // Declared before the instances, so it is destroyed after them and the data folder outlasts
    // both processes.
    vantor::test::ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto working = dataFolder.getChildFile ("Config/VantorConfig.xml");

    RunningApp first;
    ASSERT_TRUE (first.started());
    // Polled, because the file appears some time after the process has started. A time-out ends
    // the test here, as the later steps all need this file.
    ASSERT_TRUE (waitFor ([&] { return working.existsAsFile(); }, 20000)) << "start-up loaded no configuration";
    ASSERT_TRUE (waitFor ([] { return windowTitledExists (mainWindowTitle); }, 10000)) << "no main window";

    // Start-up copies the factory target curves into the user's empty folder.
    auto curveNames = [] (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.crv"))
            names.add (f.getFileName());
        // The order in which a folder is listed is not guaranteed. Sorting both lists lets them be
        // compared as sets of names.
        names.sort (false);
        return names;
    };
    const auto factoryCurves = curveNames (juce::File (VANTOR_RESOURCES_DIR).getChildFile ("TargetCurves"));
    // Without this check, two empty lists would compare equal and the copy would seem to have
    // worked.
    EXPECT_FALSE (factoryCurves.isEmpty());
    EXPECT_TRUE (waitFor ([&] { return curveNames (dataFolder.getChildFile ("TargetCurves")) == factoryCurves; }, 10000));

    screenshotOfWindow ("root", juce::File (VANTOR_ARTEFACT_DIR), "application-started");

    // A second start exits at once and changes nothing.
    {
        // Started under the same home as the first, so both want the same data folder. The inner
        // scope ends this instance's object before the first is asked to quit.
        RunningApp second;
        ASSERT_TRUE (second.started());
        EXPECT_EQ (second.waitForExit (10000), 0);
    }
    // A time-out of 0 asks without waiting; -1 means the process has not ended yet.
    EXPECT_EQ (first.waitForExit (0), -1) << "the first instance keeps running";

    // 1100 ms is more than one whole second, so even a stamp kept to the second changes: created
    // at 12:00:00.9, saved no earlier than 12:00:02.0.
    juce::Thread::sleep (1100);  // so that the save's time stamp differs from the creation's
    first.requestQuit();
    // Waiting for the exit comes before parsing, otherwise the file could be read before the save
    // at quitting has happened.
    ASSERT_EQ (first.waitForExit (10000), 0);

    const auto document = juce::parseXML (working);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Root");
    // Stays null when either level is missing, so the assertion below reports it instead of the
    // test crashing on a null pointer.
    auto* info = document->getChildByName ("Vantor-Config") != nullptr
                     ? document->getChildByName ("Vantor-Config")->getChildByName ("Info")
                     : nullptr;
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getChildElementAllSubText ("ConfigVersion", {}), "1.0");
    EXPECT_NE (info->getChildElementAllSubText ("Modified", {}), info->getChildElementAllSubText ("Created", {}));

    // The data manager read the configuration at start and handed its sources back at quit:
    // the generator's loopback input is a source on every machine.
    const auto* configuration = document->getChildByName ("Vantor-Config");
    // The configuration element cannot be null here, because the "Info" section was found beneath
    // it.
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
    // The whole list is compared, so one leftover temporary file fails the test. Case-sensitive
    // sorting puts "Vantor.xml" first, as '.' sorts before 'C'.
    EXPECT_EQ (configFiles.joinIntoString (","), "Vantor.xml,VantorConfig.xml");
}

// The counterpart to the single-instance check: with separate data folders the second start must
// not exit at once. Each instance is started while its own home is the newest one.
TEST (Application, InstancesWithDataFoldersOfTheirOwnRunSideBySide)
{
    vantor::test::ScopedFreshHome firstHome;
    RunningApp first;
    ASSERT_TRUE (first.started());
    ASSERT_TRUE (waitFor ([&] { return firstHome.getDataFolder().getChildFile ("Config/VantorConfig.xml").existsAsFile(); }, 30000));
    {
        // Another user, or another HOME: a data folder of its own.
        vantor::test::ScopedFreshHome secondHome;
        RunningApp second;
        ASSERT_TRUE (second.started());
        // The configuration appearing in the second folder shows that this instance went through
        // its own start-up.
        ASSERT_TRUE (waitFor ([&] { return secondHome.getDataFolder().getChildFile ("Config/VantorConfig.xml").existsAsFile(); }, 30000))
            << "the second instance did not start up";
        EXPECT_EQ (second.waitForExit (0), -1) << "it keeps running";
        EXPECT_EQ (first.waitForExit (0), -1);
        second.requestQuit();
        EXPECT_EQ (second.waitForExit (15000), 0);
    }
    // Asked again after the second has quit, to show that its shutdown does not take the first one
    // down.
    EXPECT_EQ (first.waitForExit (0), -1) << "the first instance keeps running";
    first.requestQuit();
    EXPECT_EQ (first.waitForExit (15000), 0);
}

namespace
{
/** Starts the application, waits for its main window (start-up done) and quits it; false
    when any step fails. */
bool runOnce (const juce::File& working)
{
    RunningApp app;
    if (! app.started() || ! waitFor ([] { return windowTitledExists (mainWindowTitle); }, 30000))
        return false;
    // Dated a minute back, the file shows the save at quitting as a newer time stamp.
    const auto backdated = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
    // Must come after start-up and before the quit request. At 12:00:30 the file is dated
    // 11:59:30, so a save a second later is clearly newer, even where file times are coarse.
    if (! working.setLastModificationTime (backdated))
        return false;
    app.requestQuit();
    // The exit is awaited first, so the time stamp is read after the save. A file left untouched
    // is no newer than the backdated time and gives false.
    return app.waitForExit (10000) == 0 && working.getLastModificationTime() > backdated;
}

// The result points into the document, which keeps ownership; it is null when the section is
// missing and dangles once the document is replaced.
juce::XmlElement* configurationOf (juce::XmlElement& document)
{
    return document.getChildByName ("Vantor-Config");
}
}

TEST (Application, ALegacySkinADescriptionAndCorrectionCurveNamesSurviveRestarts)
{
    vantor::test::ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto working = dataFolder.getChildFile ("Config/VantorConfig.xml");
    // This run creates a complete configuration to edit. The edits below need the program stopped,
    // because it rewrites the file when it quits.
    ASSERT_TRUE (runOnce (working)) << "first start";

    // As an earlier release left them: a "default.xml" skin naming "Default Light", a tab with
    // a described average, and a generator channel whose correction curve is gone.
    const auto skins = dataFolder.getChildFile ("Skins");
    ASSERT_TRUE (skins.createDirectory());
    ASSERT_TRUE (skins.getChildFile ("default.xml").replaceWithText (
        "<scheme name=\"Default Light\"><colors><color id=\"512\">ff102030</color></colors></scheme>"));
    auto document = juce::parseXML (working);
    ASSERT_NE (document, nullptr);
    auto* configuration = configurationOf (*document);
    ASSERT_NE (configuration, nullptr);
    // Lookups by tag return the first match, so an existing section would hide the one added here.
    configuration->deleteAllChildElementsWithTagName ("Groups");
    auto* group = configuration->createNewChildElement ("Groups")->createNewChildElement ("Group-1");
    group->createNewChildElement ("Name")->addTextElement ("Stage");
    group->createNewChildElement ("HostWindow")->addTextElement ("Vantor");
    auto* average = group->createNewChildElement ("Measurements")->createNewChildElement ("Measurement1");
    average->createNewChildElement ("Name")->addTextElement ("Both");
    average->createNewChildElement ("Desc")->addTextElement ("Left and right of the stage");
    average->createNewChildElement ("Type")->addTextElement ("2");
    auto* sources = configuration->getChildByName ("Sources");
    ASSERT_NE (sources, nullptr);
    juce::XmlElement* firstChannel = nullptr;
    for (auto* source : sources->getChildIterator())
        if (source->getChildElementAllSubText ("Device", {}) == "Generator")
            if (auto* channels = source->getChildByName ("Channels"))
                firstChannel = channels->getChildByName ("Channel1");
    ASSERT_NE (firstChannel, nullptr);
    // The old entry goes first for the same reason: a second "CalFile" behind it would not be
    // read.
    firstChannel->deleteAllChildElementsWithTagName ("CalFile");
    firstChannel->createNewChildElement ("CalFile")->addTextElement ("Deleted Curve");
    ASSERT_TRUE (document->writeTo (working));

    // Start 2 reads the edited files; start 3 reads what start 2 saved, so a value that is loaded
    // but not written back fails there.
    for (int start = 2; start <= 3; ++start)
    {
        SCOPED_TRACE (start);
        ASSERT_TRUE (runOnce (working));
        // Assigning frees the previous tree, and with it everything the earlier element pointers
        // refer to. The configuration is therefore fetched anew on each pass.
        document = juce::parseXML (working);
        ASSERT_NE (document, nullptr);
        configuration = configurationOf (*document);
        ASSERT_NE (configuration, nullptr);
        auto* appModel = configuration->getChildByName ("appModel");
        ASSERT_NE (appModel, nullptr);
        // The scheme is known by its name attribute, not by the file name "default".
        EXPECT_EQ (appModel->getChildElementAllSubText ("colorSchemeName", {}), "Default Light");
        EXPECT_FALSE (skins.getChildFile ("default.xml").exists());

        auto* groups = configuration->getChildByName ("Groups");
        ASSERT_NE (groups, nullptr);
        juce::String description;
        // Searched by name, so the result does not depend on tags or order. If the average is
        // lost, the description stays empty and the comparison fails.
        for (auto* g : groups->getChildIterator())
            if (auto* members = g->getChildByName ("Measurements"))
                for (auto* m : members->getChildIterator())
                    if (m->getChildElementAllSubText ("Name", {}) == "Both")
                        description = m->getChildElementAllSubText ("Desc", {});
        EXPECT_EQ (description, "Left and right of the stage");

        juce::String curve;
        for (auto* source : configuration->getChildByName ("Sources")->getChildIterator())
            if (source->getChildElementAllSubText ("Device", {}) == "Generator")
                curve = source->getChildByName ("Channels")->getChildByName ("Channel1")->getChildElementAllSubText ("CalFile", {});
        // A curve name that no longer resolves becomes "None" at start 2 and must still be so
        // after start 3.
        EXPECT_EQ (curve, "None");
    }
}
}

TEST (Application, StoredGraphOptionsSurviveAStartAndAQuit)
{
    vantor::test::ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    {
        // The scope ends the first instance before the file is edited, so its save at quitting
        // cannot overwrite the edit.
        RunningApp first;
        ASSERT_TRUE (first.started());
        ASSERT_TRUE (waitFor ([] { return windowTitledExists (mainWindowTitle); }, 20000)) << "no main window";
        first.requestQuit();
        ASSERT_EQ (first.waitForExit (10000), 0);
    }

    // The user's graph options as an earlier run left them.
    auto document = juce::parseXML (working);
    ASSERT_NE (document, nullptr);
    auto* configuration = document->getChildByName ("Vantor-Config");
    ASSERT_NE (configuration, nullptr);
    configuration->deleteAllChildElementsWithTagName ("GraphModel");
    // The parent takes ownership of the added element, hence the release from the parser's unique
    // pointer.
    configuration->addChildElement (juce::parseXML ("<GraphModel><dBIncrement>3</dBIncrement>"
                                                    "<foregroundLineThickness>7</foregroundLineThickness></GraphModel>").release());
    ASSERT_TRUE (document->writeTo (working));

    RunningApp second;
    ASSERT_TRUE (second.started());
    ASSERT_TRUE (waitFor ([] { return windowTitledExists (mainWindowTitle); }, 20000)) << "no main window";
    second.requestQuit();
    ASSERT_EQ (second.waitForExit (10000), 0);

    // Parsed afresh after the exit, so the values have passed through a load and a save by the
    // program.
    const auto saved = juce::parseXML (working);
    ASSERT_NE (saved, nullptr);
    const auto* graphModel = saved->getChildByName ("Vantor-Config")->getChildByName ("GraphModel");
    ASSERT_NE (graphModel, nullptr);
    // Compared as text, so the number's format must survive too: "3.0" would fail.
    EXPECT_EQ (graphModel->getChildElementAllSubText ("dBIncrement", {}), "3");
    EXPECT_EQ (graphModel->getChildElementAllSubText ("foregroundLineThickness", {}), "7");
}
