#pragma once

#include "CountingPresenter.h"
#include "GeneratorLoopbackFixture.h"
#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/Localiser.h"
#include "data/CMeasurementLive.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "commands/CCommandSignalGenerator.h"
#include "commands/CommandManager.h"
#include "ui/widgets/ConfigurableComponent.h"
#include "ui/widgets/IconFactory.h"

namespace vantor::test
{
/** The configuration pages a control asked its listeners for. */
struct ConfigurationRecorder : ConfigurableComponent::Listener
{
    void configurationRequested (ConfigurableComponent*, const juce::StringPairArray& properties) override
    {
        requests.add (properties);
    }
    juce::Array<juce::StringPairArray> requests;
};

/** Control-bar parts in a real top-level window beside a real graph, on the JACK dummy
    server with the generator's loopback, driven with xdotool: the program's look-and-feel and
    colour schemes, icons, alerts counted instead of shown. */
class ControlBarWindowFixture : public GeneratorLoopbackFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || ! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        GeneratorLoopbackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        Localiser::getInstance()->setPresenter (std::make_unique<CountingPresenter> (alerts));
    }

    void TearDown() override
    {
        driver.reset();
        window.reset();
        if (engine != nullptr)
        {
            manager().stopAllMeasurements();
            engine->turnOff();
        }
        CGraphMgr::deleteInstance();
        CommandManager::deleteInstance();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        GeneratorLoopbackFixture::TearDown();
    }

    /** Shows the content in a window; its graph gets the live view "ViewLive" (a spectrum
        above a magnitude plot) and joins the graph manager. */
    void openWindow (const juce::String& title, std::unique_ptr<juce::Component> content, CGraph& graph, int width, int height)
    {
        window = std::make_unique<GraphTestWindow> (title, std::move (content), width, height);
        auto view = std::make_unique<CGraphView> ("ViewLive");
        view->addPlot (plot ("Spectrum1", 0));
        view->addPlot (plot ("Magnitude1", 2));
        view->setPlotKindAt (0, 0);
        view->setPlotKindAt (2, 1);
        liveView = view.get();
        ASSERT_TRUE (graph.addView (std::move (view)));
        graph.activateDefaultPlot();
        ASSERT_TRUE (CGraphMgr::getInstance()->addGraph (&graph));
        driver = std::make_unique<XDriver> (window->getWindow());
        ASSERT_TRUE (driver->focus());
    }

    static std::unique_ptr<CGraphPlot> plot (const juce::String& name, int kind)
    {
        auto p = std::make_unique<CGraphPlot> (name);
        p->setPlotKind (kind);
        p->setHeightShare (0.5f);
        return p;
    }

    /** The first component of that name at any depth below the parent. */
    static juce::Component* findDescendant (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* found = findDescendant (*child, name))
                return found;
        }
        return nullptr;
    }

    /** The live measurement of that id in the tab, or null. */
    CMeasurementLive* live (const juce::String& id, const juce::String& tab = "Tab")
    {
        return dynamic_cast<CMeasurementLive*> (manager().findGroup (tab)->findMeasurementById (id));
    }

    juce::Uuid uuidOf (const juce::String& tab) { return juce::Uuid (manager().findGroup (tab)->getUuidString()); }

    /** Clicks into the field, replaces its text by typing (as a user selecting all first)
        and waits until the field shows what was typed. */
    bool typeInto (juce::TextEditor& field, const juce::String& text)
    {
        return driver->click (field) && runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); })
               && driver->key ("ctrl+a") && driver->type (text) && runMessageLoopUntil ([&] { return field.getText() == text; });
    }

    bool switchGenerator (bool on)
    {
        CCommandSignalGenerator command;
        command.switchOnOff = true;
        command.on = on;
        return command.execute() && (! on || runMessageLoopUntil ([this] { return engine->isRunning(); }, 10000));
    }

    juce::Image screenshot (const juce::String& name)
    {
        return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name);
    }

    /** The pixel of a screenshot of the window at a point of a component inside it. */
    juce::Colour pixelAt (const juce::Image& shot, juce::Component& component, juce::Point<int> point)
    {
        const auto p = window->getWindow().getLocalPoint (&component, point);
        return shot.getPixelAt (p.x, p.y);
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    IconFactory icons;
    juce::StringArray alerts;
    std::unique_ptr<GraphTestWindow> window;
    CGraphView* liveView = nullptr;
    std::unique_ptr<XDriver> driver;
};
}
