// Each tab's views in the running program: a tab shows the plot layout its stored record
// gives, a layout the user picks comes back after a restart, and quitting writes every tab's
// record, the selected tab and the view presets.

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
// The window's frame: a 1-pixel border, the 22-pixel title bar and the 20-pixel menu bar;
// tabs of short names are 56 pixels wide and overlap by 10.
const juce::Point<int> contentOrigin { 1, 1 + 22 + 20 };
const juce::Point<int> firstTab = contentOrigin + juce::Point<int> (15, 14);
const juce::Point<int> secondTab = contentOrigin + juce::Point<int> (80, 14);

/** Clicks the point until the graph shows that many plot areas; the last count seen. */
int clickUntilPlots (const juce::String& window, juce::Point<int> tab, int expected, const juce::String& shotName)
{
    int count = -1;
    juce::String detail;
    waitFor ([&] {
        if (tab != juce::Point<int>())
            clickInWindow (window, tab);
        return waitFor ([&] {
            detail.clear();
            count = countPlotAreas (screenshotOfWindow (window, artefacts, shotName), detail);
            return count == expected;
        }, 3000);
    }, 30000);
    if (count != expected)
        ADD_FAILURE() << shotName << ": " << detail;
    return count;
}

juce::XmlElement* childAt (juce::XmlElement* element, const juce::StringArray& path)
{
    for (const auto& name : path)
        element = element != nullptr ? element->getChildByName (name) : nullptr;
    return element;
}

juce::StringArray childTags (juce::XmlElement* element)
{
    juce::StringArray tags;
    if (element != nullptr)
        for (auto* child : element->getChildIterator())
            tags.add (child->getTagName());
    return tags;
}

TEST (Application, ATabShowsItsStoredLayoutAndTheUsersLayoutComesBackAfterARestart)
{
    ScopedFreshHome home;
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    working.getParentDirectory().createDirectory();
    working.replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info><Groups>"
        "<Group-1><Name>A</Name><HostWindow>Vantor</HostWindow><Measurements/></Group-1>"
        "<Group-2><Name>B</Name><HostWindow>Vantor</HostWindow><Measurements/></Group-2></Groups>"
        "<TabViewCache><HostWindow-1><Name>Vantor</Name><SelectedTab>A</SelectedTab><TabView-1><Name>B</Name><Mode>0</Mode>"
        "<StandardView>1</StandardView><DatabarVisible>1</DatabarVisible><DatabarWidth>-1</DatabarWidth><DatabarState/>"
        "<ControlBarVisible>1</ControlBarVisible><SplMeterVisible>1</SplMeterVisible><UserBarVisible>1</UserBarVisible>"
        "<LirVisible>1</LirVisible><LirType>4</LirType><LivePlots>2;4;3</LivePlots><ImpulsePlots>8</ImpulsePlots>"
        "<Traces/></TabView-1></HostWindow-1></TabViewCache></Vantor-Config></Root>");

    int count = 0;
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow();
        ASSERT_TRUE (window.isNotEmpty()) << "no main window";
        ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Vantor v8").isEmpty(); }, 30000)) << "the splash stays";
        EXPECT_EQ (clickUntilPlots (window, {}, 1, "tabAAtStart"), 1) << "a tab without record: one spectrum plot";

        // "B": magnitude, live IR and phase, as its record says.
        EXPECT_EQ (clickUntilPlots (window, secondTab, 3, "tabBFromRecord"), 3);

        // Back on "A" the user picks the transfer layout ("t"): phase, magnitude and live IR.
        EXPECT_EQ (clickUntilPlots (window, firstTab, 1, "tabAAgain"), 1);
        waitFor ([&] {
            keysToWindow (window, "t");
            juce::String detail;
            return waitFor ([&] { return (count = countPlotAreas (screenshotOfWindow (window, artefacts, "tabATransfer"), detail)) > 1; }, 2000);
        }, 20000);
        ASSERT_GT (count, 1) << "the transfer layout did not show";
        juce::String detail;
        count = countPlotAreas (settledScreenshotOfWindow (window, artefacts, "tabATransferSettled"), detail);

        app.requestQuit();
        ASSERT_EQ (app.waitForExit (30000), 0);
    }

    auto document = juce::parseXML (working);
    ASSERT_NE (document, nullptr);
    auto* configuration = document->getChildByName ("Vantor-Config");
    auto* host = childAt (configuration, { "TabViewCache", "HostWindow-1" });
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->getChildElementAllSubText ("SelectedTab", {}), "A");
    juce::StringArray names;
    for (auto* record : host->getChildIterator())
        if (record->getTagName().startsWith ("TabView-"))
            names.add (record->getChildElementAllSubText ("Name", {}) + ":" + record->getChildElementAllSubText ("LivePlots", {}));
    names.sort (false);
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (",");
    EXPECT_TRUE (names[0].startsWith ("A:") && names[0] != "A:0") << "A keeps the user's layout: " << names[0];
    EXPECT_EQ (names[1], "B:2;4;3");
    auto* views = childAt (configuration, { "Views" });
    EXPECT_EQ (childTags (views).joinIntoString (","), "View1,View2,View3,View4,View5,View6,View7");
    EXPECT_EQ (childTags (childAt (views, { "View1" })).joinIntoString (","), "Name,Index,Plots,Mode,StandardView");

    // After a restart "A" shows the layout it was left with.
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto window = waitForMainWindow();
        ASSERT_TRUE (window.isNotEmpty()) << "no main window after the restart";
        ASSERT_TRUE (waitFor ([] { return findWindowTitled ("Vantor v8").isEmpty(); }, 30000));
        EXPECT_EQ (clickUntilPlots (window, {}, count, "tabAAfterRestart"), count);
        app.requestQuit();
        ASSERT_EQ (app.waitForExit (30000), 0);
    }
}
}
