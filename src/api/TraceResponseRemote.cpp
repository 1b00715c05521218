/*
 * Turns a server reply into the data set of a live transfer-function trace, and makes unconnected
 * copies of that trace. takeData checks the reply's arrays, fills a new CDataSetResponse with the
 * points shifted up by one bin, and hands it to replaceLiveDataSet; a reply it cannot use hands
 * over null instead. clone relies on copyFrom, which copies under the lock and then drops the
 * connection. adjustCapture gives a stored capture the smoothing this trace is set to.
 */
#include "TraceResponseRemote.h"

#include "dsp/ISmoothing.h"

#include <cmath>

namespace
{
/** A smoothing of that many bands per octave; null for none (0) or another number. */
std::unique_ptr<ISmoothing> createSmoothingOfFraction (int perOctave)
{
    // The position in the table plus 2 is the smoothing kind: 12 bands per octave stands at index
    // 3 and so gives kind 5.
    static constexpr int perOctaveOfType[] = { 1, 3, 6, 12, 24, 48 };
    for (int i = 0; i < 6; ++i)
        if (perOctaveOfType[i] == perOctave)
            return createSmoothing (i + 2);
    return nullptr;
}
}

// Smoothed here (kind 1: none there), with whatever smoothing the trace is given.
TraceResponseRemote::TraceResponseRemote (IApiConnection& peer, ApiConnectionWorker& worker, const juce::String& group,
                                          const juce::String& measurement, const juce::String& traceId, const juce::String& name)
    : RemoteFedTrace (peer, worker,
                      std::make_shared<RemoteTraceFeed> (group, measurement, 15, peer.magnitudeSmoothingField (1) + peer.phaseSmoothingField (1)),
                      traceId, name)
{
}

TraceResponseRemote::TraceResponseRemote() = default;

void TraceResponseRemote::takeData (const RemoteTraceData& data, const RemoteTraceFeed::Format& format)
{
    const int count = data.count;
    // An array longer than count passes and its surplus is ignored; a shorter one counts as
    // absent, so the loops below cannot read past its end.
    const auto has = [count] (const std::vector<float>& array) { return count > 0 && (int) array.size() >= count; };
    if (! has (data.frequencies) || ! has (data.levels))
    {
        replaceLiveDataSet (nullptr);
        return;
    }

    // Bin 0 (0 Hz) in front, blanked: the points are the server's bins 1 and up. The server's
    // data stand for both the newest and the averaged data (coherence comes with the latter).
    const int bins = count + 1;
    auto set = std::make_shared<CDataSetResponse> (getReferenceChannelName(), -1, getMeasurementName(), -1, bins);
    auto* frequencies = set->getFrequencies();
    auto* coherence = has (data.coherences) ? set->getCoherenceBuffer() : nullptr;
    if (frequencies == nullptr || (has (data.coherences) && coherence == nullptr))
    {
        replaceLiveDataSet (nullptr);
        return;
    }
    frequencies[0] = 0.0f;
    for (int i = 0; i < count; ++i)
        frequencies[i + 1] = data.frequencies[(size_t) i];
    if (coherence != nullptr)
        for (int i = 0; i < count; ++i)
            coherence[i + 1] = (double) data.coherences[(size_t) i];

    // Without phases each point gets phase 0, which leaves the imaginary part 0 and the whole
    // amplitude in the real part.
    const bool withPhase = has (data.phases);
    for (const bool averaged : { false, true })
    {
        auto* magnitude = set->getMagnitudeBuffer (averaged, false);
        auto* re = set->getRealBuffer (averaged, false);
        auto* im = set->getImagBuffer (averaged, false);
        auto* mask = set->getMaskBuffer (averaged);
        if (magnitude == nullptr || re == nullptr || im == nullptr || mask == nullptr)
        {
            replaceLiveDataSet (nullptr);
            return;
        }
        magnitude[0] = set->magnitudeFloor;
        mask[0] = 0;
        for (int i = 0; i < count; ++i)
        {
            const int bin = i + 1;
            const float level = data.levels[(size_t) i];
            // NaN needs its own test: it compares unequal to everything, so the second condition
            // alone would let it through as valid.
            const bool valid = ! std::isnan (level) && level != data.invalidValue;
            mask[bin] = valid ? 1 : 0;
            magnitude[bin] = valid ? (double) level : (double) set->magnitudeFloor;
            // Decibels become a linear amplitude, then real and imaginary parts: -20 dB at 90
            // degrees gives amplitude 0.1, so re is about 0 and im 0.1. A blanked point gets 0 for
            // both.
            const double amplitude = valid ? std::pow (10.0, (double) level / 20.0) : 0.0;
            const double phase = withPhase && valid ? juce::degreesToRadians ((double) data.phases[(size_t) i]) : 0.0;
            re[bin] = amplitude * std::cos (phase);
            im[bin] = amplitude * std::sin (phase);
        }
    }
    describe (*set, format, data.timestamp);
    replaceLiveDataSet (set);
}

std::unique_ptr<ITrace> TraceResponseRemote::clone()
{
    auto copy = std::make_unique<TraceResponseRemote>();
    copy->copyFrom (*this);
    // Set after copyFrom, so that the clone ends with this trace's id whatever the copying did to
    // it.
    copy->setId (getId());
    return copy;
}

void TraceResponseRemote::copyFrom (TraceResponseRemote& source)
{
    // Copying a trace onto itself must stop here, or the disconnect below would cut a live trace
    // off from its server.
    if (&source == this)
        return;
    const juce::ScopedLock sl (lock);
    assignFrom (source);
    disconnect();
}

void TraceResponseRemote::adjustCapture (ITrace& capture)
{
    // A capture of another type is left as it came. A smoothing value missing from the table gives
    // a null smoothing.
    if (auto* response = dynamic_cast<CTraceResponse*> (&capture))
    {
        response->setMagnitudeSmoothing (createSmoothingOfFraction (getSmoothingValue (true)));
        response->setPhaseSmoothing (createSmoothingOfFraction (getSmoothingValue (false)));
    }
}
