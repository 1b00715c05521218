/*
 * Finds, creates, captures, averages, loads and reloads traces for CDataMgr. Live traces belong to
 * measurements inside the tabs, while captured, averaged and loaded ones pass through
 * addStoredTrace into storedTraces; findTrace searches the tabs first and that list second. Both
 * averaging methods have their ids checked by canAverageTraces and then write into a new data set.
 * The manager's lock guards these lists and is re-entrant, so the methods can call one another
 * while holding it, and the shared_ptr they return keeps a trace alive after the lock is released.
 */
#include "data/CDataMgr.h"

#include "app/CColorPool.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/IRemoteMeasurement.h"
#include "data/SettingCopies.h"
#include "engine/CMathModuleResponse.h"
#include "engine/CMathModuleSpectrum.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceLiveAvgResponse.h"
#include "traces/CTraceLiveAvgSpectrum.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <cmath>

namespace
{
const juce::String averagedTraceName { "Averaged Reference File" };

/** The name of the source's channel on that device channel; empty when there is none. */
juce::String channelNameOnDevice (const SourceRecord* source, int deviceChannelIndex)
{
    // The search compares the channel's index on the device, not its position in the source: a
    // source whose position 0 is device channel 4 is found under 4. It ends at the first position
    // that yields no channel.
    if (source == nullptr)
        return {};
    for (int position = 0; auto channel = source->getChannel (position); ++position)
        if (channel->deviceChannelIndex == deviceChannelIndex)
            return channel->name;
    return {};
}

/** The traces of the ids when they can be averaged, the first is a Trace and has bins; else
    none. */
template <typename Trace>
std::vector<std::shared_ptr<ITrace>> tracesToAverage (const CDataMgr& manager, const juce::StringArray& traceIds)
{
    std::vector<std::shared_ptr<ITrace>> traces;
    if (! manager.canAverageTraces (traceIds))
        return traces;
    // No null can enter the list as long as the caller holds the manager's lock, as both averaging
    // methods do: canAverageTraces has just found every id. Its minimum of two ids also makes
    // front() valid below.
    for (const auto& id : traceIds)
        traces.push_back (manager.findTrace (id));
    // Only the first trace's class is tested here, so the averaging loops still have to cast and
    // check each of the others.
    auto* first = dynamic_cast<Trace*> (traces.front().get());
    if (first == nullptr || first->getNumBins() < 1)
        traces.clear();
    return traces;
}

/** A live trace over the average's live average: kind 4 needs a spectrum average, kind 8 a
    transfer-function one (else null). It is named after the live average and takes the
    measurement's colour; the trace id is made only once the trace can be made. */
template <typename MakeId>
std::shared_ptr<ITrace> makeLiveAverageTrace (CMeasurementAvg& measurement, int traceKind, const juce::String& label, MakeId&& makeId)
{
    const auto average = measurement.getLiveAverage();
    std::shared_ptr<ITrace> trace;
    // Both the type of the average and the requested kind must fit. Asking for a transfer-function
    // trace over a spectrum average matches neither branch and ends in null, without an id having
    // been used up.
    if (auto spectrum = std::dynamic_pointer_cast<CLiveAvgSpectrum> (average); spectrum != nullptr && traceKind == ITrace::liveAvgSpectrumKind)
        trace = std::make_shared<CTraceLiveAvgSpectrum> (spectrum, makeId(), label);
    else if (auto response = std::dynamic_pointer_cast<CLiveAvgResponse> (average); response != nullptr && traceKind == ITrace::liveAvgResponseKind)
        trace = std::make_shared<CTraceLiveAvgResponse> (response, makeId(), label);
    if (trace == nullptr)
        return nullptr;
    trace->setMeasurementName (average->getName());
    CColorF colour;
    colour.setFromColour (measurement.getColour());
    trace->setColour (colour);
    return trace;
}

/** The global display settings a new live trace starts with: the banding of spectra, the
    coherence blanking of transfer functions. */
void applyDisplaySettings (ITrace& trace, const std::unique_ptr<IBanding>& banding, float coherenceBlanking)
{
    // The casts also match the live-average traces, which derive from these two classes, so one
    // call serves every kind of live trace. Smoothing is not set here, unlike in
    // applyGlobalTraceSettings.
    if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace); spectrum != nullptr && banding != nullptr)
        spectrum->setBanding (copyOf (banding));
    if (auto* response = dynamic_cast<CTraceResponse*> (&trace))
        response->setCoherenceBlanking (coherenceBlanking);
}

