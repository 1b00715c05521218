/*
 * Turns the layout a graph is showing into a user preset once the naming dialog closes, building
 * the whole preset first and touching the stored slot only after the last check has passed.
 */
#include "ui/main/CaptureViewHandler.h"

#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "ui/main/CNewViewDlg.h"
#include "ui/main/CViewMgr.h"

CaptureViewHandler::CaptureViewHandler (CNewViewDlg& dialogToRead, CGraph& graphToCapture)
    : dialog (&dialogToRead), graph (&graphToCapture)
{
}

void CaptureViewHandler::modalStateFinished (int result)
{
    // Both are safe pointers, so a dialog or graph deleted while the modal state ran ends the
    // capture here.
    if (result != 0 || dialog == nullptr || graph == nullptr)
        return;
    auto* manager = CViewMgr::getInstance();
    const auto name = dialog->getViewName();
    if (! manager->isNameFree (name))
        return;

    CView view (name);
    {
        // Held only for this block, so the view is released before the manager changes its
        // presets.
        const ActiveGraphViewLock active (*graph);
        if (! active || active->getShownPlots().empty())
            return;
        view.setMode (active->getName() == "ViewLive" ? CView::liveMode : CView::impulseMode);
        for (auto* plot : active->getShownPlots())
        {
            const int kind = plot->getKind();
            const bool liveImpulse = kind >= CGraphPlot::liveImpulseLinearKind && kind <= CGraphPlot::liveImpulseEtcKind;
            if (! liveImpulse && kind != CGraphPlot::impulseMasterKind)
                view.addPlot (kind);
        }
    }
    // A layout of only live IR or overview plots would leave the slot empty: the preset there
    // stays.
    if (view.getNumPlots() == 0)
        return;
    const int slot = dialog->getSlot();
    manager->deleteView (slot);
    manager->setView (view, slot);
}
