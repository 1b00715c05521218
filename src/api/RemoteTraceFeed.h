#pragma once

#include "api/ApiConnectionWorker.h"
#include "traces/CTraceFile.h"

#include <atomic>
#include <memory>

/** The data of one remote trace, fetched on its connection's worker so that the window that
    draws the trace never waits on the network.

    While the trace is wanted (its owner called want() within the last second, as a graph does
    each frame) the worker asks the server for the measurement's current data about 25 times a
    second, with the trace's fields (banding or smoothing lines), and the server's bit depth,
    sample rate and FFT size once there are data (again when the number of points changes). The owner takes the newest reply
    when it is newer than the one it holds. A failed request leaves an empty reply: the trace
    shows no points until a request succeeds again.

    Callable from any thread. */
class RemoteTraceFeed : public ApiConnectionWorker::Refreshed
{
public:
    /** The server's format of the data, asked again when the number of points changes. */
    struct Format
    {
        int bitDepth = 0, sampleRate = 0, fftSize = 0, points = 0;
    };

    /** arrays: the blocks wanted (getData's mask: 1 frequencies, 2 levels, 4 phases, 8
        coherences); fields: the lines each data request carries. */
    RemoteTraceFeed (juce::String groupName, juce::String measurementName, int arrays, juce::String fields);

    /** Keeps the data coming for another second. */
    void want();

    /** The newest reply when it is newer than the one numbered seen (which then becomes its
        number); null otherwise. */
    std::shared_ptr<const RemoteTraceData> takeNewer (juce::uint64& seen) const;
    Format getFormat() const;

    /** One data request on the caller's thread, the format completed where unknown; an empty
        reply on failure. */
    std::shared_ptr<const RemoteTraceData> fetch (IApiConnection& connection, Format& format) const;

    /** Has the server capture the measurement under the name and reads the trace file it sends
        back into a new stored trace, whose comment is the server's id of it (by which it is
        renamed and moved there); null when nothing came. On the caller's thread. */
    std::shared_ptr<ITrace> capture (IApiConnection& connection, const juce::String& name,
                                     const CTraceFile::TraceIdMaker& makeTraceId) const;

    void refresh (IApiConnection& connection) override;
    int getRefreshIntervalMs() const override { return fetchIntervalMs; }

    static constexpr int fetchIntervalMs = 40;
    static constexpr juce::uint32 wantedForMs = 1000;

    const juce::String group, measurement;
    const int arrays;
    const juce::String fields;

private:
    juce::CriticalSection lock;
    std::shared_ptr<const RemoteTraceData> newest;
    juce::uint64 number = 0;
    Format format;
    std::atomic<juce::uint32> wantedUntil { 0 };
};
