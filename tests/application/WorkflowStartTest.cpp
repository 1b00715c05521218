// The first-run guidance in the running program, as a user meets it: "Select Config" over a
// configuration that measures, told not to come back; a configuration with inputs but no
// measurement, where the alert's first button makes the spectra; a fresh configuration, whose
// inputs alert comes back while "I-O Config" is left without an input.

#include "RunningApp.h"
#include "SplSeeds.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { VANTOR_ARTEFACT_DIR };
const juce::String promptTitle { "Configuration Prompt" };

/** A tab section holding these spectra on the desk's channels 0, 1, ... */
juce::String groupsSection (const juce::StringArray& tabs, const juce::StringArray& spectraOfFirst)
{
    juce::String measurements;
    for (int i = 0; i < spectraOfFirst.size(); ++i)
        measurements << "<Measurement" << (i + 1) << "><Name>" << spectraOfFirst[i] << "</Name><Type>0</Type><FFT>16384</FFT>"
                     << "<SourceMea>" << juce::String ("JACK: system").hashCode() << "</SourceMea><ChMea>" << i
                     << "</ChMea></Measurement" << (i + 1) << ">";
    juce::String groups;
    for (int i = 0; i < tabs.size(); ++i)
        groups << "<Group-" << (i + 1) << "><Name>" << tabs[i] << "</Name><HostWindow>Vantor</HostWindow><Measurements>"
               << (i == 0 ? measurements : juce::String()) << "</Measurements></Group-" << (i + 1) << ">";
    return "<Groups>" + groups + "</Groups>";
}

bool quit (RunningApp& app)
{
    app.requestQuit();
    return app.waitForExit (15000) == 0;
}

TEST (Application, SelectConfigShowsAtStartUntilTheUserTicksDoNotShowMeThisAgain)
{
    ScopedFreshHome home;
    writeDeskConfiguration (home.getDataFolder(), groupsSection ({ "Stage" }, { "FOH" }));
    {
        RunningApp app (true);
        ASSERT_TRUE (app.started());
        ASSERT_TRUE (waitForMainWindow().isNotEmpty());
        const auto prompt = waitForShownWindowTitled (promptTitle, 20000);
        ASSERT_TRUE (prompt.isNotEmpty()) << "no Select Config prompt";
            EXPECT_EQ (windowGeometry (prompt).getWidth(), 550);
        EXPECT_EQ (windowGeometry (prompt).getHeight(), 245);
        settledScreenshotOfWindow (prompt, artefacts, "selectConfigPrompt");

        // The box (40, 195), then OK (495, 215); OK again until the prompt goes.
        ASSERT_TRUE (clickInWindow (prompt, { 60, 210 }));
        settledScreenshotOfWindow (prompt, artefacts, "selectConfigPromptTicked");
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (prompt, { 517, 225 });
            return waitFor ([&] { return findWindowTitled (promptTitle).isEmpty(); }, 1000);
        }, 10000));
        ASSERT_TRUE (quit (app));
    }
    auto config = readConfig (home.getDataFolder());
    ASSERT_NE (config, nullptr);
    auto* section = config->getChildByName ("WorkflowControllerConfig");
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getChildElementAllSubText ("DontPromptAgain", {}), "1");

    RunningApp again (true);
    ASSERT_TRUE (again.started());
    ASSERT_TRUE (waitForMainWindow().isNotEmpty());
    // The check runs right after the splash goes; the prompt would be there within moments.
    ASSERT_TRUE (waitFor ([] { return ! wideWindowTitledExists (alertTitle, 0); }, 20000));
    EXPECT_TRUE (waitForWindowTitled (promptTitle, 3000).isEmpty()) << "asked again";
    ASSERT_TRUE (quit (again));
}

