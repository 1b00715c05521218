/*
 * Calls queued while drawing gather in a list owned by the calling thread, and post() hands that
 * list over as one asynchronous batch, so it must run on the thread that queued them.
 */
#include "graph/PlotNotifications.h"

#include "graph/CGraphPlot.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace
{
struct Call
{
    juce::WeakReference<CGraphPlot> plot;
    int type = 0;
    int reason = 0;
    juce::String traceId;
    float offsetDb = 0.0f;
};

std::vector<Call>& pendingCalls()
{
    // Each drawing thread keeps its own list: frames of several graphs never mix.
    thread_local std::vector<Call> calls;
    return calls;
}
}

void PlotNotifications::queue (CGraphPlot& plot, int type, int reason, const juce::String& traceId, float offsetDb)
{
    pendingCalls().push_back ({ juce::WeakReference<CGraphPlot> (&plot), type, reason, traceId, offsetDb });
}

int PlotNotifications::pendingCount() { return (int) pendingCalls().size(); }

void PlotNotifications::post()
{
    auto& calls = pendingCalls();
    if (calls.empty())
        return;
    auto batch = std::make_shared<std::vector<Call>> (std::move (calls));
    // A moved-from vector is valid but its contents are unspecified: clearing it makes sure the
    // next frame starts with an empty list.
    calls.clear();
    juce::MessageManager::callAsync ([batch]
    {
        for (const auto& call : *batch)
            if (auto* plot = call.plot.get())
                plot->deliverNotification (call.type, call.reason, call.traceId, call.offsetDb);
    });
}
