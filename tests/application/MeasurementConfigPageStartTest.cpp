// The "Measurement Config" page in the running program, as a user sets up a tab: Alt+G opens
// it on the active tab, "New Tab" makes "Monitors", Ctrl+S a spectrum "Wedge 1" in it, a copy
// drag puts "Wedge 1" into "Main" too, a double click in the table opens its settings page and
// "OK" closes the Configurator; the stored configuration keeps both tabs with "Wedge 1".

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts = juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("configurator");
const juce::Colour selectedItemColour { 0xFFADD8E6 }, copyMarkerColour { 0xff0000ff };

/** Page pixels in the Configurator window: below its title bar and tab bar, inside its outline. */
juce::Point<int> onPage (int x, int y) { return { 2 + x, 54 + y }; }
/** The centre of a tree row's text (rows are 20 high from the tree's top at 10). */
juce::Point<int> treeRow (int row) { return onPage (90, 20 + 20 * row); }
juce::Rectangle<int> treeRowArea (int row) { return { onPage (12, 11 + 20 * row), onPage (200, 29 + 20 * row) }; }

/** The row shows the selection colour. */
bool rowSelected (const juce::String& configurator, int row, const juce::String& shotName)
{
    return waitFor ([&] {
        const auto shot = screenshotOfWindow (configurator, artefacts, shotName);
        return shot.isValid() && countPixelsOfColour (shot, treeRowArea (row), selectedItemColour) > 60;
    }, 10000);
}

bool drag (const juce::String& window, juce::Point<int> from, juce::Point<int> to)
{
    if (! XDriver::xdotool ({ "mousemove", "--window", window, juce::String (from.x), juce::String (from.y), "mousedown", "1" }))
        return false;
    for (int step = 1; step <= 8; ++step)
    {
        const auto point = from + (to - from) * step / 8;
        if (! XDriver::xdotool ({ "mousemove", "--window", window, juce::String (point.x), juce::String (point.y) }))
            return false;
    }
    return XDriver::xdotool ({ "mousemove", "--window", window, juce::String (to.x + 1), juce::String (to.y) });
}

