// Request 203: a measurement's live data as float blocks, read through the handler's own trace.

#include "CAPIClientVantor.h"

#include "api/ApiKindCodes.h"
#include "api/ApiRequestValues.h"
#include "api/wire/ApiWire.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "dsp/CBandOctave.h"
#include "dsp/IBanding.h"
#include "dsp/IBands.h"
#include "dsp/ISmoothing.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <cmath>
#include <cstring>

namespace
{
/** The value that marks a transfer-function point without a valid value. */
constexpr float invalidPoint = 999999.0f;

// Each value is a single bit because the same numbers serve twice: as the tag written before a
// block and as the mask in the request's "Data" key. "Data" 3 asks for frequencies and levels (1 +
// 2), 15 for all four.
enum BlockTag : juce::uint32
{
    frequencyBlock = 1,
    levelBlock = 2,     // level (spectrum) or magnitude (transfer function)
    phaseBlock = 4,
    coherenceBlock = 8
};

/** Bands per octave of a banding or smoothing code 0..6 (0: none). */
int fractionOfCode (int code)
{
    // Code 4, for instance, gives 12. The index is not checked here, so callers must refuse codes
    // outside 0 to 6 first.
    static constexpr int fractions[] = { 0, 1, 3, 6, 12, 24, 48 };
    return fractions[code];
}

int traceKindOfMeasurement (int measurementKind)
{
    // Averages map to trace kinds of their own, which later also decides whether a failed read is
    // answered notRunning or notServed.
    switch (measurementKind)
    {
        case CMeasurement::spectrum:                return ITrace::spectrumKind;
        case CMeasurement::transferFunction:        return ITrace::responseKind;
        case CMeasurement::spectrumAverage:         return ITrace::liveAvgSpectrumKind;
        case CMeasurement::transferFunctionAverage: return ITrace::liveAvgResponseKind;
        default:                                    return 0;
    }
}

/** The cache kind "Type" asks for: 1 or 3 spectrum, 4 or 12 transfer function, else -1.
    Without "Type", the measurement's own (our own client asks so). */
int requestedDataKind (const juce::StringPairArray& request, int ownKind)
{
    int type = 0;
    if (! getRequestInt (request, "Type", type))
        return ownKind;
    if (type == 1 || type == 3)
        return ApiDataCacheEntry::spectrum;
    if (type == 4 || type == 12)
        return ApiDataCacheEntry::transferFunction;
    return -1;
}

int intValue (const juce::StringPairArray& request, const juce::String& key, int fallback)
{
    int value = fallback;
    // The result is deliberately not examined: these keys are optional, so a missing one is no
    // error.
    getRequestInt (request, key, value);
    return value;
}

/** Appends the block count, then each present array (as tag, byte length, little-endian
    float32 values) in tag order. */
void appendBlocks (juce::MemoryBlock& blocks, const std::vector<std::pair<juce::uint32, const std::vector<float>*>>& arrays)
{
    // Four bytes for the block count, then eight for each array's tag and length and four per
    // value. Two arrays of 100 values take 4 + 2 * (8 + 400) = 820 bytes.
    size_t size = 4;
    for (const auto& array : arrays)
        size += 8 + array.second->size() * 4;

    const auto start = blocks.getSize();
    blocks.setSize (start + size);
    // Taken after setSize, since growing the block may move its memory. Bytes already in the block
    // stay in front of the new ones.
    auto* out = static_cast<char*> (blocks.getData()) + start;
    // Moves the write position on by four bytes each time and does no bounds check; the size
    // computed above must therefore match the words written below exactly.
    const auto writeWord = [&out] (juce::uint32 word)
    {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (word);
        std::memcpy (out, &littleEndian, 4);
        out += 4;
    };

    writeWord ((juce::uint32) arrays.size());
    for (const auto& [tag, values] : arrays)
    {
        writeWord (tag);
        writeWord ((juce::uint32) (values->size() * 4));
        for (const auto value : *values)
        {
            juce::uint32 bits;
            // Copies the float's bit pattern instead of converting its value: 1.0f becomes
            // 0x3F800000 and goes out as the bytes 00 00 80 3F.
            std::memcpy (&bits, &value, 4);
            writeWord (bits);
        }
    }
}

/** The trace's banding becomes the code's fraction when it differs. */
void applyBandingCode (CTraceSpectrum& trace, int code)
{
    // The trace stays in the cache between requests, so comparing first avoids replacing the
    // banding each time a peer polls with the same code. The factory counts differently from the
    // API: code 1 is passed as 3, and code 0 removes the banding.
    if (trace.getBandingResolution() != fractionOfCode (code))
        trace.setBanding (code == 0 ? nullptr : createBanding (code + 2));
}

void applySmoothingCode (CTraceResponse& trace, bool magnitude, int code)
{
    // The flag selects magnitude or phase both for this comparison and for the setter below, so
    // the two smoothings change independently.
    if (trace.getSmoothingValue (magnitude) == fractionOfCode (code))
        return;
    // The offset here is 1, not the 2 used for banding: code 1 is passed as 2.
    auto smoothing = code == 0 ? nullptr : createSmoothing (code + 1);
    if (magnitude)
        trace.setMagnitudeSmoothing (std::move (smoothing));
    else
        trace.setPhaseSmoothing (std::move (smoothing));
}

/** One point per band of a banded trace (centre frequency, level in dB), else one per bin. */
bool fillSpectrumArrays (CTraceSpectrum& trace, ApiDataCacheEntry& entry, bool raw)
{
    if (trace.hasBanding())
    {
        const auto* bands = trace.getBands (raw);
        // The entry's arrays must have been sized by setPointCount before the loop writes to them,
        // so a refusal there ends the fill.
        if (bands == nullptr || bands->size() < 1 || ! entry.setPointCount (bands->size()))
            return false;
        for (int i = 0; i < bands->size(); ++i)
        {
            const auto* band = bands->getBand (i);
            // A missing band still takes its place, with power 0 and frequency 0, so that indices
            // and the point count stay in step.
            double level = band != nullptr ? band->value : 0.0;
            powerToDecibels (&level, 1);
            entry.frequencies[(size_t) i] = band != nullptr ? (float) band->exactCentre : 0.0f;
            entry.levels[(size_t) i] = (float) level;
        }
        return true;
    }

    int levelCount = 0, frequencyCount = 0;
    const auto* levels = trace.getPlotData (ITrace::levelData, levelCount, raw);
    const auto* frequencies = trace.getArray (ITrace::levelData, frequencyCount);
    // Levels and frequencies come from separate calls and are paired by index, so differing counts
    // are refused instead of reading past the shorter array.
    if (levels == nullptr || frequencies == nullptr || levelCount < 1 || levelCount != frequencyCount
        || ! entry.setPointCount (levelCount))
        return false;
    for (int i = 0; i < levelCount; ++i)
    {
        entry.frequencies[(size_t) i] = frequencies[i];
        entry.levels[(size_t) i] = (float) levels[i];
    }
    return true;
}

/** Every bin but the first: frequency, and magnitude (dB), phase (degrees) and coherence where
    the bin is valid, else the invalid marker in each. withCoherence is cleared when the trace
    has none to give. */
bool fillResponseArrays (CTraceResponse& trace, ApiDataCacheEntry& entry, bool raw, bool& withCoherence)
{
    // Set before the reads below, so that the arrays and the validity of each bin are taken with
    // the blanking threshold at 0.
    trace.setCoherenceBlanking (0.0f);
    int magnitudeCount = 0, phaseCount = 0, coherenceCount = 0, frequencyCount = 0;
    const auto* magnitude = trace.getPlotData (ITrace::magnitudeData, magnitudeCount, raw);
    const auto* phase = trace.getPlotData (ITrace::phaseData, phaseCount, raw);
    const auto* frequencies = trace.getArray (ITrace::magnitudeData, frequencyCount);
    const auto* coherence = withCoherence ? trace.getPlotData (ITrace::coherenceData, coherenceCount, false) : nullptr;
    // Missing coherence does not fail the fill; the caller sees the cleared flag and leaves that
    // block out.
    withCoherence = coherence != nullptr && coherenceCount == magnitudeCount;

    const int bins = magnitudeCount;
    // Bin 0 is skipped, so at least two bins are needed to give one point. With 1025 bins the
    // entry gets 1024 points, bin 1 at index 0 and bin 1024 at index 1023.
    if (magnitude == nullptr || phase == nullptr || frequencies == nullptr || bins < 2
        || phaseCount != bins || frequencyCount != bins || ! entry.setPointCount (bins - 1))
        return false;

    for (int bin = 1; bin < bins; ++bin)
    {
        const auto i = (size_t) (bin - 1);
        const bool valid = trace.isBinValid (ITrace::magnitudeData, bin, raw);
        entry.frequencies[i] = frequencies[bin];
        entry.levels[i] = valid ? (float) magnitude[bin] : invalidPoint;
        entry.phases[i] = valid ? (float) phase[bin] : invalidPoint;
        // Filled with the marker even when there is no coherence, so the array does not keep
        // values from an earlier request.
        entry.coherences[i] = valid && withCoherence ? (float) coherence[bin] : invalidPoint;
    }
    return true;
}
}

