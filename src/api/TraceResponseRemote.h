#pragma once

#include "api/RemoteFedTrace.h"
#include "traces/CTraceResponse.h"

/** The live transfer-function trace of a remote-fed measurement: the server's current
    magnitude, phase and coherence of that measurement, fetched on the connection's worker while
    a graph draws the trace (update never waits on the network).

    Each update takes the newest reply as the trace's data set: a point whose magnitude is the
    reply's invalid value (or not a number) is blanked, and a 0 Hz point (never drawn) is put in
    front, as a transfer function's bins begin. The server sends its data unsmoothed and the
    trace smooths them with the measurement's smoothing, as a local one does, so copies keep
    their smoothing. Copies (clone, the data manager's refresh of a stored copy) keep the data
    last fetched and have no connection; they save like any transfer function. */
class TraceResponseRemote : public RemoteFedTrace<CTraceResponse>
{
public:
    /** Live, fed by the worker of the connection (neither owned; both outlive the trace). */
    TraceResponseRemote (IApiConnection& connection, ApiConnectionWorker& worker, const juce::String& group,
                         const juce::String& measurement, const juce::String& traceId, const juce::String& name);
    /** An unconnected copy, to be filled by copyFrom. */
    TraceResponseRemote();

    /** An unconnected copy of the data last fetched. */
    std::unique_ptr<ITrace> clone() override;

    /** Becomes an unconnected copy of the source with the data it last fetched. */
    void copyFrom (TraceResponseRemote& source);

private:
    void takeData (const RemoteTraceData& data, const RemoteTraceFeed::Format& format) override;
    /** A capture is smoothed like the trace. */
    void adjustCapture (ITrace& capture) override;
};
