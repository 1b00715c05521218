#pragma once

#include <juce_core/juce_core.h>

class CGraphPlot;

/** Plot-listener calls made while a frame is drawn. The listeners are user-interface objects
    of the message thread, and the render thread holds the graph's, the view's and the plot's
    locks: the calls are queued on the drawing thread and, once its frame's locks are released,
    posted to the message thread in the order they were made. A call whose plot has gone by
    then is dropped. */
class PlotNotifications
{
public:
    enum Type : int
    {
        plotChanged = 0,
        tracePicked = 1,
        traceOffsetDragged = 2
    };

    /** Queues one call on the calling thread's list. */
    static void queue (CGraphPlot& plot, int type, int reason, const juce::String& traceId, float offsetDb);
    /** Posts the calls queued on this thread to the message thread; call with no graph, view
        or plot lock held. */
    static void post();
    /** Calls queued on this thread and not yet posted. */
    static int pendingCount();
};
