#include "TraceSpectrumRemote.h"

#include "api/client/ApiClientCodes.h"
#include "dsp/FftSizeLabels.h"

#include <cmath>
#include <limits>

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
void TraceSpectrumRemote::RemoteBands::rebuild (const RemoteTraceData& data, int perOctave)
{
    bands.clear();
    const auto count = (size_t) juce::jmax (0, data.count);
    // Without banding the edges would be 0 and infinity: no bands.
    if (perOctave <= 0 || data.frequencies.size() < count || data.levels.size() < count)
        return;
    const double halfBand = std::pow (std::pow (10.0, 0.3), 1.0 / (2.0 * perOctave));
    bands.reserve (count);
    for (size_t i = 0; i < count; ++i)
    {
        const double centre = data.frequencies[i];
        CBandOctave band (centre, centre, centre / halfBand, centre * halfBand);
        band.value = powerOfDecibels (data.levels[i]);
        bands.push_back (std::move (band));
    }
}

const CBandOctave* TraceSpectrumRemote::RemoteBands::getBand (int index) const
{
    return index >= 0 && index < size() ? &bands[(size_t) index] : nullptr;
}

bool TraceSpectrumRemote::RemoteBands::findMaxValue (int& index, double& value) const
{
    index = -1;
    value = 0.0;
    for (int i = 0; i < size(); ++i)
        if (index < 0 || bands[(size_t) i].value >= value)
        {
            index = i;
            value = bands[(size_t) i].value;
        }
    return index >= 0;
}

bool TraceSpectrumRemote::RemoteBands::findMinValue (int& index, double& value) const
{
    index = -1;
    value = 0.0;
    for (int i = 0; i < size(); ++i)
        if (index < 0 || bands[(size_t) i].value <= value)
        {
            index = i;
            value = bands[(size_t) i].value;
        }
    return index >= 0;
}

//==============================================================================
TraceSpectrumRemote::TraceSpectrumRemote (IApiConnection& peer, ApiConnectionWorker& worker, const juce::String& group,
                                          const juce::String& measurement, const juce::String& traceId, const juce::String& name)
    : CTraceSpectrum (traceId, name),
      connection (&peer),
      feed (std::make_shared<RemoteTraceFeed> (group, measurement, 3))
{
    setOrigin (live);
    setGroupName (group);
    setMeasurementName (measurement);
    feed->setFields (peer.bandingField (-1));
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
    feed->setFields (connection->bandingField (bandingKindOfResolution (getBandingResolution())));
    if (auto newer = feed->takeNewer (seen))
        takeData (std::move (newer), feed->getFormat());
}

void TraceSpectrumRemote::takeData (std::shared_ptr<const RemoteTraceData> newData, const RemoteTraceFeed::Format& format)
{
    data = std::move (newData);
    const int count = data->count;
    std::shared_ptr<CDataSetSpectrum> set;
    if (count > 0 && (int) data->frequencies.size() >= count && (int) data->levels.size() >= count)
    {
        set = std::make_shared<CDataSetSpectrum> (getMeasurementName(), -1, count);
        auto* powers = set->getLevelBuffer (false);
        if (powers == nullptr || set->getFrequencies() == nullptr)
            set.reset();
        else
        {
            for (int i = 0; i < count; ++i)
                powers[i] = powerOfDecibels (data->levels[(size_t) i]);
            set->copyArray (data->frequencies.data(), count);
            set->bitDepth = format.bitDepth;
            set->sampleRate = (float) format.sampleRate;
            set->fftSize = format.fftSize;
            set->fftSizeLabel = format.fftSize > 0 ? fftSizeToString (format.fftSize) : juce::String();
            set->binWidth = format.fftSize > 0 ? (float) format.sampleRate / (float) format.fftSize : 0.0f;
            set->time = data->timestamp;
        }
    }
    replaceLiveDataSet (set);
    plotDataTime = data->timestamp;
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

const IBands* TraceSpectrumRemote::getBands (bool raw)
{
    const juce::ScopedLock sl (lock);
    if (connection == nullptr)
        return CTraceSpectrum::getBands (raw);
    remoteBands.rebuild (data != nullptr ? *data : RemoteTraceData(), getBandingResolution());
    return &remoteBands;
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
        data = source.data;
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
        takeData (std::move (fresh), format);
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
    CapturedTraceFile file;
    if (! peer->captureTrace (ownFeed->group, ownFeed->measurement, name, file) || file.bytes.isEmpty())
        return nullptr;
    // Read from the bytes themselves: no file of ours is made on the way.
    auto result = CTraceFile::readTraceFromBytes (file.bytes.getData(), file.bytes.getSize(), name,
                                                  juce::Time::currentTimeMillis(), makeTraceId);
    if (result == nullptr)
        return nullptr;
    if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (result.get()); spectrum != nullptr && perOctave > 0)
        spectrum->setBanding (createBanding (bandingKindOfResolution (perOctave)));
    result->setComment (file.traceId);
    return result;
}
