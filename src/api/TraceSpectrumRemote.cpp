#include "TraceSpectrumRemote.h"

#include "dsp/FftSizeLabels.h"

#include <cmath>

namespace
{
/** The banding kind (3 to 8) of a number of bands per octave; -1 (none) for any other. */
int bandingKindOfResolution (int perOctave)
{
    static constexpr int perOctaveOfKind[] = { 1, 3, 6, 12, 24, 48 };
    for (int i = 0; i < 6; ++i)
        if (perOctaveOfKind[i] == perOctave)
            return i + 3;
    return -1;
}

double powerOfDecibels (float level)
{
    return std::pow (10.0, (double) level / 10.0);
}
}

//==============================================================================
TraceSpectrumRemote::TraceSpectrumRemote (IApiConnection& peer, ApiConnectionWorker& worker, const juce::String& group,
                                          const juce::String& measurement, const juce::String& traceId, const juce::String& name)
    : CTraceSpectrum (traceId, name),
      connection (&peer),
      // Banded here (kind -1: none there), with whatever banding the trace is given.
      feed (std::make_shared<RemoteTraceFeed> (group, measurement, 3, peer.bandingField (-1)))
{
    setOrigin (live);
    setGroupName (group);
    setMeasurementName (measurement);
    worker.keepFresh (feed);
}

TraceSpectrumRemote::TraceSpectrumRemote() = default;

IApiConnection* TraceSpectrumRemote::getConnection()
{
    const juce::ScopedLock sl (lock);
    return connection;
}

void TraceSpectrumRemote::update()
{
    const juce::ScopedLock sl (lock);
    if (connection == nullptr)
        return;
    feed->want();
    if (auto newer = feed->takeNewer (seen))
        takeData (*newer, feed->getFormat());
}

void TraceSpectrumRemote::takeData (const RemoteTraceData& data, const RemoteTraceFeed::Format& format)
{
    const int count = data.count;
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
            set->bitDepth = format.bitDepth;
            set->sampleRate = (float) format.sampleRate;
            set->fftSize = format.fftSize;
            set->fftSizeLabel = format.fftSize > 0 ? fftSizeToString (format.fftSize) : juce::String();
            set->binWidth = format.fftSize > 0 ? (float) format.sampleRate / (float) format.fftSize : 0.0f;
            set->time = data.timestamp;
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
        const juce::ScopedLock sourceLock (source.lock);
        assignFrom (source);
        peer = source.connection;
        sourceFeed = source.feed;
    }
    connection = nullptr;
    feed.reset();
    if (peer == nullptr || sourceFeed == nullptr)
        return;
    auto format = sourceFeed->getFormat();
    auto fresh = sourceFeed->fetch (*peer, format);
    if (fresh->count > 0)
        takeData (*fresh, format);
}

std::shared_ptr<ITrace> TraceSpectrumRemote::captureRemote (const juce::String& name, const CTraceFile::TraceIdMaker& makeTraceId)
{
    IApiConnection* peer = nullptr;
    std::shared_ptr<RemoteTraceFeed> ownFeed;
    int perOctave = 0;
    {
        const juce::ScopedLock sl (lock);
        peer = connection;
        ownFeed = feed;
        perOctave = getBandingResolution();
    }
    if (peer == nullptr || ownFeed == nullptr)
        return nullptr;
    auto result = ownFeed->capture (*peer, name, makeTraceId);
    if (result == nullptr)
        return nullptr;
    if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (result.get()); spectrum != nullptr && perOctave > 0)
        spectrum->setBanding (createBanding (bandingKindOfResolution (perOctave)));
    return result;
}
