/*
 * Looks the view up under the graph's lock and requests the repaint before releasing it.
 */
#include "graph/ScopedPlotLookup.h"

#include "graph/CGraph.h"

ScopedPlotLookup::ScopedPlotLookup (CGraph& lookedUp, const juce::String& viewName)
    : graph (lookedUp), graphLock (lookedUp.getLock()), view (lookedUp.findView (viewName))
{
}

ScopedPlotLookup::~ScopedPlotLookup()
{
    graph.repaintGraph();
}
