// Measurements made in the running program as a sound engineer makes them from the "Config"
// menu: a name typed and Return; another tab's measurement picked from the suggestions, its
// inputs locked and its colour taken; several in a row with Ctrl+Shift+Return. Checked by the
// window (the rows in the tab's colours) and by the configuration the program keeps.

#include "RunningApp.h"
#include "SplSeeds.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("configurator") };
const juce::Colour kickColour (0xff12c456);

// The main window: a one-pixel border, the 22-pixel title bar, then the 20-pixel menu bar and
// the tab bar (tabs of short names 56 pixels wide, overlapping by 10).
const juce::Point<int> configMenu { 85, 38 };
const juce::Point<int> secondTab { 1 + 80, 1 + 22 + 20 + 14 };

// The dialog's own frame: one pixel of border around a 22-pixel title bar. In its content the
// name, device and channel fields stand at x 75, 200 wide, at y 10, 35 and 60.
juce::Point<int> inDialog (int x, int y) { return { 1 + x, 1 + 22 + y }; }
const juce::Rectangle<int> spectrumChannelBox { 1 + 75, 1 + 22 + 60, 200, 20 };
const juce::Rectangle<int> suggestionRows { 1 + 75, 1 + 22 + 30, 200, 40 };

// The "Config" menu's items, enabled in a window without an API connection: "New Spectrum..."
// is the sixth, "New TF..." the eighth.
constexpr int newSpectrumItem = 6, newTfItem = 8;

/** "Config" in the menu bar, Down to the item, Return, until a window of that title shows
    (a key lost while the menu opened is pressed again). */
juce::String openFromConfigMenu (const juce::String& mainWindow, int item, const juce::String& title)
{
    juce::StringArray keys { "key" };
    for (int i = 0; i < item; ++i)
        keys.add ("Down");
    keys.add ("Return");
    juce::String window;
    waitFor ([&] {
        if ((window = findWindowTitled (title)).isNotEmpty())
            return true;
        XDriver::xdotool ({ "windowfocus", "--sync", mainWindow });
        XDriver::xdotool ({ "key", "Escape" });
        clickInWindow (mainWindow, configMenu);
        waitForWindowTitled ("menu", 2000);   // the framework's pop-up menus carry that title
        XDriver::xdotool (keys);
        return (window = waitForWindowTitled (title, 2000)).isNotEmpty();
    }, 30000);
    if (window.isNotEmpty() && (window = waitForShownWindowTitled (title, 10000)).isEmpty())
        return {};
    // Keys go where X sends them: the dialog takes the focus once it is mapped.
    const auto focused = [&] { juce::String id; return runProgram ({ "xdotool", "getwindowfocus" }, 10000, &id) && id.trim() == window; };
    if (window.isNotEmpty() && ! waitFor (focused, 10000))
        return {};
    return window;
}

/** A configuration of the desk ("Mic", "In 2" on "JACK: system") with tab "A" holding the
    spectrum "Kick" of "In 2" in its own colour, and an empty tab "B", the one shown. */
juce::String twoTabsShowingB()
{
    const auto desk = juce::String (juce::String ("JACK: system").hashCode());
    return "<Groups><Group-1><Name>A</Name><HostWindow>Vantor</HostWindow><Measurements><Measurement1><Name>Kick</Name>"
           "<Type>0</Type><TraceColor>" + kickColour.toString() + "</TraceColor><FFT>16384</FFT><SourceMea>" + desk
           + "</SourceMea><ChMea>1</ChMea></Measurement1></Measurements></Group-1>"
             "<Group-2><Name>B</Name><HostWindow>Vantor</HostWindow><Measurements/></Group-2></Groups>"
             "<TabViewCache><HostWindow-1><Name>Vantor</Name><SelectedTab>B</SelectedTab><TabView-1><Name>B</Name><Mode>0</Mode>"
             "<StandardView>1</StandardView><DatabarVisible>1</DatabarVisible><DatabarWidth>-1</DatabarWidth><DatabarState/>"
             "<ControlBarVisible>1</ControlBarVisible><SplMeterVisible>1</SplMeterVisible><UserBarVisible>1</UserBarVisible>"
             "<LirVisible>1</LirVisible><LirType>4</LirType><LivePlots>2</LivePlots><ImpulsePlots>8</ImpulsePlots>"
             "<Traces/></TabView-1></HostWindow-1></TabViewCache>";
}