/** A live measurement's trace carries its measurement's and tab's names and colour. */
void nameAfter (ITrace& trace, const CMeasurementLive& measurement, const juce::String& groupName)
{
    trace.setMeasurementName (measurement.getName());
    trace.setGroupName (groupName);
    CColorF colour;
    colour.setFromColour (measurement.getColour());
    trace.setColour (colour);
}

/** Fills the common fields of a data set made for an average from the first trace's. */
void copyFormat (CDataSet& set, ITrace& first, const CDataSet* firstSet)
{
    set.averagingName = averagedTraceName;
    set.bitDepth = first.getBitDepth();
    set.sampleRate = first.getSampleRate();
    set.fftSize = first.getFFTSize();
    set.fftSizeLabel = first.getFFTLabel();
    set.time = juce::Time::currentTimeMillis();
    // Without a data set on the first trace, the bin width, window type and frequencies stay as
    // the new set was constructed.
    if (firstSet != nullptr)
    {
        set.binWidth = firstSet->binWidth;
        set.windowType = firstSet->windowType;
        set.copyArray (firstSet->getFrequencies(), firstSet->getBinCount());
    }
}
}

//==============================================================================
std::shared_ptr<ITrace> CDataMgr::findTrace (const juce::String& traceId) const
{
    // An empty id is refused before the search, so it can never match a trace that has no id yet.
    if (traceId.isEmpty())
        return nullptr;
    const juce::ScopedLock sl (lock);
    for (const auto& group : groups)
        if (auto trace = group->findTrace (traceId))
            return trace;
    for (const auto& trace : storedTraces)
        if (trace->getId() == traceId)
            return trace;
    return nullptr;
}

std::shared_ptr<ITrace> CDataMgr::getMeasurementTrace (const juce::String& measurementId) const
{
    const juce::ScopedLock sl (lock);
    auto* group = findGroupOfMeasurement (measurementId);
    auto* measurement = group != nullptr ? group->findMeasurementById (measurementId) : nullptr;
    return measurement != nullptr ? measurement->getFirstTrace() : nullptr;
}

