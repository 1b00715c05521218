// The live view's multi-spectrum layout with its solo plot and kept preferred plots, and its
// answers to the in-graph widgets, in a real top-level window on the JACK dummy server.

#include "LiveViewFixture.h"

#include "app/ConfigStore.h"
#include "graph/CGraphPlot.h"
#include "graph/CWidgetView.h"
#include "graph/GraphViewBuilders.h"
#include "graph/IWidget.h"

using namespace vantor::test;

namespace
{
/** Kinds of the active view's shown plots, top to bottom. */
std::vector<int> shownKinds (CGraph& graph)
{
    std::vector<int> kinds;
    const ActiveGraphViewLock view (graph);
    if (view)
        for (auto* plot : view->getShownPlots())
            kinds.push_back (plot->getKind());
    return kinds;
}

int activeViewMode (CGraph& graph)
{
    const ActiveGraphViewLock view (graph);
    return view ? view->getMode() : 0;
}

/** The name of the shown plot at that index. */
juce::String shownPlotName (CGraph& graph, int index)
{
    const ActiveGraphViewLock view (graph);
    const auto shown = view ? view->getShownPlots() : std::vector<CGraphPlot*>();
    return index < (int) shown.size() ? shown[(size_t) index]->getName() : juce::String();
}

/** Ids of the traces the shown plot at that index draws. */
juce::StringArray tracesOfShownPlot (CGraph& graph, int index)
{
    juce::StringArray ids;
    const ActiveGraphViewLock view (graph);
    const auto shown = view ? view->getShownPlots() : std::vector<CGraphPlot*>();
    if (index >= (int) shown.size())
        return ids;
    bool front = false;
    if (const auto* traces = view->getTracesForPlot (*shown[(size_t) index], front))
        for (const auto& trace : *traces)
            ids.add (trace->getId());
    return ids;
}
}

class LiveViewLayout : public LiveViewFixture
{
};

TEST_F (LiveViewLayout, MultiSpectrumSoloAndTheKeptPreferredPlots)
{
    const juce::StringArray ids { createSpectrum ("A"), createSpectrum ("B"), createSpectrum ("C"), createSpectrum ("Idle") };
    for (const auto& id : ids)
        ASSERT_TRUE (id.isNotEmpty());
    // The plots the user had chosen; "Idle" never runs.
    const int chosen[] = { 2, 1, 2, 2 };
    for (int i = 0; i < 4; ++i)
        live (ids[i])->setPreferredPlot (chosen[i]);

    auto& host = openLiveView ("Live view multi-spectrum");
    auto& view = host.view;
    auto& graph = *view.getGraph();
    ASSERT_TRUE (switchGenerator (true));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (manager().startMeasurement (ids[i]), "");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getTraceNames().size() >= 3; }, 10000))
        << "the rows put the running spectra's traces into the graph";

    // Standard layout: Return is passed on, setMultiSpectrumMode (true) does nothing.
    view.setMultiSpectrumMode (true);
    EXPECT_TRUE (view.isStandardLayout());
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    view.setMultiSpectrumMode (false);
    EXPECT_FALSE (view.isStandardLayout());
    EXPECT_EQ (activeViewMode (graph), 2);
    EXPECT_EQ (shownKinds (graph), (std::vector<int> { 0, 0, 0 })) << "one spectrum plot per running spectrum";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (live (ids[i])->getPreferredPlot(), i + 1);
    EXPECT_EQ (live (ids[3])->getPreferredPlot(), 2) << "a spectrum that does not run keeps its plot";

    // B stops; the layout is rebuilt with two plots: A on 1, C on 2.
    ASSERT_TRUE (manager().stopMeasurement (ids[1]));
    EXPECT_FALSE (view.refreshGroup());
    EXPECT_EQ (shownKinds (graph), (std::vector<int> { 0, 0 }));
    EXPECT_EQ (live (ids[0])->getPreferredPlot(), 1);
    EXPECT_EQ (live (ids[2])->getPreferredPlot(), 2);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > 2; }, 10000));

    // Return on plot 2 solos C, the third listed spectrum, and hides every bar.
    const auto secondPlot = shownPlotName (graph, 1);
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, secondPlot), [&] {
        const ActiveGraphViewLock active (graph);
        return active && active->getActivePlot() != nullptr && active->getActivePlot()->getName() == secondPlot;
    }));
    ASSERT_TRUE (keyUntil ("Return", [&] { return view.isSoloPlot(); }));
    EXPECT_EQ (shownKinds (graph), (std::vector<int> { 0 }));
    const auto cTraces = manager().findGroup ("Tab")->findMeasurementById (ids[2])->getTraceIds();
    const auto soloTraces = tracesOfShownPlot (graph, 0);
    ASSERT_EQ (soloTraces.size(), 1);
    EXPECT_TRUE (cTraces.contains (soloTraces[0])) << "the solo plot shows C";
    EXPECT_FALSE (view.isDataBarVisible());
    EXPECT_FALSE (view.getControlBar().isVisible());
    EXPECT_FALSE (host.commandBarShown);
    juce::var tabBar;
    host.windowModel.getProperty (IWindowModel::showTabBar, tabBar);
    EXPECT_FALSE ((bool) tabBar);
    EXPECT_TRUE (screenshot ("live-view-solo").isValid());

    // Escape puts every bar back and the two plots, plot 2 active.
    ASSERT_TRUE (keyUntil ("Escape", [&] { return ! view.isSoloPlot(); }));
    EXPECT_TRUE (view.isDataBarVisible());
    EXPECT_TRUE (view.getSpectrumDataBar().isVisible());
    EXPECT_TRUE (view.getControlBar().isVisible());
    EXPECT_TRUE (host.commandBarShown);
    host.windowModel.getProperty (IWindowModel::showTabBar, tabBar);
    EXPECT_TRUE ((bool) tabBar);
    EXPECT_EQ (shownKinds (graph), (std::vector<int> { 0, 0 }));
    {
        const ActiveGraphViewLock active (graph);
        ASSERT_TRUE (active && active->getActivePlot() != nullptr);
        EXPECT_EQ (active->getShownIndex (active->getActivePlot()->getName()), 1);
    }
    // Escape without a solo plot is passed on.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));

    // Back to the standard layout: every spectrum that ran on entering has its own plot back.
    view.setMultiSpectrumMode (true);
    EXPECT_TRUE (view.isStandardLayout());
    EXPECT_EQ (activeViewMode (graph), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (live (ids[i])->getPreferredPlot(), chosen[i]) << ids[i];
    EXPECT_NE (graph.findView ("ViewLive"), nullptr);
    manager().stopAllMeasurements();
}

