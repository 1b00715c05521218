#pragma once

#include "graph/ScopedPlotLookup.h"

/** Holds a graph's lock and its active view (the view "ActiveView" names; null when the graph
    has none) for its lifetime: commands and panels act on the view the user works in. */
class ActiveGraphViewLock : public ScopedPlotLookup
{
public:
    explicit ActiveGraphViewLock (CGraph& graph);
};