std::shared_ptr<ITrace> CDataMgr::createLiveTrace (const juce::String& measurementId, const juce::String& label,
                                                   int traceKind, bool addToMeasurement, bool forceNew)
{
    const juce::ScopedLock sl (lock);
    // Without forceNew the measurement's first trace is returned whatever its label or kind, and
    // the label is not checked. A caller that needs a second trace, or one of a particular kind,
    // has to pass forceNew.
    if (! forceNew)
        if (auto existing = getMeasurementTrace (measurementId))
            return existing;

    auto* group = findGroupOfMeasurement (measurementId);
    if (group == nullptr || ! isTraceLabelFree (*group, label))
        return nullptr;
    // The remote case must come before the kind tests: such a measurement gets its trace from its
    // feed for any kind, and none of the local math modules below are asked for.
    if (auto* remote = dynamic_cast<CMeasurementLive*> (group->findMeasurementById (measurementId)); remote != nullptr && remote->isRemoteFed())
    {
        // Its server feeds it.
        auto* feed = dynamic_cast<IRemoteMeasurement*> (remote);
        auto trace = feed != nullptr ? feed->makeRemoteTrace (makeTraceId (traceKind), label, traceKind) : nullptr;
        if (trace == nullptr)
            return nullptr;
        applyDisplaySettings (*trace, spectrumBanding, settings.coherenceBlanking);
        nameAfter (*trace, *remote, group->getName());
        // With addToMeasurement false, the measurement is not given the trace, so findTrace will
        // not find it and the caller's shared_ptr is what keeps it alive.
        if (addToMeasurement)
            remote->addTrace (trace);
        return trace;
    }
    if (traceKind == ITrace::liveAvgSpectrumKind || traceKind == ITrace::liveAvgResponseKind)
    {
        // The average kinds need a CMeasurementAvg. For another measurement the pointer is null
        // and so is the trace, which is why average can be used without a further test once the
        // trace exists.
        auto* average = dynamic_cast<CMeasurementAvg*> (group->findMeasurementById (measurementId));
        auto trace = average != nullptr ? makeLiveAverageTrace (*average, traceKind, label, [this, traceKind] { return makeTraceId (traceKind); })
                                        : nullptr;
        if (trace == nullptr)
            return nullptr;
        applyDisplaySettings (*trace, spectrumBanding, settings.coherenceBlanking);
        trace->setGroupName (group->getName());
        if (addToMeasurement)
            average->addTrace (trace);
        return trace;
    }
    auto* live = dynamic_cast<CMeasurementLive*> (group->findMeasurementById (measurementId));
    if (live == nullptr)
        return nullptr;

    // A source that cannot be found does not stop the trace from being made: its source and device
    // names are then not set, and the channel name becomes empty.
    const auto* measurementSource = findSourceById (live->getMeasurementSourceId());
    std::shared_ptr<ITrace> trace;
    // The requested kind has to agree with the measurement's own kind. A spectrum trace asked of a
    // transfer-function measurement enters neither branch, leaves trace null and is turned away
    // below.
    if (traceKind == ITrace::spectrumKind && live->getKind() == CMeasurement::spectrum)
    {
        auto* module = dynamic_cast<CMathModuleSpectrum*> (live->getMathModule());
        if (module == nullptr)
            return nullptr;
        trace = std::make_shared<CTraceSpectrum> (module, live->getId(), makeTraceId (traceKind), label);
    }
    else if (traceKind == ITrace::responseKind && live->getKind() == CMeasurement::transferFunction)
    {
        auto* module = dynamic_cast<CMathModuleResponse*> (live->getMathModule());
        if (module == nullptr)
            return nullptr;
        auto response = std::make_shared<CTraceResponse> (module, live->getId(), makeTraceId (traceKind), label);
        const auto* referenceSource = findSourceById (live->getReferenceSourceId());
        if (referenceSource != nullptr)
        {
            response->setReferenceSourceName (referenceSource->getName());
            response->setReferenceDeviceName (referenceSource->getDeviceName());
        }
        response->setReferenceChannelName (channelNameOnDevice (referenceSource, live->getReferenceChannelIndex()));
        trace = response;
    }
    if (trace == nullptr)
        return nullptr;

    applyDisplaySettings (*trace, spectrumBanding, settings.coherenceBlanking);
    if (measurementSource != nullptr)
    {
        trace->setMeasurementSourceName (measurementSource->getName());
        trace->setMeasurementDeviceName (measurementSource->getDeviceName());
    }
    trace->setMeasurementChannelName (channelNameOnDevice (measurementSource, live->getMeasurementChannelIndex()));
    nameAfter (*trace, *live, group->getName());

    if (addToMeasurement)
        live->addTrace (trace);
    return trace;
}

bool CDataMgr::isTraceLabelFree (const MeasurementGroup& group, const juce::String& label) const
{
    // A label of blanks only counts as not free, so createLiveTrace returns null for it.
    const auto trimmed = label.trim();
    if (trimmed.isEmpty())
        return false;
    const juce::ScopedLock sl (lock);
    return ! group.getTraceIds().contains (trimmed, false);
}

