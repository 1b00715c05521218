#pragma once

#include "traces/CTraceFile.h"
#include "traces/ITrace.h"

#include <memory>

/** What a remote-fed measurement (CMeasurement::isRemoteFed) does through its server that the
    data manager asks of it, beside starting and stopping: its live traces, captures of them and
    the reset of its averages. The remote API's measurement implements it. */
class IRemoteMeasurement
{
public:
    virtual ~IRemoteMeasurement() = default;

    /** The measurement's live trace, fed by its server: a spectrum for trace kinds 1 and 4, a
        transfer function for 2 and 8, as the measurement's kind allows; null otherwise. */
    virtual std::shared_ptr<ITrace> makeRemoteTrace (const juce::String& traceId, const juce::String& label, int traceKind) = 0;
    /** A capture of the live trace made by the server, read into a new stored trace (its comment
        the server's id of it); null when the server gave nothing. Waits for the server. */
    virtual std::shared_ptr<ITrace> captureRemote (ITrace& liveTrace, const juce::String& name,
                                                   const CTraceFile::TraceIdMaker& makeTraceId) = 0;
    /** Sent later, like a start; false when there is no server to send it to. */
    virtual bool resetRemoteAverages() = 0;
};
