/*
 * Hands the newest trace data from the worker to the drawing side. A reader calls want() on each
 * update, which keeps refresh() fetching for a while; refresh() publishes data, format and a new
 * number together under the lock, and takeNewer() compares that number with the reader's own.
 * capture() is separate: it asks the server directly and changes nothing held here.
 */
#include "RemoteTraceFeed.h"

RemoteTraceFeed::RemoteTraceFeed (juce::String groupName, juce::String measurementName, int wantedArrays, juce::String requestFields)
    : group (std::move (groupName)), measurement (std::move (measurementName)), arrays (wantedArrays), fields (std::move (requestFields))
{
}

void RemoteTraceFeed::want()
{
    wantedUntil = juce::Time::getMillisecondCounter() + wantedForMs;
}

std::shared_ptr<const RemoteTraceData> RemoteTraceFeed::takeNewer (juce::uint64& seen) const
{
    const juce::ScopedLock hold (lock);
    if (number == seen)
        return nullptr;
    seen = number;
    // Shared and constant: a refresh replaces the pointer, so the reader can go on using the data
    // without the lock.
    return newest;
}

RemoteTraceFeed::Format RemoteTraceFeed::getFormat() const
{
    const juce::ScopedLock hold (lock);
    return format;
}

std::shared_ptr<const RemoteTraceData> RemoteTraceFeed::fetch (IApiConnection& connection, Format& known) const
{
    auto data = std::make_shared<RemoteTraceData>();
    // A failed request gives an empty result instead of null, so refresh() still publishes it and
    // readers get it in place of the old data.
    if (! connection.getData (group, measurement, fields, arrays, *data))
        return std::make_shared<RemoteTraceData>();
    // Asked only once there are data (a measurement that does not run answers 0), and again
    // when another FFT size changed the number of points.
    if (known.points != data->count)
        known = { 0, 0, 0, data->count };
    // 0 stands for not known: a negative answer is held at 0 and asked again with the next data.
    if (known.bitDepth == 0)
        known.bitDepth = juce::jmax (0, connection.getBitDepth (group, measurement));
    if (known.sampleRate == 0)
        known.sampleRate = juce::jmax (0, connection.getSampleRate (group, measurement));
    if (known.fftSize == 0)
        known.fftSize = juce::jmax (0, connection.getFftSize (group, measurement));
    return data;
}

// On the worker.
void RemoteTraceFeed::refresh (IApiConnection& connection)
{
    // The signed difference survives the counter's wrap: wanted until 100 with the clock at
    // 0xFFFFFFF0 gives 116, still wanted.
    if ((juce::int32) (wantedUntil.load() - juce::Time::getMillisecondCounter()) < 0)
        return;
    auto known = getFormat();
    auto data = fetch (connection, known);
    const juce::ScopedLock hold (lock);
    newest = std::move (data);
    format = known;
    ++number;
}

std::shared_ptr<ITrace> RemoteTraceFeed::capture (IApiConnection& connection, const juce::String& name,
                                                  const CTraceFile::TraceIdMaker& makeTraceId) const
{
    CapturedTraceFile file;
    if (! connection.captureTrace (group, measurement, name, file) || file.bytes.isEmpty())
        return nullptr;
    // Read from the bytes themselves: no file of ours is made on the way.
    auto result = CTraceFile::readTraceFromBytes (file.bytes.getData(), file.bytes.getSize(), name,
                                                  juce::Time::currentTimeMillis(), makeTraceId);
    if (result != nullptr)
        result->setComment (file.traceId);
    return result;
}
