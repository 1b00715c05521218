// The "I-O Config" page as a user sets up the inputs of a show: Alt+A, the JACK interface
// switched off and on, named "Stage Box", its channels named "Kick" and "Snare", 3.5 dB on
// "Kick", "OK"; what the program keeps, and the same page where it was left after a restart.

#include "RunningApp.h"
#include "ScopedEnvironment.h"
#include "SplSeeds.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR).getSiblingFile ("configurator") };

// One pixel of border around the Configurator's 22-pixel title bar; its page lies below the
// 30-pixel tab bar and the tabbed component's outline.
constexpr int frame = 1, titleBar = 22, tabBar = 30, outline = 1;
const juce::Point<int> pageOrigin { frame + outline, frame + titleBar + tabBar + outline };
// The page is the 813 x 575 content less the tab bar and the outline.
constexpr int pageWidth = 813 - 2 * outline, pageHeight = 575 - tabBar - 2 * outline;

// Tables: a 26-pixel header, rows of 22 pixels, inside a 1-pixel outline.
constexpr int headerHeight = 26, rowHeight = 22;
juce::Point<int> tableCell (juce::Point<int> tableOrigin, int x, int row)
{
    return pageOrigin + tableOrigin + juce::Point<int> (outline + x, outline + headerHeight + row * rowHeight + rowHeight / 2);
}
// The input device table at (13, 38): "Use" 0-30, "API : Driver Name" 30-264, "Friendly Name" 264-458.
juce::Point<int> deviceCell (int x, int row) { return tableCell ({ 13, 38 }, x, row); }
// The channel panel at (23, 263), 98 pixels narrower than the page: "Use" 0-30, "Ch" 30-50, the two
// name columns of (width - 465) / 2 each, "Cal. Offset" 60 wide.
constexpr int panelWidth = pageWidth - 98, nameWidth = (panelWidth - 465) / 2;
juce::Point<int> channelCell (int x, int row) { return tableCell ({ 23, 263 }, x, row); }
constexpr int friendlyNameX = 50 + nameWidth + nameWidth / 2, offsetX = 50 + 2 * nameWidth + 30;

/** A "Wave" device of our own, in the ALSA configuration the program reads. */
juce::File writeWavePcm (const juce::File& folder)
{
    auto config = folder.getChildFile ("asoundrc");
    config.replaceWithText ("pcm.vantor_stage {\n    type null\n    hint { show on description \"Vantor Stage Wave\" }\n}\n");
    return config;
}

const juce::XmlElement* findSourceOf (const juce::XmlElement& config, const juce::String& device)
{
    if (auto* sources = config.getChildByName ("Sources"))
        for (auto* source : sources->getChildIterator())
            if (source->getChildElementAllSubText ("Device", {}) == device)
                return source;
    return nullptr;
}

/** The names of the live spectra (type 0) of the first stored tab, the one in front. */
juce::StringArray storedSpectra (const juce::XmlElement& config)
{
    juce::StringArray names;
    const auto* groups = config.getChildByName ("Groups");
    const auto* first = groups != nullptr ? groups->getChildByName ("Group-1") : nullptr;
    const auto* measurements = first != nullptr ? first->getChildByName ("Measurements") : nullptr;
    if (measurements == nullptr)
        return names;
    for (auto* measurement : measurements->getChildIterator())
        if (measurement->getChildElementAllSubText ("Type", {}) == "0")
            names.add (measurement->getChildElementAllSubText ("Name", {}));
    return names;
}

/** The text typed into the cell's editor, taken with Return. */
bool typeIntoCell (const juce::String& window, juce::Point<int> cell, const juce::String& text)
{
    return clickInWindow (window, cell) && XDriver::xdotool ({ "key", "ctrl+a" }) && typeText (text)
           && XDriver::xdotool ({ "key", "Return" });
}

/** The input device table as it shows in that picture of the Configurator. */
juce::Image deviceTableIn (const juce::Image& configurator)
{
    return configurator.getClippedImage ({ pageOrigin.x + 13, pageOrigin.y + 38, 520, 175 - 29 });
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    int different = 0;
    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return different;
}

struct StartedApp
{
    RunningApp app;
    juce::String mainWindow, configurator;
};

bool openConfigurator (StartedApp& run)
{
    if ((run.mainWindow = waitForMainWindow()).isEmpty())
        return false;
    run.configurator = openWindowWithKeys (run.mainWindow, "alt+a", "Configurator");
    return run.configurator.isNotEmpty() && XDriver::xdotool ({ "windowfocus", "--sync", run.configurator });
}

bool closeConfigurator (const juce::String& configurator)
{
    const auto ok = pageOrigin + juce::Point<int> (pageWidth - 45 - 10 + 22, pageHeight - 19 - 10 + 9);
    return waitFor ([&] {
        if (findWindowTitled ("Configurator").isEmpty())
            return true;
        clickInWindow (configurator, ok);
        return waitFor ([] { return findWindowTitled ("Configurator").isEmpty(); }, 2000);
    }, 20000);
}