TEST (Application, TheMeasurementsAlertsFirstButtonMakesASpectrumOfEachChannelInTheFirstTab)
{
    ScopedFreshHome home;
    writeDeskConfiguration (home.getDataFolder(), groupsSection ({ "Front", "Back" }, {}));
    {
        RunningApp app (true);
        ASSERT_TRUE (app.started());
        ASSERT_TRUE (waitForMainWindow().isNotEmpty());
        const auto alert = waitForAlert();
        ASSERT_TRUE (alert.isNotEmpty()) << "no measurements alert";
        settledScreenshotOfWindow (alert, artefacts, "measurementsAlert");
        // Return is the first button, "Create Spectrum Measurements for Selected Input Channels".
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (alert, "Return");
            return waitFor ([&] { return findWindowTitled (alertTitle).isEmpty(); }, 1000);
        }, 10000));
        ASSERT_TRUE (quit (app));
    }
    auto config = readConfig (home.getDataFolder());
    ASSERT_NE (config, nullptr);
    EXPECT_EQ (storedTabs (*config), juce::StringArray ({ "Front: Mic In 2", "Back:" }));
}

TEST (Application, AFreshConfigurationAsksForInputsAgainWhileIOConfigIsLeftWithoutOne)
{
    ScopedFreshHome home;
    RunningApp app (true);
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitForMainWindow().isNotEmpty());
    for (int round = 0; round < 2; ++round)
    {
        const auto alert = waitForAlert();
        ASSERT_TRUE (alert.isNotEmpty()) << "no inputs alert, round " << round;
        if (round == 0)
            settledScreenshotOfWindow (alert, artefacts, "inputsAlert");
        const auto configurator = pressUntilWindow (alert, "Return", "Configurator");
        ASSERT_TRUE (configurator.isNotEmpty());
        if (round == 0)
            settledScreenshotOfWindow (configurator, artefacts, "inputsAlertIOConfig");
        // The page's OK at its bottom right, inside the 22-pixel title bar, tab bar and outlines.
        const auto size = windowGeometry (configurator);
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (configurator, { size.getWidth() - 2 - 10 - 22, size.getHeight() - 2 - 10 - 9 });
            return waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 1000);
        }, 10000));
    }
    ASSERT_TRUE (waitForAlert().isNotEmpty()) << "asked a third time";
    ASSERT_TRUE (quit (app));
}
TEST (Application, ANewConfigurationFromSelectConfigEmptiesTheSetUpAndOpensIOConfig)
{
    ScopedFreshHome home;
    writeDeskConfiguration (home.getDataFolder(), groupsSection ({ "Stage", "Side" }, { "FOH" }));
    RunningApp app (true);
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitForMainWindow().isNotEmpty());
    const auto prompt = waitForShownWindowTitled (promptTitle, 20000);
    ASSERT_TRUE (prompt.isNotEmpty()) << "no Select Config prompt";

    // "Create a new configuration" (10, 115), then OK until I-O Config opens.
    ASSERT_TRUE (clickInWindow (prompt, { 40, 130 }));
    juce::String configurator;
    ASSERT_TRUE (waitFor ([&] {
        if (findWindowTitled (promptTitle).isNotEmpty())
            clickInWindow (prompt, { 517, 225 });
        return (configurator = waitForWindowTitled ("Configurator", 1000)).isNotEmpty();
    }, 15000)) << "no I-O Config after a new configuration";
    ASSERT_TRUE ((configurator = waitForShownWindowTitled ("Configurator", 10000)).isNotEmpty());
    settledScreenshotOfWindow (configurator, artefacts, "newConfigurationIOConfig");
    ASSERT_TRUE (quit (app));

    // The desk's tabs and measurement are gone; the JACK device has a fresh source of its own.
    auto config = readConfig (home.getDataFolder());
    ASSERT_NE (config, nullptr);
    EXPECT_EQ (storedTabs (*config), juce::StringArray ("Default Tab:"));
    juce::StringArray sources;
    if (auto* section = config->getChildByName ("Sources"))
        for (auto* source : section->getChildIterator())
            sources.add (source->getChildElementAllSubText ("Name", {}));
    EXPECT_FALSE (sources.contains ("Desk"));
    EXPECT_TRUE (sources.contains ("system")) << sources.joinIntoString (", ");
    EXPECT_EQ (config->getChildByName ("WorkflowControllerConfig"), nullptr) << "remembered without being asked";
}
}
