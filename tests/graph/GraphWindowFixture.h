#pragma once

#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/ApplicationCommands.h"
#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

#include <gtest/gtest.h>

/** A real CGraph in a top-level window on the test display, with the application's
    look-and-feel; the test opens the window (window, driver) and draws frames on demand. */
class GraphWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    void TearDown() override
    {
        // A test that stopped early must not leave a button or key held, or a menu open, for
        // the next one.
        vantor::test::XDriver::xdotool ({ "mouseup", "1", "mouseup", "3", "keyup", "ctrl", "keyup", "shift" });
        juce::PopupMenu::dismissAllActiveMenus();
        vantor::test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000);
        window.reset();
        CGraphMgr::deleteInstance();
        deleteApplicationCommandManager();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    CGraph& graph() { return static_cast<CGraph&> (window->getContent()); }

    /** Draws a frame and waits for it. */
    bool frame()
    {
        const int before = graph().getFrameCount();
        graph().repaintGraph();
        return vantor::test::runMessageLoopUntil ([&] { return graph().getFrameCount() > before; }, 20000);
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    std::unique_ptr<vantor::test::GraphTestWindow> window;
    std::unique_ptr<vantor::test::XDriver> driver;
};
