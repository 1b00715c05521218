/*
 * Applies a stored view preset to the shown window and begins storing the current plot layout as
 * one. Applying goes from mode view to layout to plots, since each step acts on what the one
 * before has shown. Capturing only checks the layout and opens the dialog; the rest is left to the
 * modal callback.
 */
#include "ui/main/ViewAdjuster.h"

#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "graph/GraphViewController.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/CaptureViewHandler.h"
#include "ui/main/CNewViewDlg.h"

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
    else if (isLiveView())
    {
        // The live view's flag is set before it is left; the impulse view, always standard,
        // is not sent through the live view and back.
        setStandardView (view->isStandardView());
        showImpulseView();
    }
    if (! view->isStandardView())
        return;

    // The impulse view keeps its overview plot in position 0.
    const int offset = view->getMode() == CView::impulseMode ? 1 : 0;
    // Asked for only after the mode switch, as the controller belongs to the mode view that shows
    // now.
    auto* controller = getGraphViewController();
    if (controller == nullptr)
        return;
    // An impulse preset with two plots gives three plots, its kinds going to positions 1 and 2; a
    // live one fills 0 and 1.
    controller->setNumPlots (view->getNumPlots() + offset);
    for (int i = 0; i < view->getNumPlots(); ++i)
        controller->setPlotKindAt (view->getPlots()[(size_t) i], i + offset);
}

int ViewAdjuster::captureView (int slot)
{
    // If the search gives a negative slot, slot 0 is offered.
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
    // The modal manager owns the handler and deletes the dialog once it is dismissed.
    dialog->enterModalState (true, new CaptureViewHandler (*dialog, *graph), true);
    return dialogOpened;
}
