/*
 * Steps the active graph's view through its traces, passing the direction inverted because
 * cycleTraces takes true for backward; a blank plot name means the active view.
 */
#include "commands/CCommandCycleTraces.h"

#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

void CCommandCycleTraces::reset()
{
    forward = true;
    plotName.clear();
}

bool CCommandCycleTraces::execute()
{
    auto* graph = CGraphMgr::getInstance()->findGraph ("ActiveGraph");
    if (graph == nullptr)
        return false;
    auto viewName = plotName.trim();
    if (viewName.isEmpty())
        viewName = "ActiveView";
    graph->cycleTraces (viewName, ! forward);
    return true;
}
