// The graph view controller: its graph's name and registries, the layout operations on the
// active view, the live impulse plot with the data manager, the decay flags of the impulse
// plots, captured traces taking the data manager's data again, and no deadlock between the
// controller and the data manager taking traces out of the graph.

#include "FakeTrace.h"
#include "TestSupport.h"

#include "app/ApplicationCommands.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/CWidgetTraceStack.h"
#include "graph/GraphViewBuilders.h"
#include "graph/GraphViewController.h"
#include "traces/CTraceSpectrum.h"

#include <atomic>
#include <thread>

using vantor::test::FakeTrace;

namespace
{
// Fixture that owns the controllers of one test. A test either takes the live controller from
// live() or pushes its own into the vector, and TearDown then deletes the controllers and the
// process-wide instances, so that no graph, trace or setting reaches the next test.
class ViewController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but googletest still runs TearDown, which
        // therefore has to cope with an empty vector.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
    }

    void TearDown() override
    {
        // Deleting a controller takes its graph out of the shared CGraphMgr, so the controllers go
        // while that instance still stands.
        controllers.clear();
        CGraphMgr::deleteInstance();
        deleteApplicationCommandManager();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
    }

    GraphViewController& live()
    {
        // Built on first use only. A test that pushed its own controller before calling this gets
        // that one back, with no live view built in it.
        if (controllers.empty())
        {
            controllers.push_back (std::make_unique<GraphViewController> ("GraphLive"));
            buildLiveGraphView (controllers.back()->getGraph(), nullptr, nullptr);
        }
        return *controllers.front();
    }

    // Dereferenced unchecked, so it relies on live() having built the view named ViewLive.
    CGraphView& liveView() { return *live().getGraph()->findView ("ViewLive"); }

    juce::StringArray shownNames()
    {
        // Keeps the order of the shown plots, so the comparisons below check their position from
        // the top as well as their presence.
        juce::StringArray names;
        for (auto* plot : liveView().getShownPlots())
            names.add (plot->getName());
        return names;
    }

    // Members are destroyed in reverse order, so the home outlives the controllers.
    vantor::test::ScopedFreshHome home;
    std::vector<std::unique_ptr<GraphViewController>> controllers;
};
}

TEST_F (ViewController, GraphsAreNamedFromOneCounterAndJoinBothRegistries)
{
    controllers.push_back (std::make_unique<GraphViewController> ("GraphLive"));
    controllers.push_back (std::make_unique<GraphViewController> ("GraphIRAnalysis"));
    // The expected numbers are absolute, so the counter has to start at 1 here even when other
    // tests ran earlier in the same process.
    EXPECT_EQ (controllers[0]->getGraph()->getName(), "1:GraphLive");
    EXPECT_EQ (controllers[1]->getGraph()->getName(), "2:GraphIRAnalysis");
    EXPECT_EQ (CGraphMgr::getInstance()->getGraphNames(), juce::StringArray ({ "1:GraphLive", "2:GraphIRAnalysis" }));
    EXPECT_EQ (controllers[1]->getGraphMgr().findGraph ("ActiveGraph"), controllers[1]->getGraph()) << "its own registry holds its graph only";
    EXPECT_EQ (controllers[1]->getGraphMgr().getGraphNames(), juce::StringArray ({ "2:GraphIRAnalysis" }));

    // The second controller moves to index 0, but its graph keeps the name with the 2: nothing is
    // renumbered.
    controllers.erase (controllers.begin());
    EXPECT_EQ (CGraphMgr::getInstance()->getGraphNames(), juce::StringArray ({ "2:GraphIRAnalysis" })) << "a deleted controller's graph is gone";
}

TEST_F (ViewController, PlotCountAndKindsOfTheActiveView)
{
    live().setNumPlots (2);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Spectrum1", "Spectrograph1" }));
    // The index counts from 0, so 1 replaces the second plot, the spectrograph, and leaves
    // Spectrum1 alone.
    live().setPlotKindAt (CGraphPlot::magnitudeKind, 1);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Spectrum1", "Magnitude1" }));
    live().setPlotKindAt (CGraphPlot::phaseKind, -1);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Spectrum1", "Magnitude1" })) << "a negative index does nothing";
    live().setNumPlots (0);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Spectrum1" })) << "one plot at least";
}

TEST_F (ViewController, LiveImpulsePlotOnlyWithAMagnitudeOrPhasePlot)
{
    live().setLiveIRVisible (true, 5);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Spectrum1" })) << "only spectra shown: no live impulse plot";
    EXPECT_FALSE (liveView().hasLiveImpulsePlot());

    // Turns the only shown plot into a magnitude plot, which lifts the condition that refused the
    // same request just before.
    live().setPlotKindAt (CGraphPlot::magnitudeKind, 0);
    live().setLiveIRVisible (true, 5);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "LIRLOG", "Magnitude1" })) << "the wanted kind on top";
    live().setLiveIRVisible (true, 6);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "LIRETC", "Magnitude1" }));
    live().setLiveIRVisible (true, 9);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "LIRETC", "Magnitude1" })) << "not a live impulse kind: the shown one stays";
    // Hiding does not depend on the kind passed: 4 is given here while the plot shown came from 6.
    live().setLiveIRVisible (false, 4);
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Magnitude1" }));
}