/** The stored measurements of the tab, by name. */
std::map<juce::String, std::unique_ptr<juce::XmlElement>> storedMeasurements (const juce::File& dataFolder, const juce::String& tab)
{
    std::map<juce::String, std::unique_ptr<juce::XmlElement>> found;
    auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    auto* configuration = document != nullptr ? document->getChildByName ("Vantor-Config") : nullptr;
    auto* groups = configuration != nullptr ? configuration->getChildByName ("Groups") : nullptr;
    if (groups != nullptr)
        for (auto* group : groups->getChildIterator())
            if (group->getChildElementAllSubText ("Name", {}) == tab)
                if (auto* measurements = group->getChildByName ("Measurements"))
                    for (auto* measurement : measurements->getChildIterator())
                        found[measurement->getChildElementAllSubText ("Name", {})] = std::make_unique<juce::XmlElement> (*measurement);
    return found;
}

juce::String keyOf (const std::map<juce::String, std::unique_ptr<juce::XmlElement>>& measurements, const juce::String& name,
                    const juce::String& key)
{
    const auto found = measurements.find (name);
    return found != measurements.end() ? found->second->getChildElementAllSubText (key, {}) : juce::String ("(none)");
}

TEST (Application, MeasurementsMadeFromTheConfigMenuAreShownAndKept)
{
    ScopedFreshHome home;
    writeDeskConfiguration (home.getDataFolder(), twoTabsShowingB());

    juce::Image afterTf, afterKick;
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto mainWindow = waitForMainWindow();
        ASSERT_TRUE (mainWindow.isNotEmpty()) << "no main window";
        ASSERT_TRUE (waitFor ([] { return ! wideWindowTitledExists (alertTitle, 0); }, 30000)) << "the splash stays";
        // A window tall enough for the control bar to show every row of the tab.
        ASSERT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "windowsize", mainWindow, "1200", "900" });
            return waitFor ([&] { return windowGeometry (mainWindow).getHeight() == 900; }, 2000);
        }, 20000)) << "the window was not resized";
        ASSERT_TRUE (clickInWindow (mainWindow, secondTab));
        const auto before = settledScreenshotOfWindow (mainWindow, artefacts, "menuTabB");
        EXPECT_EQ (countPixelsOfColour (before, before.getBounds(), kickColour), 0) << "B shows A's Kick already";

        // "New TF...": "FOH" typed, Return.
        auto dialog = openFromConfigMenu (mainWindow, newTfItem, "New TF Measurement");
        ASSERT_TRUE (dialog.isNotEmpty()) << "no New TF dialog";
        settledScreenshotOfWindow (dialog, artefacts, "menuNewTfOpened");
        ASSERT_TRUE (typeText ("FOH"));
        settledScreenshotOfWindow (dialog, artefacts, "menuNewTfTyped");
        ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));
        ASSERT_TRUE (waitFor ([] { return findWindowTitled ("New TF Measurement").isEmpty(); }, 10000)) << "Return left the dialog open";
        afterTf = settledScreenshotOfWindow (mainWindow, artefacts, "menuFohCreated");

        // "New Spectrum...": "Ki" offers A's "Kick"; Down selects it, Return picks it and the
        // device and channel take A's inputs, locked; "OK".
        dialog = openFromConfigMenu (mainWindow, newSpectrumItem, "New Spectrum Measurement");
        ASSERT_TRUE (dialog.isNotEmpty()) << "no New Spectrum dialog";
        const auto opened = settledScreenshotOfWindow (dialog, artefacts, "menuNewSpectrumOpened");
        // The list shows once the typed text is there; a key lost while the field opened is typed again.
        juce::Image typed, selected, picked;
        ASSERT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "key", "ctrl+a" });
            typeText ("Ki");
            return waitFor ([&] { return changedPixels (opened, screenshotOfWindow (dialog, artefacts, "menuNewSpectrumSuggestion"),
                                                        suggestionRows) > 1000; }, 3000);
        }, 20000)) << "no suggestion list under the name";
        typed = settledScreenshotOfWindow (dialog, artefacts, "menuNewSpectrumSuggestion");
        // Down selects the first row (again while it is the only one: it stays selected).
        EXPECT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "key", "Down" });
            return waitFor ([&] { selected = screenshotOfWindow (dialog, artefacts, "menuNewSpectrumSelected");
                                  return changedPixels (typed, selected, suggestionRows) > 1000; }, 2000);
        }, 10000)) << "Down selected no suggestion";
        ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));
        EXPECT_TRUE (waitFor ([&] { picked = screenshotOfWindow (dialog, artefacts, "menuNewSpectrumPicked");
                                    return changedPixels (typed, picked, spectrumChannelBox) > 50; }, 5000))
            << "the channel did not change to A's";
        EXPECT_TRUE (findWindowTitled ("New Spectrum Measurement").isNotEmpty()) << "Return on the suggestion accepted the dialog";
        settledScreenshotOfWindow (dialog, artefacts, "menuNewSpectrumPicked");
        ASSERT_TRUE (waitFor ([&] {
            if (findWindowTitled ("New Spectrum Measurement").isNotEmpty())
                clickInWindow (dialog, inDialog (77 + 30, 95 + 10));   // "OK"
            return waitFor ([] { return findWindowTitled ("New Spectrum Measurement").isEmpty(); }, 2000);
        }, 20000)) << "OK left the dialog open";
        // The spectrum layout ("s") shows the tab's spectra in the control bar.
        EXPECT_TRUE (waitFor ([&] {
            keysToWindow (mainWindow, "s");
            afterKick = screenshotOfWindow (mainWindow, artefacts, "menuKickCreated");
            return afterKick.isValid() && countPixelsOfColour (afterKick, afterKick.getBounds(), kickColour) > 20;
        }, 10000)) << "B shows no measurement in Kick's colour";

        // "New Spectrum..." again: "Vox" with Ctrl+Shift+Return keeps the dialog for "Bass".
        dialog = openFromConfigMenu (mainWindow, newSpectrumItem, "New Spectrum Measurement");
        ASSERT_TRUE (dialog.isNotEmpty()) << "no second New Spectrum dialog";
        const juce::Rectangle<int> nameField { 1 + 75, 1 + 22 + 10, 200, 20 };
        const auto fresh = settledScreenshotOfWindow (dialog, artefacts, "menuKeepOpenFresh");
        const auto typedInto = [&] (const juce::Image& form, const char* shot)
        {
            return waitFor ([&] { return changedPixels (form, screenshotOfWindow (dialog, artefacts, shot), nameField) > 20; }, 5000);
        };
        ASSERT_TRUE (typeText ("Vox"));
        ASSERT_TRUE (typedInto (fresh, "menuKeepOpenVox")) << "Vox not shown in the name";
        ASSERT_TRUE (XDriver::xdotool ({ "key", "ctrl+shift+Return" }));
        EXPECT_TRUE (waitFor ([&] {
            return changedPixels (fresh, screenshotOfWindow (dialog, artefacts, "menuKeptOpen"), nameField) == 0;
        }, 10000)) << "the kept dialog offers no empty name";
        ASSERT_TRUE (findWindowTitled ("New Spectrum Measurement").isNotEmpty()) << "Ctrl+Shift+Return closed the dialog";
        ASSERT_TRUE (typeText ("Bass"));
        ASSERT_TRUE (typedInto (fresh, "menuKeepOpenBass")) << "Bass not shown in the name";
        ASSERT_TRUE (XDriver::xdotool ({ "key", "Return" }));
        ASSERT_TRUE (waitFor ([] { return findWindowTitled ("New Spectrum Measurement").isEmpty(); }, 10000))
            << "Return after a kept dialog left it open";
        settledScreenshotOfWindow (mainWindow, artefacts, "menuFourMeasurements");

        ASSERT_TRUE (app.quit());
    }

    const auto a = storedMeasurements (home.getDataFolder(), "A");
    const auto b = storedMeasurements (home.getDataFolder(), "B");
    ASSERT_EQ (a.size(), 1u);
    juce::StringArray names;
    for (const auto& entry : b)
        names.add (entry.first);
    // The transfer function brought spectra of its two channels.
    EXPECT_EQ (names.joinIntoString (","), "Bass,FOH,In 2,Kick,Mic,Vox");

    // "FOH": a transfer function of "Mic" against "In 2", shown in its own colour.
    EXPECT_EQ (keyOf (b, "FOH", "Type"), "1");
    EXPECT_EQ (keyOf (b, "FOH", "SourceMea"), keyOf (a, "Kick", "SourceMea"));
    EXPECT_EQ (keyOf (b, "FOH", "ChMea") + "/" + keyOf (b, "FOH", "ChRef"), "0/1");
    const auto fohColour = juce::Colour::fromString (keyOf (b, "FOH", "TraceColor"));
    EXPECT_GT (countPixelsOfColour (afterTf, afterTf.getBounds(), fohColour), 20) << "FOH is not shown in its colour";

    // "Kick": A's inputs and colour.
    for (const auto* key : { "Type", "SourceMea", "ChMea", "TraceColor", "FFT" })
        EXPECT_EQ (keyOf (b, "Kick", key), keyOf (a, "Kick", key)) << key;
    EXPECT_EQ (keyOf (b, "Vox", "Type") + keyOf (b, "Bass", "Type"), "00");
}
}
