/*
 * Captures the front trace as a comparison curve or switches the comparison, once the active plot
 * has proved to be a transfer function. Capture comes before toggle and toggle before set, so one
 * run does one of them.
 */
#include "commands/CCommandQuickCompare.h"

#include "data/CDataMgr.h"
#include "dsp/CWeighting.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

void CCommandQuickCompare::reset()
{
    capture = toggle = set = show = false;
}

bool CCommandQuickCompare::execute()
{
    if (! capture && ! toggle && ! set)
        return false;
    auto* graph = CGraphMgr::getInstance()->findGraph ("ActiveGraph");
    if (graph == nullptr)
        return false;
    const ActiveGraphViewLock view (*graph);
    auto* plot = view ? view->getActivePlot() : nullptr;
    if (plot == nullptr || ! plot->isTransferFunction())
        return false;

    auto* manager = CDataMgr::getInstance();
    if (capture)
    {
        const auto front = graph->getFrontTrace();
        if (front == nullptr || ! ITrace::isResponseFamily (front->getKind()))
            return false;
        auto curve = std::make_unique<CWeighting>();
        if (! curve->fromTrace ("Quick Compare", *front))
            return false;
        // Inverted before the handover, because the move gives the curve to the data manager.
        curve->setInverted (true);
        return manager->setQuickCompareCurve (std::move (curve));
    }

    if (toggle)
    {
        const juce::ScopedLock sl (manager->getLock());
        // Toggle overwrites show with the opposite of the present state; plain set uses the
        // caller's value.
        show = ! manager->isQuickCompareOn();
    }
    return manager->setQuickCompare (show);
}