// Freezes what a trace shows into a new stored trace with its own id. Null comes back for an empty
// id or name, an unknown trace, or a kind that none of the copy branches handles; nothing is
// stored in those cases.
std::shared_ptr<ITrace> CDataMgr::captureTrace (const juce::String& traceId, const juce::String& name)
{
    if (traceId.isEmpty() || name.isEmpty())
        return nullptr;
    const juce::ScopedLock sl (lock);
    const auto source = findTrace (traceId);
    if (source == nullptr)
        return nullptr;

    std::shared_ptr<ITrace> copy;
    const int kind = source->getKind();
    // A remote-fed measurement's server files the capture too; when it gives nothing, what
    // the trace shows is copied here as for any trace.
    if (source->isRemote())
        if (auto* group = findGroupOfTrace (traceId))
            for (const auto& measurementId : group->getMeasurementIds())
                if (auto* measurement = group->findMeasurementById (measurementId); measurement != nullptr && measurement->findTrace (traceId) != nullptr)
                    if (auto* remote = dynamic_cast<IRemoteMeasurement*> (measurement))
                        copy = remote->captureRemote (*source, name, [this] (int traceKind) { return makeTraceId (traceKind); });
    // The kind is tested along with the class because a live-average trace also passes the cast to
    // its base class. A live-average spectrum passes the first cast, fails on the kind and falls
    // through to its own branch, where a trace of the matching class is made.
    const auto localCopy = [&]() -> std::shared_ptr<ITrace>
    {
        if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (source.get()); spectrum != nullptr && kind == ITrace::spectrumKind)
        {
            auto trace = std::make_shared<CTraceSpectrum> (makeTraceId (ITrace::spectrumKind), name);
            trace->assignFrom (*spectrum);
            return trace;
        }
        else if (auto* response = dynamic_cast<CTraceResponse*> (source.get()); response != nullptr && kind == ITrace::responseKind)
        {
            auto trace = std::make_shared<CTraceResponse> (makeTraceId (ITrace::responseKind), name);
            trace->assignFrom (*response);
            return trace;
        }
        else if (auto* spectrumAverage = dynamic_cast<CTraceLiveAvgSpectrum*> (source.get()); spectrumAverage != nullptr && kind == ITrace::liveAvgSpectrumKind)
        {
            auto trace = std::make_shared<CTraceLiveAvgSpectrum>();
            trace->setId (makeTraceId (ITrace::liveAvgSpectrumKind));
            trace->assignFrom (*spectrumAverage);
            return trace;
        }
        else if (auto* responseAverage = dynamic_cast<CTraceLiveAvgResponse*> (source.get()); responseAverage != nullptr && kind == ITrace::liveAvgResponseKind)
        {
            auto trace = std::make_shared<CTraceLiveAvgResponse>();
            trace->setId (makeTraceId (ITrace::liveAvgResponseKind));
            trace->assignFrom (*responseAverage);
            return trace;
        }
        return nullptr;
    };
    if (copy == nullptr)
        copy = localCopy();
    if (copy == nullptr)
        return nullptr;

    // The copy took the source's names along with its settings; it is a reference of its own.
    copy->setName (name);
    // These calls must follow the copying, since assignFrom or the server may have filled the same
    // fields from the source.
    copy->setGroupReference ("ReferenceTrace");
    copy->setOrigin (ITrace::copied);
    copy->setCreationTime (juce::Time::currentTimeMillis());
    // False keeps the settings copied from the source; applying the global ones would make the
    // capture look different from the trace it was taken from.
    addStoredTrace (false, copy);
    return copy;
}

// The first trace is the yardstick for all later ones: same sample rate, same family (spectrum or
// response) and same FFT label. Fewer than two ids, or one unknown id, gives false. Repeated ids
// are not filtered out, so a trace named twice passes and later counts twice in the average.
bool CDataMgr::canAverageTraces (const juce::StringArray& traceIds) const
{
    if (traceIds.size() < 2)
        return false;
    const juce::ScopedLock sl (lock);
    std::shared_ptr<ITrace> first;
    for (const auto& id : traceIds)
    {
        const auto trace = findTrace (id);
        if (trace == nullptr)
            return false;
        if (first == nullptr)
        {
            first = trace;
            continue;
        }
        // Rates are compared as whole numbers, so 48000.0 and 48000.4 count as equal.
        if ((int) trace->getSampleRate() != (int) first->getSampleRate()
            || ITrace::isSpectrumFamily (trace->getKind()) != ITrace::isSpectrumFamily (first->getKind())
            || trace->getFFTLabel() != first->getFFTLabel())
            return false;
    }
    return true;
}

