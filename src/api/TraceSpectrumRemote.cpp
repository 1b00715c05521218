/*
 * Turns a server reply into the data set of a live spectrum trace, converting decibels to powers,
 * and makes unconnected copies of that trace. takeData hands replaceLiveDataSet either a filled
 * set or null. clone goes through copyFrom, which first takes over what the source holds, then
 * disconnects, and for a connected source asks the server once more on the caller's thread.
 */
#include "TraceSpectrumRemote.h"

#include <cmath>

namespace
{
/** The banding kind (3 to 8) of a number of bands per octave; -1 (none) for any other. */
int bandingKindOfResolution (int perOctave)
{
    // The position plus 3 is the banding kind, one higher than for smoothing: 12 bands per octave
    // is index 3 and gives kind 6.
    static constexpr int perOctaveOfKind[] = { 1, 3, 6, 12, 24, 48 };
    for (int i = 0; i < 6; ++i)
        if (perOctaveOfKind[i] == perOctave)
            return i + 3;
    return -1;
}

double powerOfDecibels (float level)
{
    // Divided by 10, not 20, because the result is a power: -20 dB gives 0.01.
    return std::pow (10.0, (double) level / 10.0);
}
}

//==============================================================================
// Banded here (kind -1: none there), with whatever banding the trace is given.
TraceSpectrumRemote::TraceSpectrumRemote (IApiConnection& peer, ApiConnectionWorker& worker, const juce::String& group,
                                          const juce::String& measurement, const juce::String& traceId, const juce::String& name)
    : RemoteFedTrace (peer, worker, std::make_shared<RemoteTraceFeed> (group, measurement, 3, peer.bandingField (-1)), traceId, name)
{
}

TraceSpectrumRemote::TraceSpectrumRemote() = default;

void TraceSpectrumRemote::takeData (const RemoteTraceData& data, const RemoteTraceFeed::Format& format)
{
    const int count = data.count;
    // Stays null unless every check below passes, so the single hand-over at the end also clears
    // the trace after an empty reply.
    std::shared_ptr<CDataSetSpectrum> set;
    if (count > 0 && (int) data.frequencies.size() >= count && (int) data.levels.size() >= count)
    {
        set = std::make_shared<CDataSetSpectrum> (getMeasurementName(), -1, count);
        auto* powers = set->getLevelBuffer (false);
        if (powers == nullptr || set->getFrequencies() == nullptr)
            set.reset();
        else
        {
            for (int i = 0; i < count; ++i)
                powers[i] = powerOfDecibels (data.levels[(size_t) i]);
            set->copyArray (data.frequencies.data(), count);
            describe (*set, format, data.timestamp);
        }
    }
    replaceLiveDataSet (set);
}

bool TraceSpectrumRemote::hasData (int)
{
    return false;
}

void TraceSpectrumRemote::setWeighting (std::unique_ptr<IWeighting>)
{
}

juce::String TraceSpectrumRemote::getWeightingName()
{
    return {};
}

const IBands* TraceSpectrumRemote::getPeakBands (bool)
{
    return nullptr;
}

std::unique_ptr<ITrace> TraceSpectrumRemote::clone()
{
    auto copy = std::make_unique<TraceSpectrumRemote>();
    copy->copyFrom (*this);
    copy->setId (getId());
    return copy;
}

void TraceSpectrumRemote::copyFrom (TraceSpectrumRemote& source)
{
    if (&source == this)
        return;
    const juce::ScopedLock sl (lock);
    IApiConnection* peer = nullptr;
    std::shared_ptr<RemoteTraceFeed> sourceFeed;
    {
        // The source is locked just long enough to copy it and note its connection, not during the
        // request below. The shared pointer keeps the feed alive after that; the connection is a
        // plain pointer and must outlive the call.
        const juce::ScopedLock sourceLock (source.lock);
        assignFrom (source);
        peer = source.connection;
        sourceFeed = source.feed;
    }
    // Done before the request, so that the copy is unconnected however the request ends.
    disconnect();
    if (peer == nullptr || sourceFeed == nullptr)
        return;
    auto format = sourceFeed->getFormat();
    auto fresh = sourceFeed->fetch (*peer, format);
    // An empty reply is not taken: it would replace the data just copied from the source with
    // nothing.
    if (fresh->count > 0)
        takeData (*fresh, format);
}

void TraceSpectrumRemote::adjustCapture (ITrace& capture)
{
    const int perOctave = getBandingResolution();
    // With no banding resolution set, the capture keeps the banding it came with.
    if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (&capture); spectrum != nullptr && perOctave > 0)
        spectrum->setBanding (createBanding (bandingKindOfResolution (perOctave)));
}
