/*
 * Changes the active view of one graph. Each operation takes an ActiveGraphViewLock, tests whether
 * it holds a view and leaves the view alone if there is none. Work that also needs the data
 * manager is cut into steps: read from the view under the lock, release it, call the data manager,
 * then lock and test again before touching the view. That order matters because the data manager
 * takes its own lock before a graph's, so calling it with the graph locked could deadlock.
 */
#include "graph/GraphViewController.h"

#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphView.h"
#include "data/CDataMgr.h"
#include "traces/ITrace.h"
#include "traces/WeightingCurveLibrary.h"

#include <atomic>

namespace
{
// Counts up and never down, so the number of a deleted controller is not given out again.
std::atomic<int> controllerCount { 0 };

bool isLiveImpulseKind (int kind) { return kind >= 4 && kind <= 6; }

const char* const decayPlots[] { "IRLog1", "IRLog2", "IRETC1", "IRETC2" };
}

GraphViewController::GraphViewController (const juce::String& name)
    : graph (std::make_unique<CGraph> (juce::String (++controllerCount) + ":" + name))
{
    registry.addGraph (graph.get());
    CGraphMgr::getInstance()->addGraph (graph.get());
}

GraphViewController::~GraphViewController()
{
    // Reset while the registry member is still alive, since the graph leaves it on deletion.
    graph.reset();
}

void GraphViewController::setNumPlots (int n)
{
    ActiveGraphViewLock view (*graph);
    if (view)
        view->setNumPlots (n);
}

void GraphViewController::setPlotKindAt (int kind, int index)
{
    if (index < 0)
        return;
    ActiveGraphViewLock view (*graph);
    if (view)
        view->setPlotKindAt (kind, index);
}

void GraphViewController::setLiveIRVisible (bool on, int kind)
{
    // The data manager takes traces out of graphs under its own lock (data manager, then
    // graph): it is switched here with no graph lock held.
    bool shown = false;
    {
        ActiveGraphViewLock view (*graph);
        if (! view)
            return;
        // With neither a magnitude (2) nor a phase (3) plot shown, a request to switch on is
        // handled as off.
        shown = on && (view->hasPlotOfKind (2) || view->hasPlotOfKind (3));
    }
    CDataMgr::getInstance()->setLiveIREnabled (shown);

    // The view may have changed while the lock was free, so it is fetched and tested afresh.
    ActiveGraphViewLock view (*graph);
    if (! view)
        return;
    view->setLiveIRVisible (shown);
    if (! shown)
        return;
    const std::pair<int, const char*> liveImpulsePlots[] { { 4, "LIRLIN" }, { 5, "LIRLOG" }, { 6, "LIRETC" } };
    for (const auto& [plotKind, name] : liveImpulsePlots)
        if (view->hasPlotOfKind (plotKind))
        {
            // Just the first live impulse kind found is switched: with kind 4 shown and 5 wanted,
            // the call is setPlotKindByName (5, "LIRLIN"). A kind outside 4 to 6 leaves the plot
            // as it is.
            if (kind != plotKind && isLiveImpulseKind (kind))
                view->setPlotKindByName (kind, name);
            return;
        }
}

void GraphViewController::setImpulseDecayOverlay (bool on)
{
    ActiveGraphViewLock view (*graph);
    if (view)
        for (const auto* name : decayPlots)
            view->setPlotDecayOverlay (on, name);
}

void GraphViewController::setImpulseDecayOnly (bool on)
{
    ActiveGraphViewLock view (*graph);
    if (view)
        for (const auto* name : decayPlots)
            view->setPlotDecayOnly (on, name);
}

void GraphViewController::clearTraces() {}

void GraphViewController::restoreTrace (const juce::String&, int, float, const juce::String&, bool) {}

void GraphViewController::refreshCapturedTraces()
{
    juce::StringArray ids;
    {
        ActiveGraphViewLock view (*graph);
        if (! view)
            return;
        ids = view->getTraceNames (false);
    }
    // The data manager is asked with no graph lock held (its own lock comes first).
    auto* manager = CDataMgr::getInstance();
    for (const auto& id : ids)
    {
        const auto source = manager->findTrace (id);
        if (source == nullptr || source->getOrigin() == ITrace::live)
            continue;
        const auto shown = graph->findTrace (id);
        // The graph usually shows the data manager's own trace: nothing to copy then.
        if (shown == nullptr || shown == source)
            continue;
        // Read before the copy and put back after it, so these settings survive whatever the copy
        // writes to the trace.
        const auto weightingName = shown->getWeightingName();
        const float offset = shown->getDbOffset();
        const int preferredPlot = shown->getPreferredPlot();
        const bool inverted = shown->isInverted();
        manager->copyTraceData (*shown, *source);
        shown->setWeighting (weightingName.isEmpty() ? nullptr : WeightingCurveLibrary::getInstance()->findByName (weightingName));
        shown->setDbOffset (offset);
        // A preferred plot of 0 or less becomes 1.
        shown->setPreferredPlot (juce::jmax (1, preferredPlot));
        shown->setInverted (inverted);
    }
    ActiveGraphViewLock view (*graph);
    if (view)
        view->refreshTraceStacks();
}