// Averages levels either as powers or as decibels. For 0 dB and 10 dB, asPower gives (1 + 10) / 2
// = 5.5, about 7.4 dB, while the other way gives 5 dB, stored as the power 3.16. The result
// becomes a stored trace; on failure null is returned and nothing is stored.
std::shared_ptr<ITrace> CDataMgr::averageSpectrumTraces (const juce::StringArray& traceIds, const juce::String& name, bool asPower)
{
    const juce::ScopedLock sl (lock);
    const auto traces = tracesToAverage<CTraceSpectrum> (*this, traceIds);
    if (traces.empty())
        return nullptr;
    auto* first = static_cast<CTraceSpectrum*> (traces.front().get());
    const int n = first->getNumBins();

    // Offsets count only when every trace is calibrated; the result keeps the largest.
    bool calibrated = true;
    float referenceOffset = 0.0f;
    for (const auto& trace : traces)
    {
        const float offset = trace->getCalibrationOffset();
        calibrated = calibrated && offset != 0.0f;
        referenceOffset = std::max (referenceOffset, offset);
    }
    // With offsets of 90 and 0 the second trace is uncalibrated, so both offsets are dropped and
    // the raw levels are averaged.
    if (! calibrated)
        referenceOffset = 0.0f;

    std::vector<double> sum ((size_t) n, 0.0);
    for (const auto& trace : traces)
    {
        auto* spectrum = dynamic_cast<CTraceSpectrum*> (trace.get());
        int count = 0;
        const auto* levels = spectrum != nullptr ? spectrum->getPlotData (ITrace::levelData, count, false) : nullptr;
        // Equal FFT labels do not prove equal bin counts, so each array is checked against n
        // before it is indexed. One trace that does not fit makes the whole average fail, as
        // leaving it out would falsify the divisor.
        if (levels == nullptr || count != n)
            return nullptr;
        const double offset = calibrated ? (double) trace->getCalibrationOffset() : 0.0;
        for (int i = 0; i < n; ++i)
            sum[(size_t) i] += asPower ? std::pow (10.0, (levels[i] + offset) / 10.0) : levels[i] + offset;
    }

    auto set = std::make_shared<CDataSetSpectrum> (juce::String(), -1, n);
    copyFormat (*set, *first, first->getDataSet().get());
    auto* out = set->getLevelBuffer (true);
    if (out == nullptr)
        return nullptr;
    const double count = (double) traces.size();
    for (int i = 0; i < n; ++i)
    {
        // The reference offset is taken out again because the result trace carries it separately.
        // Levels of -20 and -30 with offsets 90 and 100 both become 70; the mean 70 less the
        // reference 100 is -30, stored as 0.001. Added to the offset of 100, that is 70 once more.
        double mean = sum[(size_t) i] / count;
        if (asPower)
            mean /= std::pow (10.0, referenceOffset / 10.0);
        else
            mean = std::pow (10.0, (mean - referenceOffset) / 10.0);   // the set holds powers
        out[i] = mean;
    }

    auto result = std::make_shared<CTraceSpectrum> (makeTraceId (ITrace::spectrumKind), name);
    result->setDataSet (set);
    result->setCalibrationOffset (referenceOffset);
    result->setOrigin (ITrace::copied);
    addStoredTrace (true, result);
    return result;
}

