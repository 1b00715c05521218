#pragma once

#include "api/RemoteFedTrace.h"
#include "traces/CTraceSpectrum.h"

/** The live spectrum trace of a remote-fed measurement: the server's current levels of that
    measurement, fetched on the connection's worker while a graph draws the trace (update never
    waits on the network).

    Each update takes the newest reply as the trace's data set (levels as powers, the server's
    bit depth, rate and FFT size), so drawing, banding, saving and copying work as for any
    spectrum. The server sends its levels unbanded (its requests carry "Band:0") and the trace
    bands them with the tab's banding like a local one: the same bands, and copies band
    alike. A weighting is not applied: the server's levels are shown as they are. Copies
    (clone, the data manager's refresh of a stored copy) keep their data and have no
    connection. */
class TraceSpectrumRemote : public RemoteFedTrace<CTraceSpectrum>
{
public:
    /** Live, fed by the worker of the connection (neither owned; both outlive the trace). */
    TraceSpectrumRemote (IApiConnection& connection, ApiConnectionWorker& worker, const juce::String& group,
                         const juce::String& measurement, const juce::String& traceId, const juce::String& name);
    /** An unconnected copy, to be filled by copyFrom. */
    TraceSpectrumRemote();

    bool hasData (int kind) override;
    /** Ignored: the server's levels are shown as they are. */
    void setWeighting (std::unique_ptr<IWeighting> weighting) override;
    juce::String getWeightingName() override;
    /** There is no peak hold. */
    const IBands* getPeakBands (bool raw) override;
    /** An unconnected copy; a connected source is asked for fresh data for it. */
    std::unique_ptr<ITrace> clone() override;

    /** Becomes an unconnected copy of the source: its names, banding and data, fresh from the
        server when the source is connected (its last data when that fails). */
    void copyFrom (TraceSpectrumRemote& source);

private:
    void takeData (const RemoteTraceData& data, const RemoteTraceFeed::Format& format) override;
    /** A capture is banded like the trace. */
    void adjustCapture (ITrace& capture) override;
};