// Works in stages: the information keys go into the reply, the measurement's settings are copied
// under the lock, a cached trace is found or made and updated, and its data is filled into the
// entry's arrays. The blocks are written last, so a request that fails leaves them untouched.
int CAPIClientVantor::getMeasurementData (const juce::StringPairArray& request, juce::StringPairArray& reply, juce::MemoryBlock& blocks)
{
    const auto infoResult = getMeasurementInfo (request, reply);
    if (infoResult != ApiWire::success)
        return infoResult;

    // From here on the reply already holds the information keys, so each failure has to go through
    // this to avoid sending them along with an error code.
    const auto emptied = [&reply] (int result)
    {
        reply.clear();
        return result;
    };

    auto* manager = CDataMgr::getInstance();
    juce::String groupName, measurementName, measurementId;
    int traceKind = 0, bandingCode = 0, magnitudeSmoothingCode = -1, phaseSmoothingCode = -1;
    const void* source = nullptr;
    {
        // The measurement pointer is used within this scope alone. Its id, kind and display codes
        // are copied out, so the slower trace work below runs without this lock being held here.
        const juce::ScopedLock sl (manager->getLock());
        auto* measurement = findRequestedMeasurement (request, groupName);
        if (measurement == nullptr)
            return emptied (ApiWire::badRequest);   // gone since the information was read
        getRequestValue (request, "Meas", measurementName);
        measurementId = measurement->getId();
        traceKind = traceKindOfMeasurement (measurement->getKind());
        bandingCode = bandingKindCode (measurement->getBandingIndex());
        magnitudeSmoothingCode = smoothingKindCode (measurement->getSmoothingMenuId (true));
        phaseSmoothingCode = smoothingKindCode (measurement->getSmoothingMenuId (false));
        // Kept just to be compared with the entry's source, not to be called through. For a
        // measurement that is not live it stays null.
        if (auto* live = dynamic_cast<CMeasurementLive*> (measurement))
            source = live->getMathModule();
    }

    // A kind the measurement's trace does not have ends where the arrays would be filled.
    const auto failedFill = traceKind == ITrace::liveAvgSpectrumKind || traceKind == ITrace::liveAvgResponseKind
                                ? ApiWire::notRunning : ApiWire::notServed;
    const auto traceFamilyKind = ITrace::isSpectrumFamily (traceKind) ? ApiDataCacheEntry::spectrum : ApiDataCacheEntry::transferFunction;
    const auto kind = requestedDataKind (request, traceFamilyKind);
    // A spectrum measurement asked for with "Type" 4 stops here with notServed, a spectrum average
    // with notRunning, and no cache entry is looked up.
    if (kind != traceFamilyKind)
        return emptied (failedFill);

    // The entry belongs to this connection and keeps its trace, with the banding or smoothing last
    // applied, for the next request with the same kind, tab and name.
    auto* entry = dataCache.find (kind, groupName, measurementName);
    // A restarted measurement runs a new module: the old trace would keep its last data.
    if (entry->trace == nullptr || entry->source != source)
    {
        entry->trace = manager->createLiveTrace (measurementId, "API", traceKind, false, true);
        entry->source = source;
    }
    // The null trace stays in the entry, so the next request tries to create it again.
    if (entry->trace == nullptr)
        return emptied (ApiWire::notRunning);

    auto& trace = *entry->trace;
    // Must come before any data is read, or the arrays would show the state of the previous
    // request.
    trace.update();
    const auto inst = intValue (request, "Inst", 0);
    const bool raw = inst == 1;

    // Holds pointers into the entry's vectors, not copies, so the entry must stay in place and
    // unchanged until appendBlocks has run.
    std::vector<std::pair<juce::uint32, const std::vector<float>*>> arrays;
    if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace))
    {
        // "Display" 1 takes the measurement's own banding and ignores "Band"; otherwise a missing
        // "Band" means 0, no banding.
        const auto code = intValue (request, "Display", 0) == 1 ? bandingCode : intValue (request, "Band", 0);
        // Also covers a code taken from the measurement, and keeps the table lookup in
        // fractionOfCode within its seven entries.
        if (code < 0 || code > 6)
            return emptied (ApiWire::badRequest);
        reply.set ("Band", juce::String (code));
        applyBandingCode (*spectrum, code);

        if (! fillSpectrumArrays (*spectrum, *entry, raw))
            return emptied (failedFill);
        reply.set ("Timestamp", juce::String (trace.getDataTime (ITrace::levelData)));
        reply.set ("Inst", raw ? "1" : "0");

        // The default 3 gives both spectrum blocks. Phase and coherence bits have no effect here,
        // so "Data" 4 selects nothing and ends as badRequest below.
        const auto data = intValue (request, "Data", 3);
        if ((data & frequencyBlock) != 0)
            arrays.push_back ({ frequencyBlock, &entry->frequencies });
        if ((data & levelBlock) != 0)
            arrays.push_back ({ levelBlock, &entry->levels });
    }
    else if (auto* response = dynamic_cast<CTraceResponse*> (&trace))
    {
        const bool display = intValue (request, "Display", 0) == 1;
        const auto magnitudeCode = display ? magnitudeSmoothingCode : intValue (request, "SmoothMag", 0);
        const auto phaseCode = display ? phaseSmoothingCode : intValue (request, "SmoothPhs", 0);
        // Both codes are checked before either is applied, so a bad phase code does not leave the
        // cached trace with a changed magnitude smoothing.
        if (magnitudeCode < 0 || magnitudeCode > 6 || phaseCode < 0 || phaseCode > 6)
            return emptied (ApiWire::badRequest);
        reply.set ("SmoothMag", juce::String (magnitudeCode));
        reply.set ("SmoothPhs", juce::String (phaseCode));
        reply.set ("Resolution", "0");
        applySmoothingCode (*response, true, magnitudeCode);
        applySmoothingCode (*response, false, phaseCode);
        reply.set ("Invalid", juce::String ((int) invalidPoint));

        // Coherence is not offered for raw data, so it is not even read from the trace then.
        bool withCoherence = ! raw;
        if (! fillResponseArrays (*response, *entry, raw, withCoherence))
            return emptied (failedFill);
        reply.set ("Timestamp", juce::String (trace.getDataTime (ITrace::magnitudeData)));
        reply.set ("Inst", raw ? "1" : "0");

        auto data = intValue (request, "Data", 15);
        // The bit is dropped without an error: the default 15 becomes 7 and three blocks are sent.
        // If coherence was the sole block asked for, nothing is left and the request is refused
        // below.
        if (! withCoherence)
            data &= ~(int) coherenceBlock;
        // Listed in ascending tag order, which the loop keeps, so the peer gets the blocks in that
        // order whatever it selected.
        const std::pair<juce::uint32, const std::vector<float>*> all[] = {
            { frequencyBlock, &entry->frequencies }, { levelBlock, &entry->levels },
            { phaseBlock, &entry->phases }, { coherenceBlock, &entry->coherences }
        };
        for (const auto& array : all)
            if ((data & (int) array.first) != 0)
                arrays.push_back (array);
    }
    else
    {
        return emptied (ApiWire::notServed);
    }

    if (arrays.empty())
        return emptied (ApiWire::badRequest);
    appendBlocks (blocks, arrays);
    return ApiWire::success;
}