TEST_F (LiveViewLayout, WithOnlyLiveAveragesTheMultiSpectrumLayoutHasOnePlot)
{
    ASSERT_TRUE (manager().createLiveAverage (0, "Tab", "Average"));
    auto& host = openLiveView ("Live view averages only");
    auto& graph = *host.view.getGraph();
    host.view.setMultiSpectrumMode (false);
    EXPECT_EQ (activeViewMode (graph), 2);
    EXPECT_EQ (shownKinds (graph), (std::vector<int> { 0 }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > 2; }, 10000)) << "the layout draws";
    host.view.setMultiSpectrumMode (true);
    EXPECT_EQ (activeViewMode (graph), 1);
}

TEST_F (LiveViewLayout, TheWidgetsPostPlotCommandsAndSetTheBlanking)
{
    auto& host = openLiveView ("Live view widgets");
    auto& view = host.view;
    auto& graph = *view.getGraph();
    showPlots (view, { CGraphPlot::spectrumKind, CGraphPlot::spectrographKind });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graph.getFrameCount() > 1; }, 10000));
    // The user works in the spectrum plot: a press on its selector activates it first.
    ASSERT_TRUE (clickUntil (graph, centreOfPlot (graph, "Spectrum1"), [&] {
        const ActiveGraphViewLock active (graph);
        return active && active->getActivePlot() != nullptr && active->getActivePlot()->getName() == "Spectrum1";
    }));

    std::shared_ptr<IWidget> choice, low, high, blanking, magnitudeChoice;
    {
        const ActiveGraphViewLock active (graph);
        choice = active->findPlot ("Spectrum1")->findWidget (GraphViewWidgets::viewChoice);
        low = active->findPlot ("Spectrum1")->findWidget (GraphViewWidgets::spectroMinSlider);
        high = active->findPlot ("Spectrum1")->findWidget (GraphViewWidgets::spectroMaxSlider);
        blanking = active->findPlot ("Magnitude1")->findWidget (GraphViewWidgets::coherenceSlider);
    }
    ASSERT_TRUE (choice != nullptr && low != nullptr && high != nullptr && blanking != nullptr);

    // "Magnitude" chosen on the spectrum plot's selector: the posted command makes it one.
    auto* selector = dynamic_cast<CWidgetView*> (choice.get());
    ASSERT_NE (selector, nullptr);
    selector->menuItemChosen (juce::PopupMenu(), selector->getItems().indexOf ("Magnitude") + 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! shownKinds (graph).empty() && shownKinds (graph)[0] == CGraphPlot::magnitudeKind; }))
        << "the selector's plot shows a magnitude";

    // The spectrograph range with "Min" above "Max": posted with the two swapped, the command
    // stores the range the spectrographs start with.
    const auto stored = [] (const char* key)
    {
        float value = 0.0f;
        ConfigStore::getInstance()->getFloat ({ "SettingsSpec" }, key, value, 1.0f);
        return value;
    };
    low->setValueY (-20.0, false);
    high->setValueY (-90.0, false);
    view.widgetChanged (low.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return stored ("SpectroMin") == -90.0f && stored ("SpectroMax") == -20.0f; }));

    // A range widget whose plot has not both limits does nothing.
    ConfigStore::getInstance()->setValue ({ "SettingsSpec" }, "SpectroMin", "-70.00");
    CWidgetView lonely ("SpectroRangeMin", "Magnitude1");
    view.widgetChanged (&lonely);
    runMessageLoopFor (200);
    EXPECT_EQ (stored ("SpectroMin"), -70.0f);

    // Another selector text does nothing.
    CWidgetView unknown (GraphViewWidgets::viewChoice, "Spectrum1");
    unknown.setItems ({ "RTA", "Waterfall" }, 0);
    unknown.addListener (&view);
    unknown.menuItemChosen (juce::PopupMenu(), 2);
    runMessageLoopFor (200);
    EXPECT_EQ (shownKinds (graph)[0], CGraphPlot::magnitudeKind);
    unknown.removeListener (&view);

    // The coherence-blanking slider reaches the data manager.
    blanking->setValueY (0.4, false);
    view.widgetChanged (blanking.get());
    EXPECT_FLOAT_EQ (manager().getAnalysisSettings().coherenceBlanking, 0.4f);
}
