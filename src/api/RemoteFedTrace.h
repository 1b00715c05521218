#pragma once

#include "api/RemoteTraceFeed.h"
#include "api/client/IRemoteTrace.h"
#include "dsp/FftSizeLabels.h"
#include "engine/CDataSet.h"

#include <memory>

/** What a live trace of a remote-fed measurement adds to the local trace it draws like (a
    spectrum or a transfer function): the connection and the feed that the connection's worker
    keeps fresh while a graph draws the trace, an update that takes the newest reply and never
    waits on the network, and the server's capture of the measurement.

    The kind turns a reply into its data set (takeData) and gives a capture its own banding or
    smoothing (adjustCapture). Copies (clone, the data manager's refresh of a stored copy) have
    no connection. */
template <typename LocalTrace>
class RemoteFedTrace : public LocalTrace,
                       public IRemoteTrace
{
public:
    /** Takes the newest data the worker fetched (and keeps them coming). */
    void update() override
    {
        const juce::ScopedLock sl (this->lock);
        if (connection == nullptr)
            return;
        feed->want();
        if (auto newer = feed->takeNewer (seen))
            takeData (*newer, feed->getFormat());
    }

    bool isRemote() override { return true; }

    IApiConnection* getConnection() override
    {
        const juce::ScopedLock sl (this->lock);
        return connection;
    }

    /** Has the server capture the measurement under the name and reads the trace file it sends
        back into a new stored trace (its comment the server's trace id, by which it is renamed
        and moved there); null without connection or when nothing came. Waits for the server. */
    std::shared_ptr<ITrace> captureRemote (const juce::String& name, const CTraceFile::TraceIdMaker& makeTraceId)
    {
        IApiConnection* peer = nullptr;
        std::shared_ptr<RemoteTraceFeed> ownFeed;
        {
            const juce::ScopedLock sl (this->lock);
            peer = connection;
            ownFeed = feed;
        }
        if (peer == nullptr || ownFeed == nullptr)
            return nullptr;
        auto result = ownFeed->capture (*peer, name, makeTraceId);
        if (result != nullptr)
            adjustCapture (*result);
        return result;
    }

protected:
    /** Live, fed through the worker of the connection (neither owned; both outlive the trace). */
    RemoteFedTrace (IApiConnection& peer, ApiConnectionWorker& worker, std::shared_ptr<RemoteTraceFeed> feedToKeepFresh,
                    const juce::String& traceId, const juce::String& name)
        : LocalTrace (traceId, name), connection (&peer), feed (std::move (feedToKeepFresh))
    {
        this->setOrigin (ITrace::live);
        this->setGroupName (feed->group);
        this->setMeasurementName (feed->measurement);
        worker.keepFresh (feed);
    }

    /** An unconnected copy, to be filled by the kind's copyFrom. */
    RemoteFedTrace() = default;

    /** Under the lock: the reply as the held data set. */
    virtual void takeData (const RemoteTraceData& data, const RemoteTraceFeed::Format& format) = 0;
    /** Gives a capture the trace's own banding or smoothing. */
    virtual void adjustCapture (ITrace& capture) = 0;

    /** Under the lock: the trace becomes a copy without connection. */
    void disconnect()
    {
        connection = nullptr;
        feed.reset();
    }

    /** The server's format and the reply's time, as a data set of this program carries them. */
    static void describe (CDataSet& set, const RemoteTraceFeed::Format& format, juce::int64 time)
    {
        set.bitDepth = format.bitDepth;
        set.sampleRate = (float) format.sampleRate;
        set.fftSize = format.fftSize;
        set.fftSizeLabel = format.fftSize > 0 ? fftSizeToString (format.fftSize) : juce::String();
        set.binWidth = format.fftSize > 0 ? (float) format.sampleRate / (float) format.fftSize : 0.0f;
        set.time = time;
    }

    IApiConnection* connection = nullptr;
    std::shared_ptr<RemoteTraceFeed> feed;

private:
    juce::uint64 seen = 0;
};
