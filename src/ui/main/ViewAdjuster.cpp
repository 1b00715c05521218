#include "ui/main/ViewAdjuster.h"

#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "graph/GraphViewController.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/CNewViewDlg.h"

namespace
{
bool isLiveImpulseKind (int kind)
{
    return kind >= CGraphPlot::liveImpulseLinearKind && kind <= CGraphPlot::liveImpulseEtcKind;
}

/** Stores the shown layout of the graph's active view under the name the "New View" dialog
    gives, in the slot chosen there. */
class CaptureViewHandler : public juce::ModalComponentManager::Callback
{
public:
    CaptureViewHandler (CNewViewDlg& dialogToRead, CGraph& graphToCapture)
        : dialog (&dialogToRead), graph (&graphToCapture) {}

    void modalStateFinished (int result) override
    {
        if (result != 0 || dialog == nullptr || graph == nullptr)
            return;
        auto* manager = CViewMgr::getInstance();
        const auto name = dialog->getViewName();
        if (! manager->isNameFree (name))
            return;

        CView view (name);
        {
            const ActiveGraphViewLock active (*graph);
            if (! active || active->getShownPlots().empty())
                return;
            view.setMode (active->getName() == "ViewLive" ? CView::liveMode : CView::impulseMode);
            for (auto* plot : active->getShownPlots())
                if (const int kind = plot->getKind(); ! isLiveImpulseKind (kind) && kind != CGraphPlot::impulseMasterKind)
                    view.addPlot (kind);
        }
        // A layout of only live IR or overview plots would leave the slot empty: the preset
        // there stays.
        if (view.getNumPlots() == 0)
            return;
        const int slot = dialog->getSlot();
        manager->deleteView (slot);
        manager->setView (view, slot);
    }

private:
    juce::Component::SafePointer<CNewViewDlg> dialog;
    juce::Component::SafePointer<CGraph> graph;
};
}

void ViewAdjuster::applyView (int slot)
{
    auto view = CViewMgr::getInstance()->getView (slot);
    if (view == nullptr || ! canApplyView (slot))
        return;

    if (view->getMode() == CView::liveMode)
    {
        if (! isLiveView())
            showLiveView();
        setStandardView (view->isStandardView());
    }
    else
    {
        setStandardView (view->isStandardView());
        if (isLiveView())
            showImpulseView();
    }
    if (! view->isStandardView())
        return;

    // The impulse view keeps its overview plot in position 0.
    const int offset = view->getMode() == CView::impulseMode ? 1 : 0;
    auto* controller = getGraphViewController();
    if (controller == nullptr)
        return;
    controller->setNumPlots (view->getNumPlots() + offset);
    for (int i = 0; i < view->getNumPlots(); ++i)
        controller->setPlotKindAt (view->getPlots()[(size_t) i], i + offset);
}

int ViewAdjuster::captureView (int slot)
{
    if (slot < 0)
        slot = juce::jmax (0, CViewMgr::getInstance()->findFreeSlot());

    auto* controller = getGraphViewController();
    auto* graph = controller != nullptr ? controller->getGraphMgr().findGraph ("ActiveGraph") : nullptr;
    if (graph == nullptr)
        return nothingCaptured;
    {
        const ActiveGraphViewLock active (*graph);
        if (! active)
            return nothingCaptured;
        if (active->getMode() != 1)
            return notStandardLayout;
    }

    auto* dialog = new CNewViewDlg ({}, slot);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->enterModalState (true, new CaptureViewHandler (*dialog, *graph), true);
    return dialogOpened;
}
