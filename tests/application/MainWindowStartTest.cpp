// The program's main window as a user meets it: its least size, where its parts lie, the
// mode keys, the live view's axis labels, a panel's options button and closing the window.

#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
// The window's frame: a 1-pixel border, the 22-pixel title bar and the 20-pixel menu bar.
const juce::Point<int> contentOrigin { 1, 1 + 22 + 20 };
const juce::Colour windowBackground (0xffc8c8c8);
const juce::Colour userBarInner (0xff35414d);   // "Default Dark"

juce::Colour contentPixel (const juce::Image& shot, int x, int y)
{
    return shot.getPixelAt (contentOrigin.x + x, contentOrigin.y + y);
}

/** Pixels brighter than grid lines and plot backgrounds: text. */
int countLightPixels (const juce::Image& shot, juce::Rectangle<int> inContent)
{
    int count = 0;
    const auto area = (inContent + contentOrigin).getIntersection (shot.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += shot.getPixelAt (x, y).getBrightness() > 0.75f ? 1 : 0;
    return count;
}

/** The keys, again until the screenshot shows the change (keys sent while the program settles
    go unheard). */
juce::Image keysUntil (const juce::String& window, const juce::String& keys, const juce::String& name,
                       const std::function<bool (const juce::Image&)>& shows)
{
    juce::Image shot;
    waitFor ([&] {
        keysToWindow (window, keys);
        return waitFor ([&] { shot = screenshotOfWindow (window, artefacts, name); return shot.isValid() && shows (shot); }, 2000);
    }, 20000);
    return shot;
}

TEST (Application, TheMainWindowShowsItsPartsSwapsItsViewsAndQuitsWhenClosed)
{
    ScopedFreshHome home;
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty()) << "no main window";
    EXPECT_TRUE (waitFor ([&] { const auto g = windowGeometry (window); return g.getWidth() == 900 && g.getHeight() == 600; }, 10000))
        << "the window opens at 900 x 600: " << windowGeometry (window).toString();

    // Made smaller from outside, it goes back to 900 x 600.
    ASSERT_TRUE (XDriver::xdotool ({ "windowsize", window, "500", "400" }));
    EXPECT_TRUE (waitFor ([&] { const auto g = windowGeometry (window); return g.getWidth() == 900 && g.getHeight() == 600; }, 10000))
        << windowGeometry (window).toString();

    const int w = 898, h = 556;   // the content inside the frame
    const int graphBottom = 28 + (h - 60 - 28) - 10;
    juce::Image live;
    ASSERT_TRUE (waitFor ([&] {
        live = screenshotOfWindow (window, artefacts, "mainWindow");
        // The live view's axis labels: the frequencies along the graph's bottom.
        // ... and the window painted around it, the data bar's "No Data" row under "Session
        // Data" too (it comes once the folder has been read, later on a loaded machine).
        return live.isValid() && countLightPixels (live, { w / 2 - 150, graphBottom - 22, 250, 20 }) > 40
               && contentPixel (live, 5, 28 + 5) == windowBackground && contentPixel (live, w / 2, h - 35) == userBarInner
               && countLightPixels (live, { 30, 98, 110, 18 }) > 20;
    }, 20000)) << "the live view shows no axis labels or the data bar no rows";
    EXPECT_LT (countLightPixels (live, { w / 2 - 150, graphBottom - 80, 250, 20 }), 10) << "inside the plot only grid lines";

    // The tab bar over the live view's margin, the user bar inside the window's background.
    EXPECT_NE (contentPixel (live, w / 2, 14), windowBackground);
    EXPECT_EQ (contentPixel (live, 5, 28 + 5), windowBackground);
    EXPECT_EQ (contentPixel (live, w / 2, h - 35), userBarInner);
    EXPECT_EQ (contentPixel (live, 5, h - 35), windowBackground);

    // "i" shows the impulse view in place of the live view (its graph where the data bar was);
    // "r" brings the live view back as it was.
    const auto viewArea = juce::Rectangle<int> (10, 40, 160, 400) + contentOrigin;
    const auto swapped = [&] (const juce::Image& shot) { return changedPixels (live, shot, viewArea) > 5000; };
    auto impulse = keysUntil (window, "i", "impulseView", swapped);
    ASSERT_TRUE (impulse.isValid() && swapped (impulse)) << "i showed no impulse view";
    auto back = keysUntil (window, "r", "liveViewAgain", [&] (const juce::Image& shot) { return changedPixels (live, shot, viewArea) < 200; });
    ASSERT_TRUE (back.isValid() && changedPixels (live, back, viewArea) < 200) << "r brought the live view not back";

    // "t" shows the transfer-function plots; clicking the magnitude plot brings their panel.
    // Its settings button opens the Configurator on "Measurement Config"; its title button
    // opens the Options dialog.
    keysToWindow (window, "t");
    const auto panelTitle = contentOrigin + juce::Point<int> (w - 105, 144);
    const auto settings = contentOrigin + juce::Point<int> (w - 30, 270);
    juce::String configurator;
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (window, contentOrigin + juce::Point<int> (w / 2 - 100, graphBottom - 60));
        juce::Thread::sleep (300);
        clickInWindow (window, settings);
        return (configurator = waitForWindowTitled ("Configurator", 2000)).isNotEmpty();
    }, 30000)) << "the settings button showed nothing";
    ASSERT_TRUE ((configurator = waitForShownWindowTitled ("Configurator", 10000)).isNotEmpty());
    settledScreenshotOfWindow (configurator, artefacts, "transferSettingsConfigurator");
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (configurator, "Escape");
        return waitFor ([&] { return findWindowTitled ("Configurator").isEmpty(); }, 1000);
    }, 10000));

    juce::String options;
    ASSERT_TRUE (waitFor ([&] {
        clickInWindow (window, panelTitle);
        return (options = waitForWindowTitled ("Options", 2000)).isNotEmpty();
    }, 30000)) << "the transfer-function panel's options button opened nothing";
    screenshotOfWindow ("root", artefacts, "transferOptions");
    XDriver::xdotool ({ "windowfocus", "--sync", options });
    XDriver::xdotool ({ "key", "Escape" });
    waitFor ([&] { return findWindowTitled ("Options").isEmpty(); }, 5000);

    // The window's close button: the only window closes and the program ends.
    const auto configuration = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    int exitCode = -1;
    waitFor ([&] {
        clickInWindow (window, { 900 - 16, 11 });
        return (exitCode = app.waitForExit (2000)) >= 0;
    }, 20000);
    EXPECT_EQ (exitCode, 0) << "closing the window did not end the program";
    EXPECT_TRUE (configuration.existsAsFile());
}
}
