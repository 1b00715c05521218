#pragma once

#include "../../controlbar/ControlBarWindowFixture.h"

#include "data/CMeasurementLive.h"
#include "graph/ActiveGraphViewLock.h"
#include "ui/controlbar/ControlBar.h"
#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/controlbar/panels/CGroupCtrl.h"
#include "ui/main/CLiveComponent.h"
#include "ui/widgets/WindowModel.h"

namespace vantor::test
{
/** The part of the main window component the live view talks to: it holds the view, folds
    the bars when the arrows or the "Command Bar" (8994) and "Control Bar" (8995) commands ask,
    and heads the window's command chain, which goes on to the live view (so a key pressed in
    the graph reaches the view's commands). */
class LiveViewHost : public juce::Component,
                     public BarController::Listener,
                     public juce::ApplicationCommandTarget
{
public:
    static constexpr int commandBarCommand = 8994, controlBarCommand = 8995;

    LiveViewHost()
    {
        view.setBarListener (this);
        view.setNextCommandTarget (this);
        view.setIconFactory (&icons);
        view.setModel (&windowModel);
        addAndMakeVisible (view);
        getApplicationCommandManager().registerAllCommandsForTarget (this);
    }

    ~LiveViewHost() override { view.setNextCommandTarget (nullptr); }

    void resized() override { view.setBounds (getLocalBounds()); }

    void dataBarToggled() override { view.setDataBarVisible (! view.isDataBarVisible()); }
    void controlBarToggled() override
    {
        view.getControlBar().setVisible (! view.getControlBar().isVisible());
        view.resized();
    }
    void commandBarToggled() override
    {
        commandBarShown = ! commandBarShown;
        view.getCommandBarButton().setDirection (commandBarShown ? 0.25f : 0.75f);
    }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return &view; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override { commands.addArray ({ commandBarCommand, controlBarCommand }); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo (id == commandBarCommand ? "Command Bar" : "Control Bar", {}, "View", 32);
    }
    bool perform (const InvocationInfo& info) override
    {
        if (info.commandID == commandBarCommand)
            commandBarToggled();
        else if (info.commandID == controlBarCommand)
            controlBarToggled();
        else
            return false;
        return true;
    }

    IconFactory icons;
    const int modeWord = 1;
    WindowModel windowModel { &modeWord };
    CLiveComponent view { "Live" };
    bool commandBarShown = true;
};

/** The live view of tab "Tab" in a real top-level window on the JACK dummy server with the
    generator's loopback, driven with xdotool. */
class LiveViewFixture : public ControlBarWindowFixture
{
protected:
    LiveViewHost& openLiveView (const juce::String& title, int width = 1000, int height = 640)
    {
        auto content = std::make_unique<LiveViewHost>();
        auto* host = content.get();
        window = std::make_unique<GraphTestWindow> (title, std::move (content), width, height);
        driver = std::make_unique<XDriver> (window->getWindow());
        auto* tab = manager().findGroup ("Tab");
        juce::StringPairArray tabs;
        tabs.set (tab->getUuidString(), "Tab");
        host->view.getControlBar().getSpectrumPanel().setGroups (tabs);
        host->view.getControlBar().getResponsePanel().setGroups (tabs);
        host->view.setGroup (juce::Uuid (tab->getUuidString()));
        EXPECT_TRUE (driver->focus());
        return *host;
    }

    /** A transfer function of the generator's loopback on "Tab"; its id. */
    juce::String createPair (const juce::String& name)
    {
        if (! manager().createMeasurement ("Tab", 1, 16384, name, generatorSource, loopbackChannel, generatorSource, loopbackChannel))
            return {};
        return manager().findGroup ("Tab")->findMeasurementByName (name)->getId();
    }

    /** A spectrum of the generator's loopback on "Tab"; its id. */
    juce::String createSpectrum (const juce::String& name)
    {
        if (! manager().createMeasurement ("Tab", 0, 16384, name, generatorSource, loopbackChannel, {}, {}))
            return {};
        return manager().findGroup ("Tab")->findMeasurementByName (name)->getId();
    }

    CMeasurementLive* live (const juce::String& id)
    {
        return dynamic_cast<CMeasurementLive*> (manager().findGroup ("Tab")->findMeasurementById (id));
    }

    /** Sends the keys again (a key may go astray while the window settles) until the condition
        holds; false when it never did. */
    bool keyUntil (const juce::String& keys, const std::function<bool()>& condition, int attempts = 5)
    {
        for (int i = 0; i < attempts; ++i)
        {
            driver->key (keys);
            if (runMessageLoopUntil (condition, 1500))
                return true;
            driver->focus();
        }
        return false;
    }

    /** The graph shows these plot kinds, top to bottom. */
    static void showPlots (CLiveComponent& view, std::initializer_list<int> kinds)
    {
        view.setNumPlots ((int) kinds.size());
        int index = 0;
        for (const int kind : kinds)
            view.setPlotKindAt (kind, index++);
    }

    /** Clicks the point of the graph until the condition holds. */
    bool clickUntil (CGraph& graph, juce::Point<int> inGraph, const std::function<bool()>& condition, int attempts = 5)
    {
        for (int i = 0; i < attempts; ++i)
        {
            driver->click (window->getWindow().getLocalPoint (&graph, inGraph));
            if (runMessageLoopUntil (condition, 1500))
                return true;
        }
        return false;
    }

    /** The centre of a shown plot of the active view in the graph's pixels (y down), once two
        frames have laid it out in the same place: a new layout settles over the first frames,
        and a click where a plot was at first can land on an axis (which resets the zoom). */
    static juce::Point<int> centreOfPlot (CGraph& graph, const juce::String& plotName)
    {
        auto centre = centreOfPlotNow (graph, plotName);
        for (const auto deadline = juce::Time::getMillisecondCounter() + 5000; juce::Time::getMillisecondCounter() < deadline;)
        {
            const int frame = graph.getFrameCount();
            runMessageLoopUntil ([&] { return graph.getFrameCount() >= frame + 2; }, 1000);
            const auto now = centreOfPlotNow (graph, plotName);
            if (now == centre && ! now.isOrigin())
                return now;
            centre = now;
        }
        return centre;
    }

    static juce::Point<int> centreOfPlotNow (CGraph& graph, const juce::String& plotName)
    {
        const ActiveGraphViewLock view (graph);
        auto* plot = view ? view->findPlot (plotName) : nullptr;
        if (plot == nullptr)
            return {};
        const auto r = view->getPlotBounds (plot->getId());
        return { r.getX() + r.getWidth() / 2, graph.getHeight() - (r.getY() + r.getHeight() / 2) };
    }

    /** The number of frames the graph draws in that many milliseconds. */
    static int framesIn (CGraph& graph, int milliseconds)
    {
        const int before = graph.getFrameCount();
        runMessageLoopFor (milliseconds);
        return graph.getFrameCount() - before;
    }
};
}
