#include "graph/ActiveGraphViewLock.h"

ActiveGraphViewLock::ActiveGraphViewLock (CGraph& graph)
    : ScopedPlotLookup (graph, "ActiveView")
{
}
