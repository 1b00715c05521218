#pragma once

#include "api/RemoteTraceFeed.h"
#include "api/client/IRemoteTrace.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceSpectrum.h"

#include <memory>
#include <vector>

/** The live spectrum trace of a remote-fed measurement: the server's current levels of that
    measurement, fetched on the connection's worker while a graph draws the trace (update never
    waits on the network).

    Each update takes the newest reply as the trace's data set (levels as powers, the server's
    bit depth, rate and FFT size), so drawing, saving and copying work as for any spectrum.
    With a banding the server bands the levels itself (the requests carry the banding's line)
    and the bands are the reply's points, each as wide as its fraction of an octave; without
    one the band list is empty. A weighting is not applied: the server's levels are shown as
    they are. Copies (clone, the data manager's refresh of a stored copy) keep their data and
    have no connection; they band locally like any stored spectrum. */
class TraceSpectrumRemote : public CTraceSpectrum,
                            public IRemoteTrace
{
public:
    /** Bands per reply point: centre f, edges f / 2^(1/2N) and f * 2^(1/2N), the level as power. */
    class RemoteBands : public IBands
    {
    public:
        /** Replaces the bands by one per point of the data (none for N = 0). */
        void rebuild (const RemoteTraceData& data, int bandsPerOctave);
        int size() const override { return (int) bands.size(); }
        const CBandOctave* getBand (int index) const override;
        bool findMaxValue (int& index, double& value) const override;
        bool findMinValue (int& index, double& value) const override;

    private:
        std::vector<CBandOctave> bands;
    };

    /** Live, fed by the worker of the connection (neither owned; both outlive the trace). */
    TraceSpectrumRemote (IApiConnection& connection, ApiConnectionWorker& worker, const juce::String& group,
                         const juce::String& measurement, const juce::String& traceId, const juce::String& name);
    /** An unconnected copy, to be filled by copyFrom. */
    TraceSpectrumRemote();

    /** Takes the newest data the worker fetched (and keeps them coming). */
    void update() override;
    bool isRemote() override { return true; }
    IApiConnection* getConnection() override;
    bool hasData (int kind) override;
    /** Ignored: the server's levels are shown as they are. */
    void setWeighting (std::unique_ptr<IWeighting> weighting) override;
    juce::String getWeightingName() override;
    /** Connected: the bands of the reply's points; a copy bands its levels locally. */
    const IBands* getBands (bool raw) override;
    /** There is no peak hold. */
    const IBands* getPeakBands (bool raw) override;
    /** An unconnected copy; a connected source is asked for fresh data for it. */
    std::unique_ptr<ITrace> clone() override;

    /** Becomes an unconnected copy of the source: its names, banding and data, fresh from the
        server when the source is connected (its last data when that fails). */
    void copyFrom (TraceSpectrumRemote& source);

    /** Has the server capture the measurement under the name and reads the trace file it sends
        back into a new stored trace (its comment the server's trace id, by which it is renamed
        and moved there); null without connection or when nothing came. Waits for the server. */
    std::shared_ptr<ITrace> captureRemote (const juce::String& name, const CTraceFile::TraceIdMaker& makeTraceId);

private:
    /** Under the lock: the data as the held data set and, connected, the bands. */
    void takeData (std::shared_ptr<const RemoteTraceData> data, const RemoteTraceFeed::Format& format);

    IApiConnection* connection = nullptr;
    std::shared_ptr<RemoteTraceFeed> feed;
    juce::uint64 seen = 0;
    std::shared_ptr<const RemoteTraceData> data;
    RemoteBands remoteBands;
};