TEST (Application, MeasurementConfigMakesATabAndASpectrumAndCopiesItIntoAnotherTab)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    // The JACK device switched on, so that the new spectrum has an input to take.
    ASSERT_TRUE (prepareTabWithGeneratorSpectrum (dataFolder.getChildFile ("Config/VantorConfig.xml"), "Main", "Gen",
                                                  [] (juce::XmlElement& configuration)
    {
        if (auto* sources = configuration.getChildByName ("Sources"))
            for (auto* source : sources->getChildIterator())
                if (source->getChildElementAllSubText ("Device", {}).startsWith ("JACK"))
                    if (auto* ignore = source->getChildByName ("Ignore"))
                    {
                        ignore->deleteAllTextElements();
                        ignore->addTextElement ("0");
                    }
    }));
    {
        RunningApp app;
        ASSERT_TRUE (app.started());
        const auto mainWindow = waitForMainWindow();
        ASSERT_TRUE (mainWindow.isNotEmpty());

        // Alt+G: the page on the active tab. Rows: Vantor, Main, Spec: Gen.
        const auto configurator = pressUntilWindow (mainWindow, "alt+g", "Configurator");
        ASSERT_TRUE (configurator.isNotEmpty()) << "Alt+G opened nothing";
        ASSERT_TRUE (rowSelected (configurator, 1, "measurementConfigAltG")) << "\"Main\" is not selected";
        const auto size = windowGeometry (configurator);
        const int pageHeight = size.getHeight() - 56, pageWidth = size.getWidth() - 4;

        // "New Tab", "Monitors", Return: a fourth row, selected.
        juce::String prompt;
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (configurator, onPage (10 + 48, pageHeight - 53 + 9));
            return (prompt = waitForWindowTitled ("New Tab", 1000)).isNotEmpty();
        }, 15000)) << "no prompt";
        ASSERT_TRUE ((prompt = waitForShownWindowTitled ("New Tab", 10000)).isNotEmpty());
        ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", prompt }));
        ASSERT_TRUE (typeText ("Monitors"));
        ASSERT_TRUE (keysToWindow (prompt, "Return"));
        ASSERT_TRUE (waitFor ([] { return findWindowTitled ("New Tab").isEmpty(); }, 10000));
        ASSERT_TRUE (rowSelected (configurator, 3, "measurementConfigNewTab")) << "\"Monitors\" is not selected";
        settledScreenshotOfWindow (mainWindow, artefacts, "measurementConfigMainWindowTabs");

        // Ctrl+S: a spectrum "Wedge 1" in it (row 4).
        // Pressed again only while no dialog is there: focusing the blocked Configurator would
        // restack the modal windows, and JUCE's X11 restacking puts the dialog behind it.
        juce::String dialog;
        ASSERT_TRUE (waitFor ([&] {
            if ((dialog = findWindowTitled ("New Spectrum Measurement")).isEmpty())
                keysToWindow (configurator, "ctrl+s");
            return (dialog = waitForWindowTitled ("New Spectrum Measurement", 3000)).isNotEmpty() && windowIsViewable (dialog);
        }, 20000)) << "Ctrl+S opened nothing";
        // Without a window manager the X server keeps JUCE's restacking of the two modal windows,
        // which can leave the dialog under the Configurator (a window manager keeps it on top).
        ASSERT_TRUE (XDriver::xdotool ({ "windowraise", dialog }));
        ASSERT_TRUE (XDriver::xdotool ({ "windowfocus", "--sync", dialog }));
        settledScreenshotOfWindow ("root", artefacts, "measurementConfigNewSpectrumOpen");
        ASSERT_TRUE (typeText ("Wedge 1"));
        settledScreenshotOfWindow ("root", artefacts, "measurementConfigNewSpectrum");
        ASSERT_TRUE (waitFor ([&] {
            keysToWindow (dialog, "Return");
            return waitFor ([] { return findWindowTitled ("New Spectrum Measurement").isEmpty(); }, 1000);
        }, 10000)) << "the dialog stays";

        // Drag "Wedge 1" into "Main" while "Copy" is on: a blue marker, then a copy in "Main".
        const auto before = screenshotOfWindow (configurator, artefacts, "measurementConfigWedge");
        // Dropped on the lower part of "Spec: Gen": into "Main", after it.
        ASSERT_TRUE (drag (configurator, treeRow (4), treeRow (2) + juce::Point<int> (0, 7)));
        bool blue = false;
        waitFor ([&] {
            const auto shot = screenshotOfWindow (configurator, artefacts, "measurementConfigCopyDrag");
            blue = shot.isValid() && countPixelsOfColour (shot, { onPage (10, 10), onPage (210, 200) }, copyMarkerColour) >= 8;
            return blue;
        }, 10000);
        ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
        EXPECT_TRUE (blue) << "no blue marker";
        ASSERT_TRUE (waitFor ([&] {
            const auto shot = screenshotOfWindow (configurator, artefacts, "measurementConfigCopied");
            return shot.isValid() && changedPixels (shot, before, treeRowArea (5)) > 100;
        }, 10000)) << "no sixth row";

        // "Monitors" (row 4 now), then a double click on its table's first row: the spectrum page.
        // A click on the empty tree first: so soon after the drag began on that row, the click
        // would count as the second of a double click, which edits the name in place.
        ASSERT_TRUE (clickInWindow (configurator, onPage (100, 300)));
        ASSERT_TRUE (clickInWindow (configurator, treeRow (4)));
        ASSERT_TRUE (rowSelected (configurator, 4, "measurementConfigMonitors"));
        const auto table = screenshotOfWindow (configurator, artefacts, "measurementConfigMonitorsTable");
        const auto firstRowName = onPage (pageWidth - 594 + 155, 39 + 1 + 26 + 11);
        const juce::Rectangle<int> rightSide { onPage (pageWidth - 594, 39), onPage (pageWidth - 10, pageHeight - 60) };
        ASSERT_TRUE (waitFor ([&] {
            XDriver::xdotool ({ "mousemove", "--window", configurator, juce::String (firstRowName.x), juce::String (firstRowName.y) });
            XDriver::xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
            return waitFor ([&] {
                const auto shot = screenshotOfWindow (configurator, artefacts, "measurementConfigSpectrumPage");
                return shot.isValid() && changedPixels (shot, table, rightSide) > 20000;
            }, 2000);
        }, 15000)) << "no settings page";
        settledScreenshotOfWindow (configurator, artefacts, "measurementConfigSpectrumPage");

        // "OK" closes the Configurator.
        ASSERT_TRUE (waitFor ([&] {
            clickInWindow (configurator, { size.getWidth() - 2 - 32, size.getHeight() - 2 - 19 });
            return waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 1000);
        }, 10000)) << "OK left the Configurator open";

        ASSERT_TRUE (app.quit());
    }
    const auto config = readConfig (home.getDataFolder());
    ASSERT_NE (config, nullptr);
    const auto tabs = storedTabs (*config);
    EXPECT_TRUE (tabs.contains ("Main: Gen Wedge 1")) << tabs.joinIntoString (" | ");
    EXPECT_TRUE (tabs.contains ("Monitors: Wedge 1")) << tabs.joinIntoString (" | ");
}
}