// Averages magnitude, coherence and the complex parts bin by bin, each as a weighted mean.
// Magnitude is not derived from the averaged real and imaginary parts: two traces of magnitude 1
// and opposite phase give magnitude 1 but a complex mean of 0.
std::shared_ptr<ITrace> CDataMgr::averageResponseTraces (const juce::StringArray& traceIds, const juce::String& name, bool coherenceWeighted)
{
    const juce::ScopedLock sl (lock);
    const auto traces = tracesToAverage<CTraceResponse> (*this, traceIds);
    if (traces.empty())
        return nullptr;
    auto* first = static_cast<CTraceResponse*> (traces.front().get());
    const int n = first->getNumBins();

    // The last enumerator is the number of arrays, so a new sum has to be inserted before it.
    enum { weightSum, magnitudeSum, coherenceSum, realSum, imagSum, sums };
    std::vector<double> total[sums];
    for (auto& s : total)
        s.assign ((size_t) n, 0.0);

    for (const auto& trace : traces)
    {
        auto* response = dynamic_cast<CTraceResponse*> (trace.get());
        if (response == nullptr)
            return nullptr;
        // Raw false: the averaged arrays where a trace has them, else its instantaneous ones.
        int magnitudeCount = 0, realCount = 0, imagCount = 0, coherenceCount = 0;
        const auto* magnitude = response->getMagnitude (magnitudeCount, false);
        const auto* real = response->getRealPart (realCount, false);
        const auto* imag = response->getImagPart (imagCount, false);
        if (magnitude == nullptr || real == nullptr || imag == nullptr || magnitudeCount != n || realCount != n || imagCount != n)
            return nullptr;
        // Coherence is optional, unlike the other three arrays. If it is absent or of another
        // length, each bin of this trace counts with coherence 1 and therefore full weight.
        const auto* coherence = response->getPlotData (ITrace::coherenceData, coherenceCount, false);
        if (coherenceCount != n)
            coherence = nullptr;

        // Coherence must not blank bins here: it is what weights them.
        const float blanking = response->getCoherenceBlanking();
        // The source trace itself is changed for the length of the loop, and its old blanking is
        // put back afterwards. A return added between the two calls would leave the trace with
        // blanking switched off.
        response->setCoherenceBlanking (0.0f);
        // Bin 0 takes no part in the sums or in the output loop, so its values and mask stay as
        // the new data set made them.
        for (int i = 1; i < n; ++i)
        {
            if (! response->isBinValid (ITrace::magnitudeData, i, false) || magnitude[i] == noValueMarker)
                continue;
            const double c = coherence != nullptr ? coherence[i] : 1.0;
            // The cube makes poor bins fade quickly. Magnitudes 2 and 4 with coherences 0.5 and 1
            // get weights 0.125 and 1, which gives (0.25 + 4) / 1.125 = 3.78, where the unweighted
            // mean is 3.
            const double w = coherenceWeighted ? c * c * c : 1.0;
            total[weightSum][(size_t) i] += w;
            total[magnitudeSum][(size_t) i] += magnitude[i] * w;
            total[coherenceSum][(size_t) i] += c * w;
            if (real[i] * real[i] + imag[i] * imag[i] != 0.0)
            {
                total[realSum][(size_t) i] += real[i] * w;
                total[imagSum][(size_t) i] += imag[i] * w;
            }
        }
        response->setCoherenceBlanking (blanking);
    }

    auto set = std::make_shared<CDataSetResponse> (juce::String(), -1, juce::String(), -1, n);
    copyFormat (*set, *first, first->getDataSet().get());
    auto* magnitude = set->getMagnitudeBuffer (true, false);
    auto* real = set->getRealBuffer (true, false);
    auto* imag = set->getImagBuffer (true, false);
    auto* coherence = set->getCoherenceBuffer();
    if (magnitude == nullptr || real == nullptr || imag == nullptr || coherence == nullptr)
        return nullptr;
    for (int i = 1; i < n; ++i)
    {
        const double w = total[weightSum][(size_t) i];
        // A bin that no trace contributed to has weight 0. Dividing by 1 then gives 0 in place of
        // a NaN, and the mask below marks the bin as invalid.
        const double divisor = w != 0.0 ? w : 1.0;
        magnitude[i] = total[magnitudeSum][(size_t) i] / divisor;
        coherence[i] = total[coherenceSum][(size_t) i] / divisor;
        real[i] = total[realSum][(size_t) i] / divisor;
        imag[i] = total[imagSum][(size_t) i] / divisor;
        set->setBinMask (i, true, w > 0.0);
    }

    auto result = std::make_shared<CTraceResponse> (makeTraceId (ITrace::responseKind), name);
    result->setDataSet (set);
    result->setOrigin (ITrace::copied);
    addStoredTrace (true, result);
    return result;
}

