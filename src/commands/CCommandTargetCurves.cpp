/*
 * Finds the graph and view, optionally changes and stores the visibility of the target curves,
 * then reloads them from the library. The reload happens whether or not visibility was to change.
 */
#include "commands/CCommandTargetCurves.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/ScopedPlotLookup.h"

void CCommandTargetCurves::reset()
{
    viewName.clear();
    toggle = show = applyVisibility = false;
}

bool CCommandTargetCurves::execute()
{
    auto* registry = CGraphMgr::getInstance();
    const auto name = viewName.trim();
    auto* graph = name.isEmpty() ? registry->findGraph ("ActiveGraph") : registry->findGraphWithView (name);
    if (graph == nullptr)
        return false;
    ScopedPlotLookup view (*graph, name.isEmpty() ? juce::String ("ActiveView") : name);
    if (! view)
        return false;

    // Without applyVisibility, toggle and show have no effect.
    if (applyVisibility)
    {
        // The result goes into show, so the view and the stored setting receive the same value.
        if (toggle)
            show = ! view->areTargetCurvesShown();
        view->setTargetCurvesShown (show);
        ConfigStore::getInstance()->setValue ({ ConfigKeys::Global::section }, ConfigKeys::Global::targetCurves, show ? "1" : "0");
    }

    view->loadTargetCurvesFromLibrary();
    return true;
}
