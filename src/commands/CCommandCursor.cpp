/*
 * Runs one of two kinds of command: a cursor move on the active view, which needs an active graph,
 * or a tracking change, which is written to the configuration and then passed to the open views.
 * Moves are tested first, so a move flag set together with a tracking flag wins.
 */
#include "commands/CCommandCursor.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/ScopedPlotLookup.h"

namespace
{
/** The live view and the impulse view, wherever they are, take the tracking mode. */
void applyTracking (bool locked, bool tracks)
{
    // A view that is not open is skipped; the stored key still holds the choice.
    auto* registry = CGraphMgr::getInstance();
    for (const auto* viewName : { "ViewLive", "ViewImpulse" })
        if (auto* graph = registry->findGraphWithView (viewName))
            if (ScopedPlotLookup view (*graph, viewName); view)
                view->setCursorTracking (locked, tracks);
}
}

void CCommandCursor::reset()
{
    toPeak = clearCursor = moveLeft = moveRight = false;
    toggleFreeTracking = toggleLockedTracking = setFreeTracking = setLockedTracking = tracks = false;
}

bool CCommandCursor::execute()
{
    if (toPeak || clearCursor || moveLeft || moveRight)
    {
        auto* graph = CGraphMgr::getInstance()->findGraph ("ActiveGraph");
        if (graph == nullptr)
            return false;
        if (ScopedPlotLookup view (*graph, "ActiveView"); view)
        {
            if (toPeak)
                view->snapPeak();
            else if (clearCursor)
                view->clearLockedCursors();
            else
                view->stepSnappedPoint (moveRight ? 1 : -1);
        }
        return false;
    }

    // The tracking choices are stored, with or without a graph open; open views follow them.
    const ConfigStore::Path global { ConfigKeys::Global::section };
    auto* store = ConfigStore::getInstance();
    if (toggleFreeTracking || toggleLockedTracking)
    {
        const juce::String key = toggleFreeTracking ? ConfigKeys::Global::freeCursor : ConfigKeys::Global::freeLocked;
        bool stored = false;
        // The default differs by cursor: a missing key reads as false for the free cursor (it
        // tracks) and true for the locked one (it does not).
        store->getBool (global, key, stored, ! toggleFreeTracking);
        store->setValue (global, key, stored ? "0" : "1");
        // The old stored value is also the new tracking state, as the key has the opposite sense.
        // Free cursor without a key: stored is false, "1" is written and tracking goes off.
        applyTracking (toggleLockedTracking, stored);
        return true;
    }
    if (setFreeTracking || setLockedTracking)
    {
        const juce::String key = setFreeTracking ? ConfigKeys::Global::freeCursor : ConfigKeys::Global::freeLocked;
        store->setValue (global, key, tracks ? "0" : "1");
        applyTracking (setLockedTracking, tracks);
        return true;
    }
    return false;
}