TEST (Application, TheIOConfigPageNamesAndCalibratesTheInputsAndKeepsThemAndItsPlace)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    writeDeskConfiguration (dataFolder, {});
    ScopedEnvironment alsa ("ALSA_CONFIG_PATH", writeWavePcm (home.getHome()).getFullPathName());

    juce::Image firstLook;
    juce::Rectangle<int> leftAt;
    {
        StartedApp run;
        ASSERT_TRUE (run.app.started());
        ASSERT_TRUE (openConfigurator (run)) << "no Configurator";
        screenshotOfWindow (run.configurator, artefacts, "ioConfigOpened");

        // "JACK: system" (the first row, the stored "Desk") off and on again; each click is
        // taken 250 ms later, so the second waits for the first.
        ASSERT_TRUE (clickInWindow (run.configurator, deviceCell (15, 0)));
        juce::Thread::sleep (600);
        screenshotOfWindow (run.configurator, artefacts, "ioConfigDeviceOff");
        ASSERT_TRUE (clickInWindow (run.configurator, deviceCell (15, 0)));
        juce::Thread::sleep (600);

        ASSERT_TRUE (typeIntoCell (run.configurator, deviceCell (264 + 97, 0), "Stage Box"));
        // Return in a channel name goes on to the next row's name, all of it selected.
        ASSERT_TRUE (typeIntoCell (run.configurator, channelCell (friendlyNameX, 0), "Kick"));
        juce::Thread::sleep (300);
        ASSERT_TRUE (typeText ("Snare") && XDriver::xdotool ({ "key", "Return" }));
        ASSERT_TRUE (typeIntoCell (run.configurator, channelCell (offsetX, 0), "3.5"));
        juce::Thread::sleep (500);
        screenshotOfWindow (run.configurator, artefacts, "ioConfigNamed");

        // The place the user leaves it at.
        ASSERT_TRUE (XDriver::xdotool ({ "windowmove", "--sync", run.configurator, "40", "30" }));
        juce::Thread::sleep (300);
        leftAt = windowGeometry (run.configurator);
        ASSERT_TRUE (closeConfigurator (run.configurator)) << "OK did not close the Configurator";

        // Closing wrote the configuration.
        auto config = readConfig (dataFolder);
        ASSERT_NE (config, nullptr);
        const auto* source = findSourceOf (*config, "JACK: system");
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->getChildElementAllSubText ("Name", {}), "Stage Box");
        EXPECT_EQ (source->getChildElementAllSubText ("Ignore", {}), "0");
        const auto* channels = source->getChildByName ("Channels");
        ASSERT_NE (channels, nullptr);
        const auto* kick = channels->getChildByName ("Channel1");
        const auto* snare = channels->getChildByName ("Channel2");
        ASSERT_TRUE (kick != nullptr && snare != nullptr);
        EXPECT_EQ (kick->getChildElementAllSubText ("Name", {}), "Kick");
        EXPECT_EQ (kick->getChildElementAllSubText ("Offset", {}), "3.50");
        EXPECT_EQ (snare->getChildElementAllSubText ("Name", {}), "Snare");
        // The Wave device and the generator's loopback are inputs too.
        EXPECT_NE (findSourceOf (*config, "Wave: Vantor Stage Wave"), nullptr);
        EXPECT_TRUE (storedSpectra (*config).contains ("Kick") && storedSpectra (*config).contains ("Snare"))
            << storedSpectra (*config).joinIntoString (", ");

        // Opened again in the same run: the look to compare after the restart.
        ASSERT_TRUE (openConfigurator (run));
        firstLook = settledScreenshotOfWindow (run.configurator, artefacts, "ioConfigReopened");
        ASSERT_TRUE (closeConfigurator (run.configurator));

        run.app.requestQuit();
        ASSERT_EQ (run.app.waitForExit (20000), 0);
    }

    auto config = readConfig (dataFolder);
    ASSERT_NE (config, nullptr);
    const auto location = config->getChildByName ("Global") != nullptr
                              ? config->getChildByName ("Global")->getChildElementAllSubText ("ConfiguratorLocation", {})
                              : juce::String();
    const auto numbers = juce::StringArray::fromTokens (location, " ", {});
    ASSERT_EQ (numbers.size(), 4) << location;
    EXPECT_EQ (juce::Rectangle<int> (numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(),
                                     numbers[3].getIntValue()).getPosition(),
               leftAt.getPosition());

    StartedApp again;
    ASSERT_TRUE (again.app.started());
    ASSERT_TRUE (openConfigurator (again)) << "no Configurator after the restart";
    EXPECT_EQ (windowGeometry (again.configurator).getPosition(), leftAt.getPosition());
    const auto secondLook = settledScreenshotOfWindow (again.configurator, artefacts, "ioConfigAfterRestart");
    ASSERT_TRUE (firstLook.isValid() && secondLook.isValid());
    EXPECT_EQ (countDifferentPixels (deviceTableIn (firstLook), deviceTableIn (secondLook)), 0);
    ASSERT_TRUE (closeConfigurator (again.configurator));
    again.app.requestQuit();
    EXPECT_EQ (again.app.waitForExit (20000), 0);
}
}
