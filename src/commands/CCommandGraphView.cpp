/*
 * Stores the readout flags in the global section and then pushes them to the views of the
 * registered graphs. Writing to the store comes first, so the choice is kept even when no view is
 * open. The flags stay as they are after a run, so a caller reusing the command has to reset it.
 */
#include "commands/CCommandGraphView.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/ScopedPlotLookup.h"

#include <functional>

namespace
{
void forEveryView (const std::function<void (CGraphView&)>& apply)
{
    // Works from lists of names and looks each one up again, skipping a graph or view that can't
    // be found.
    auto* registry = CGraphMgr::getInstance();
    for (const auto& graphName : registry->getGraphNames())
        if (auto* graph = registry->findGraph (graphName))
            for (const auto& viewName : graph->getViewNames())
                if (ScopedPlotLookup view (*graph, viewName); view)
                    apply (*view.getView());
}

juce::String flagText (bool on) { return on ? "1" : "0"; }
}

void CCommandGraphView::reset()
{
    frequencyReadout = showWavelength = showNoteId = timeReadout = showDistance = false;
}

bool CCommandGraphView::execute()
{
    const ConfigStore::Path global { ConfigKeys::Global::section };
    auto* store = ConfigStore::getInstance();
    // Time wins when both readout flags are set, and the frequency options are then neither stored
    // nor applied.
    if (timeReadout)
    {
        store->setValue (global, ConfigKeys::Global::distance, flagText (showDistance));
        const bool distance = showDistance;
        forEveryView ([distance] (CGraphView& view) { view.setDistanceReadout (distance); });
        return true;
    }
    if (frequencyReadout)
    {
        store->setValue (global, ConfigKeys::Global::noteId, flagText (showNoteId));
        store->setValue (global, ConfigKeys::Global::wavelength, flagText (showWavelength));
        const bool note = showNoteId, wavelength = showWavelength;
        forEveryView ([note, wavelength] (CGraphView& view)
        {
            view.setNoteReadout (note);
            view.setWavelengthReadout (wavelength);
        });
        return true;
    }
    return false;
}