//==============================================================================
void CDataMgr::addStoredTrace (bool applyGlobalSettings, std::shared_ptr<ITrace> trace)
{
    if (trace == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    // The settings are applied before the push, because the move leaves trace empty.
    if (applyGlobalSettings)
        applyGlobalTraceSettings (*trace);
    storedTraces.push_back (std::move (trace));
}

// Gives a stored trace the manager's current banding, or smoothing and coherence blanking,
// according to its family. A setting the manager does not have leaves the trace's own untouched;
// the blanking is a plain number and is set on every response trace.
void CDataMgr::applyGlobalTraceSettings (ITrace& trace) const
{
    const juce::ScopedLock sl (lock);
    const int kind = trace.getKind();
    if (ITrace::isSpectrumFamily (kind))
    {
        if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace); spectrum != nullptr && spectrumBanding != nullptr)
            spectrum->setBanding (copyOf (spectrumBanding));
    }
    else if (ITrace::isResponseFamily (kind))
    {
        if (auto* response = dynamic_cast<CTraceResponse*> (&trace))
        {
            if (magnitudeSmoothing != nullptr)
                response->setMagnitudeSmoothing (copyOf (magnitudeSmoothing));
            if (phaseSmoothing != nullptr)
                response->setPhaseSmoothing (copyOf (phaseSmoothing));
            response->setCoherenceBlanking (settings.coherenceBlanking);
        }
    }
}

// Reads the file anew on every call, even if it is already stored; loadTraceFileShared is the one
// that reuses. Relative paths are refused, because juce::File expects an absolute one. A failed
// read passes through addLoadedTrace, which ignores null, and is returned as null.
std::shared_ptr<ITrace> CDataMgr::loadTraceFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return nullptr;
    const juce::ScopedLock sl (lock);
    auto trace = CTraceFile::readTraceFile (juce::File (path), [this] (int kind) { return makeTraceId (kind); });
    addLoadedTrace (trace);
    return trace;
}

void CDataMgr::addLoadedTrace (std::shared_ptr<ITrace> trace)
{
    if (trace == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    // The pointer is copied into the call, not moved, as the trace is still needed for its colour
    // below.
    addStoredTrace (true, trace);
    if (trace->getOrigin() == ITrace::loaded && trace->isLegacy())
    {
        // takeColour counts the use itself; registering the colour again would count it twice.
        CColorF colour;
        colour.setFromColour (CColorPool::getInstance()->takeColour());
        trace->setColour (colour);
    }
}

void CDataMgr::removeTrace (const std::shared_ptr<ITrace>& trace)
{
    if (trace == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    // The id is copied first: the caller's reference may be to the very list element that erase
    // destroys, and the id is still needed to detach the graphs.
    const auto id = trace->getId();
    const auto found = std::find_if (storedTraces.begin(), storedTraces.end(),
                                     [&id] (const auto& stored) { return stored->getId() == id; });
    if (found == storedTraces.end())
        return;
    storedTraces.erase (found);
    detachTracesFromGraphs ({ id });
}

// The look-up covers live traces too, but removeTrace only erases from storedTraces, so the id of
// a trace that belongs to a measurement removes nothing. An unknown id arrives as null and is
// ignored.
void CDataMgr::removeTraceById (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    removeTrace (findTrace (traceId));
}

std::shared_ptr<ITrace> CDataMgr::findStoredTrace (const juce::String& filePath) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& trace : storedTraces)
        if (trace->getFilePath() == filePath)
            return trace;
    return nullptr;
}

juce::StringArray CDataMgr::getStoredTraceIdsByPath (const juce::String& filePath) const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray ids;
    for (const auto& trace : storedTraces)
        if (trace->getFilePath() == filePath)
            ids.add (trace->getId());
    return ids;
}