TEST_F (ViewController, DecayFlagsReachTheLogAndEtcPlotsOfTheImpulseView)
{
    controllers.push_back (std::make_unique<GraphViewController> ("GraphIRAnalysis"));
    auto& controller = *controllers.back();
    buildImpulseGraphView (controller.getGraph());
    auto& view = *controller.getGraph()->findView ("ViewImpulse");
    controller.setImpulseDecayOverlay (true);
    controller.setImpulseDecayOnly (true);
    // Goes through every plot of the view, so it also catches a flag that lands on a plot of
    // another kind.
    for (const auto& name : view.getPlotNames())
    {
        const bool takesIt = name.startsWith ("IRLog") || name.startsWith ("IRETC");
        EXPECT_EQ (view.findPlot (name)->isDecayOverlay(), takesIt) << name;
        EXPECT_EQ (view.findPlot (name)->isDecayOnly(), takesIt) << name;
    }
    controller.setImpulseDecayOverlay (false);
    // The two flags are independent: clearing the overlay leaves decay-only set.
    EXPECT_FALSE (view.findPlot ("IRETC2")->isDecayOverlay());
    EXPECT_TRUE (view.findPlot ("IRETC2")->isDecayOnly());
}

TEST_F (ViewController, CapturedTracesTakeTheDataManagersDataAndKeepTheirSettings)
{
    // Two separate objects share the id 7:SpectrumTrace: this one goes to the data manager as the
    // source, the one below goes into the graph. The id is what links them when the graph
    // refreshes.
    auto stored = std::make_shared<CTraceSpectrum> ("7:SpectrumTrace", "Fresh");
    stored->setOrigin (ITrace::loaded);
    CDataMgr::getInstance()->addStoredTrace (false, stored);

    auto shown = std::make_shared<CTraceSpectrum> ("7:SpectrumTrace", "Old");
    shown->setOrigin (ITrace::loaded);
    // Offset, inversion and preferred plot are set on the shown trace only, so finding them after
    // the refresh proves that the copy did not overwrite them.
    shown->setDbOffset (3.0f);
    shown->setInverted (true);
    shown->setPreferredPlot (0);
    ASSERT_TRUE (live().getGraph()->addTrace ("ViewLive", shown));
    auto stack = std::dynamic_pointer_cast<CWidgetTraceStack> (liveView().findPlot ("Spectrum1")->getTraceStack());
    ASSERT_NE (stack, nullptr);
    // Checked before the refresh, so that the later text can only come from it.
    EXPECT_EQ (stack->getText(), "Old");

    live().refreshCapturedTraces();
    EXPECT_EQ (shown->getName(), "Fresh") << "the data manager's trace copied in";
    EXPECT_EQ (shown->getDbOffset(), 3.0f);
    EXPECT_TRUE (shown->isInverted());
    EXPECT_EQ (shown->getPreferredPlot(), 1) << "at least the first plot";
    EXPECT_EQ (stack->getText(), "Fresh") << "the trace stacks refreshed";
}

TEST_F (ViewController, TogglingTheLiveImpulseWhileTheDataManagerRemovesShownTracesDoesNotDeadlock)
{
    live().setPlotKindAt (CGraphPlot::magnitudeKind, 0);
    auto* manager = CDataMgr::getInstance();
    constexpr int toggles = 1000;
    juce::StringArray ids;
    for (int i = 0; i < toggles; ++i)
    {
        auto trace = std::make_shared<FakeTrace> (juce::String (i + 1) + ":ResponseTrace", ITrace::responseKind, juce::Colours::white);
        // Each trace is in both the data manager and the graph, so removing it from the manager
        // has to reach into the graph, while the toggles come from the graph's side.
        manager->addStoredTrace (false, trace);
        ASSERT_TRUE (live().getGraph()->addTrace ("ViewLive", trace));
        ids.add (trace->getId());
    }

    // Counts finished toggles. Removal i waits for i of them: removal 5 starts once toggles 0 to 4
    // are done and so runs alongside toggle 5.
    std::atomic<int> toggled { 0 };
    std::thread remover ([&]
    {
        // One removal per toggle, so that both sides keep meeting.
        for (int i = 0; i < toggles; ++i)
        {
            while (toggled.load() < i)
                std::this_thread::yield();
            manager->removeTraceById (ids[i]);
        }
    });
    // Nothing in this loop may return early, for example through an ASSERT: destroying a
    // std::thread that was not joined ends the process.
    for (int i = 0; i < toggles; ++i)
    {
        // Even steps show the plot and odd ones hide it. The last step is 999, so the plot ends up
        // hidden, as checked below.
        live().setLiveIRVisible (i % 2 == 0, 4);
        ++toggled;
    }
    // A deadlock would show as a hang in the loop above or at this join, not as a failed
    // expectation.
    remover.join();
    vantor::test::runMessageLoopFor (50);   // the removals' change messages
    EXPECT_TRUE (liveView().getTraceNames (false).isEmpty()) << "every stored trace left the graph";
    EXPECT_FALSE (liveView().hasLiveImpulsePlot()) << "the last toggle hid it";
}
