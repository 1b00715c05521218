#pragma once

#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/ConfigStore.h"
#include "graph/CGraphMgr.h"
#include "commands/CommandManager.h"

#include <functional>

namespace vantor::test
{
/** One content component in a real top-level window on the display, with the program's
    look-and-feel and colour schemes and a fresh data folder, driven with xdotool. */
class BarWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || ! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    void TearDown() override
    {
        driver.reset();
        window.reset();
        CGraphMgr::deleteInstance();
        CommandManager::deleteInstance();
        ConfigStore::deleteInstance();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Shows the content at the window's top left in a window of that size. */
    void openWindow (const juce::String& title, std::unique_ptr<juce::Component> content, int width, int height)
    {
        window = std::make_unique<GraphTestWindow> (title, std::move (content), width, height);
        driver = std::make_unique<XDriver> (window->getWindow());
        ASSERT_TRUE (driver->focus());
    }

    juce::Component& windowComponent() { return window->getWindow(); }

    /** A point of a component inside the window, in the window's coordinates. */
    juce::Point<int> inWindow (juce::Component& component, juce::Point<int> point)
    {
        return windowComponent().getLocalPoint (&component, point);
    }

    /** A real click at the centre of the component, then the message loop until the check
        holds (or the deadline passes). */
    bool clickUntil (juce::Component& component, const std::function<bool()>& check)
    {
        return driver->click (component) && runMessageLoopUntil (check, 5000);
    }

    /** The left button pressed at one point, moved to another and released there. */
    bool drag (juce::Point<int> from, juce::Point<int> to)
    {
        const auto id = driver->getWindowId();
        return XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x), juce::String (from.y), "mousedown", "1" })
               && XDriver::xdotool ({ "mousemove", "--window", id, juce::String ((from.x + to.x) / 2), juce::String ((from.y + to.y) / 2) })
               && XDriver::xdotool ({ "mousemove", "--window", id, juce::String (to.x), juce::String (to.y), "mouseup", "1" });
    }

    /** What the display shows of the window, kept in the suite's artefacts folder. */
    juce::Image screenshot (const juce::String& name)
    {
        return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name);
    }

    /** Screenshots until one shows what the check wants (or the deadline passes); the last. */
    juce::Image screenshotWhen (const juce::String& name, const std::function<bool (const juce::Image&)>& shows)
    {
        juce::Image shot;
        runMessageLoopUntil ([&] {
            shot = screenshot (name);
            return shot.isValid() && shows (shot);
        }, 5000);
        return shot;
    }

    /** Applies a built-in scheme and tells the window's components. */
    void selectScheme (const juce::String& name)
    {
        ASSERT_TRUE (schemes.selectScheme (name));
        windowComponent().sendLookAndFeelChange();
    }

    ScopedFreshHome home;
    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    std::unique_ptr<GraphTestWindow> window;
    std::unique_ptr<XDriver> driver;
};
}