// The lock spans both the search and the load, so two threads asking for the same file cannot both
// load it. loadedNow is true only when this call read the file; it is false for a reused trace and
// for a failed load.
std::shared_ptr<ITrace> CDataMgr::loadTraceFileShared (const juce::String& filePath, bool& loadedNow)
{
    const juce::ScopedLock sl (lock);
    loadedNow = false;
    if (auto stored = findStoredTrace (filePath))
        return stored;
    auto trace = loadTraceFile (filePath);
    loadedNow = trace != nullptr;
    return trace;
}

// Reads each stored trace's file again and copies the data into the existing object, so whoever
// holds that trace keeps a valid pointer and sees the new data. Traces without an absolute file
// path are skipped, and a file that cannot be read leaves its trace as it was.
void CDataMgr::reloadStoredTraces()
{
    const juce::ScopedLock sl (lock);
    const auto traces = storedTraces;   // the positions as they were when the reload began
    for (const auto& stored : traces)
    {
        // What the user set on the trace is read before copyTraceData, which may overwrite it with
        // the values of the freshly read trace.
        const bool inverted = stored->isInverted();
        const float dbOffset = stored->getDbOffset();
        const int preferredPlot = stored->getPreferredPlot();
        const auto weightingName = stored->getWeightingName();

        const auto path = stored->getFilePath();
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;
        auto fresh = CTraceFile::readTraceFile (juce::File (path), [this] (int kind) { return makeTraceId (kind); });
        if (fresh == nullptr)
            continue;
        applyGlobalTraceSettings (*fresh);
        copyTraceData (*stored, *fresh);

        if (weightingName.isNotEmpty())
            stored->setWeighting (findWeighting (weightingName));
        stored->setInverted (inverted);
        stored->setDbOffset (dbOffset);
        // The plot number is never restored below 1: a saved 0 becomes 1, while 2 stays 2.
        stored->setPreferredPlot (juce::jmax (1, preferredPlot));
    }
}

// Copies only between traces of the same class level: average to average, or plain to plain. A
// mixed pair, or two traces of different families, is left unchanged without any notice to the
// caller.
void CDataMgr::copyTraceData (ITrace& destination, ITrace& source)
{
    // The most derived class first: a live-average trace is also a spectrum or response trace.
    const int kind = source.getKind();
    if (ITrace::isSpectrumFamily (kind))
    {
        auto* averageTo = dynamic_cast<CTraceLiveAvgSpectrum*> (&destination);
        auto* averageFrom = dynamic_cast<CTraceLiveAvgSpectrum*> (&source);
        // When just one side is an average, the branch below must not fall back to the shared base
        // class, hence its tests that averageTo and averageFrom are null.
        if (averageTo != nullptr && averageFrom != nullptr)
            averageTo->assignFrom (*averageFrom);
        else if (auto* to = dynamic_cast<CTraceSpectrum*> (&destination); to != nullptr && averageTo == nullptr)
            if (auto* from = dynamic_cast<CTraceSpectrum*> (&source); from != nullptr && averageFrom == nullptr)
                to->assignFrom (*from);
    }
    else if (ITrace::isResponseFamily (kind))
    {
        auto* averageTo = dynamic_cast<CTraceLiveAvgResponse*> (&destination);
        auto* averageFrom = dynamic_cast<CTraceLiveAvgResponse*> (&source);
        if (averageTo != nullptr && averageFrom != nullptr)
            averageTo->assignFrom (*averageFrom);
        else if (auto* to = dynamic_cast<CTraceResponse*> (&destination); to != nullptr && averageTo == nullptr)
            if (auto* from = dynamic_cast<CTraceResponse*> (&source); from != nullptr && averageFrom == nullptr)
                to->assignFrom (*from);
    }
}

// The caller gets its own list, which later additions and removals do not affect, but the traces
// in it are the shared objects themselves.
std::vector<std::shared_ptr<ITrace>> CDataMgr::getStoredTraces() const
{
    const juce::ScopedLock sl (lock);
    return storedTraces;
}
