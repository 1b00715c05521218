/*
 * Finds the active plot, maps its kind to a preset table and zooms the plot to the chosen entry's
 * range. A requested reset is handled before the preset lookup, so presetIndex plays no part in
 * it.
 */
#include "commands/CCommandZoom.h"

#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "commands/ZoomPresets.h"

void CCommandZoom::reset()
{
    presetIndex = 0;
    resetZoom = false;
}

int CCommandZoom::presetTypeForPlotKind (int plotKind)
{
    if (plotKind >= 4 && plotKind <= 6)
        return ZoomPreset::relativeTime;       // live impulse responses, centred on 0
    // Kind 10 is not in this group and uses the frequency table, as do kinds below 4 or above 12.
    if ((plotKind >= 7 && plotKind <= 9) || plotKind == 11 || plotKind == 12)
        return ZoomPreset::absoluteTime;
    return ZoomPreset::frequency;
}

bool CCommandZoom::execute()
{
    auto* graph = CGraphMgr::getInstance()->findGraph ("ActiveGraph");
    if (graph == nullptr)
        return false;
    const ActiveGraphViewLock view (*graph);
    auto* plot = view ? view->getActivePlot() : nullptr;
    if (plot == nullptr)
        return false;

    if (resetZoom)
    {
        plot->resetZoom();
        return false;
    }
    ZoomPreset preset;
    // An index outside the table ends here, before the view is touched.
    if (! getZoomPreset (presetTypeForPlotKind (plot->getKind()), preset, presetIndex))
        return false;
    view->zoomPlotTo (plot->getName(), preset.start, preset.stop);
    return true;
}
