#include "graph/ScopedPlotLookup.h"

#include "graph/CGraph.h"

ScopedPlotLookup::ScopedPlotLookup (CGraph& graph, const juce::String& viewName)
    : graphLock (graph.getLock()), view (graph.findView (viewName))
{
}
