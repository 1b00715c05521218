/*
 * Converts traces to and from a binary file made of a mark, a small header, an information block
 * of fixed layout, and arrays that the block locates by their offsets in the file. Reading checks
 * the mark, decodes the block in one of two versions, and lets the block's type number (0 to 3)
 * pick the function that builds the trace; files with the other mark go to the legacy reader.
 * Writing collects block and arrays side by side and joins them once the offsets are known. The
 * file names no fields, so the order of the read and write calls is the format. Reading a renamed
 * file may also write it again.
 */
#include "traces/CTraceFile.h"

#include "app/Numbers.h"
#include "app/SafeFiles.h"
#include "engine/IMathModule.h"
#include "dsp/CDataWindow.h"
#include "dsp/FftSizeLabels.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceLiveAvgResponse.h"
#include "traces/CTraceLiveAvgSpectrum.h"
#include "traces/LegacyReferenceFile.h"
#include "dsp/OptionNames.h"

#include <cstring>
#include <sys/stat.h>

namespace CTraceFile
{
namespace
{
const uint8_t traceMagic[8] = { 'W', 'E', 'X', 'O', 'R', 'E', 'F', '!' };
const uint8_t legacyMagic[8] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF };
// Widths in bytes of the fixed text fields. A name keeps at most textWidth - 1 = 32 bytes of text,
// which the rename check in readTraceFile relies on.
constexpr int textWidth = 33;
constexpr int timeWidth = 19;
constexpr int commentWidth = 129;
constexpr int fixedResolutionFft = 65535;
constexpr int64_t largestFile = 256 * 1024 * 1024;   // far above any trace the program writes
const juce::String dataSetName { "Reference File" };

bool isAveragingName (const juce::String& name)
{
    return name.isNotEmpty() && name != OptionNames::averagingNone;
}

/** The format fields every trace type writes from its data set. */
void copyFormat (InfoBlock& block, const CDataSet& set)
{
    block.bitDepth = set.bitDepth;
    // The file holds the rate as a whole number, so a fraction is cut off.
    block.sampleRate = (int) set.sampleRate;
    block.fftSize = set.fftSize;
    block.binCount = set.getBinCount();
}

void fillCommonSetFields (CDataSet& set, const InfoBlock& block)
{
    set.fftSize = block.fftSize;
    set.bitDepth = block.bitDepth;
    set.sampleRate = (float) block.sampleRate;
    set.time = vantor::Numbers::parseLeadingInt64 (block.timeText);
    set.windowType = windowTypeFromName (block.windowName);
}

//==============================================================================
std::shared_ptr<ITrace> readSpectrum (TraceFileReader& in, const InfoBlock& block)
{
    const int n = block.binCount;
    const int64_t levelsAt = block.arrayOffsets[0];
    // An offset below 1 means that the array is absent; no array can start at 0, where the mark
    // stands.
    const bool hasPeak = block.peakOffset >= 1;
    // Count and offsets come from the file, so they are checked against its size before a data set
    // of n bins is allocated.
    if (n < 1 || levelsAt < 1 || block.fftSize < 1 || ! in.fits (levelsAt, n, 8)
        || (hasPeak && ! in.fits (block.peakOffset, n, 8)))
        return nullptr;

    auto set = std::make_shared<CDataSetSpectrum> (dataSetName, -1, n);
    // The file has one level array and no flag for its kind; the averaging name decides whether it
    // goes into the averaged or the plain buffer.
    const bool averaged = isAveragingName (block.averagingName);
    if (averaged)
        set->averagingName = block.averagingName;
    auto* levels = set->getLevelBuffer (averaged);
    if (levels == nullptr || set->getFrequencies() == nullptr || ! in.seek (levelsAt) || ! in.readDoubles (levels, n))
        return nullptr;
    if (hasPeak)
    {
        auto* peaks = set->getPeakLevelBuffer (block.peakOfAveraged);
        if (peaks == nullptr || ! in.seek (block.peakOffset) || ! in.readDoubles (peaks, n))
            return nullptr;
        // The mode itself is not stored. A hold time of 1 ms or more means mode 1 and a time of 0
        // means mode 2, matching encodeTrace, which writes 0 for every mode but 1.
        set->peakHoldMode = block.peakHoldMs >= 1 ? 1 : 2;
        set->peakHoldMs = block.peakHoldMs;
    }
    // Comes before fillBinFrequencies, which is passed no sample rate and so depends on the set
    // carrying its own.
    fillCommonSetFields (*set, block);
    fillBinFrequencies (*set, block.fftSize);

    auto trace = std::make_shared<CTraceSpectrum>();
    trace->setDataSet (set);
    trace->setCalibrationOffset (block.calibrationOffset);
    return trace;
}

/** Types 1 and 3: a bin count, an FFT size and arrays 1 to 3 (and 4 when present, and the
    frequency array with FFT size 1) that lie inside the file. */
bool responseArraysFit (TraceFileReader& in, const InfoBlock& block)
{
    const int n = block.binCount;
    const bool withCoherence = block.arrayOffsets[3] > 0;
    if (n < 1 || block.fftSize < 1 || block.arrayOffsets[0] < 1 || block.arrayOffsets[1] < 1 || block.arrayOffsets[2] < 1)
        return false;
    for (int a = 0; a < (withCoherence ? 4 : 3); ++a)
        if (! in.fits (block.arrayOffsets[a], n, 8))
            return false;
    // With FFT size 1 the frequencies can't be worked out from the size, so their array must be
    // there too. It holds 4-byte floats, unlike the 8-byte doubles of the other arrays.
    return block.fftSize != 1 || in.fits (block.frequencyOffset, n, 4);
}

/** Types 1 and 3: the bin frequencies by the FFT size (the stored array with FFT size 1). */
bool fillStoredFrequencies (TraceFileReader& in, const InfoBlock& block, CDataSet& set)
{
    fillBinFrequencies (set, block.fftSize);
    if (block.fftSize != 1)
        return true;
    const int n = set.getBinCount();
    std::vector<float> stored ((size_t) n);
    if (! in.seek (block.frequencyOffset) || ! in.readFloats (stored.data(), n))
        return false;
    // Bin 0 keeps the value fillBinFrequencies gave it; the stored one is not used. The callers
    // have made sure of at least one bin, so begin() + 1 is valid, and with a single bin nothing
    // is copied.
    std::copy (stored.begin() + 1, stored.end(), set.getFrequencies() + 1);
    return true;
}

/** A data set of the block's bin count and rate holding only the bin frequencies, to hand them
    to a live average. */
template <typename Set>
std::shared_ptr<Set> frequenciesOnly (const InfoBlock& block)
{
    std::shared_ptr<Set> set;
    // A spectrum set is built from one name and number, a response set from two, for measurement
    // and reference. The branch must be if constexpr, as each call compiles for only one of the
    // types.
    if constexpr (std::is_same_v<Set, CDataSetSpectrum>)
        set = std::make_shared<Set> (dataSetName, -1, block.binCount);
    else
        set = std::make_shared<Set> (dataSetName, -1, dataSetName, -1, block.binCount);
    set->sampleRate = (float) block.sampleRate;
    return set->getFrequencies() != nullptr ? set : nullptr;
}

std::shared_ptr<ITrace> readResponse (TraceFileReader& in, const InfoBlock& block)
{
    const int n = block.binCount;
    // Here the presence of coherence marks an averaged response, not the averaging name as in
    // readSpectrum; encodeTrace writes coherence for averaged results only.
    const bool averaged = block.arrayOffsets[3] > 0;
    const int m = block.impulseLength;
    const bool withImpulse = block.impulseOffset >= 1;
    const bool withSecondImpulse = block.secondImpulseOffset >= 1;
    // The impulse length matters only when an impulse offset is given; a block without impulses
    // may hold a length of 0.
    if (! responseArraysFit (in, block)
        || ((withImpulse || withSecondImpulse) && m < 1)
        || (withImpulse && ! in.fits (block.impulseOffset, m, 8))
        || (withSecondImpulse && ! in.fits (block.secondImpulseOffset, m, 8)))
        return nullptr;

    auto set = std::make_shared<CDataSetResponse> (dataSetName, -1, dataSetName, -1, n);
    if (isAveragingName (block.averagingName))
        set->averagingName = block.averagingName;
    fillCommonSetFields (*set, block);
    set->value = block.magnitudeThreshold;
    set->delayMs = block.delay;
    set->impulseName = block.liveImpulseText;
    auto* magnitude = set->getMagnitudeBuffer (averaged, false);
    auto* real = set->getRealBuffer (averaged, false);
    auto* imag = set->getImagBuffer (averaged, false);
    if (magnitude == nullptr || real == nullptr || imag == nullptr || set->getFrequencies() == nullptr
        || ! in.seek (block.arrayOffsets[0]) || ! in.readDoubles (magnitude, n)
        || ! in.seek (block.arrayOffsets[1]) || ! in.readDoubles (real, n)
        || ! in.seek (block.arrayOffsets[2]) || ! in.readDoubles (imag, n))
        return nullptr;
    // Turns the marker that encodeTrace put into the real part back into a cleared bin mask. Bin 0
    // is left out because the writer never marks it.
    for (int i = 1; i < n; ++i)
        if (real[i] == noValueMarker)
            set->setBinMask (i, averaged, false);
    if (averaged)
    {
        auto* coherence = set->getCoherenceBuffer();
        if (coherence == nullptr || ! in.seek (block.arrayOffsets[3]) || ! in.readDoubles (coherence, n))
            return nullptr;
    }
    // Both impulses share one length, and it is set before either buffer is asked for.
    if (withImpulse || withSecondImpulse)
        set->setImpulseLength (m);
    for (const auto& [present, offset, auxiliary] : { std::tuple { withImpulse, block.impulseOffset, false },
                                                      std::tuple { withSecondImpulse, block.secondImpulseOffset, true } })
    {
        auto* impulse = present ? set->getImpulseBuffer (auxiliary) : nullptr;
        if (present && (impulse == nullptr || ! in.seek (offset) || ! in.readDoubles (impulse, m)))
            return nullptr;
    }

    if (! fillStoredFrequencies (in, block, *set))
        return nullptr;

    auto trace = std::make_shared<CTraceResponse>();
    trace->setDataSet (set);
    trace->setAveragingForm (block.averagingForm);
    trace->setMagnitudeThreshold (block.magnitudeThreshold);
    return trace;
}

std::shared_ptr<ITrace> readLiveAvgSpectrum (TraceFileReader& in, const InfoBlock& block)
{
    const int n = block.binCount;
    if (n < 1 || block.arrayOffsets[0] < 1 || block.fftSize < 1 || ! in.fits (block.arrayOffsets[0], n, 8))
        return nullptr;
    auto frequencies = frequenciesOnly<CDataSetSpectrum> (block);
    std::vector<double> levels ((size_t) n);
    if (frequencies == nullptr || ! in.seek (block.arrayOffsets[0]) || ! in.readDoubles (levels.data(), n))
        return nullptr;
    fillBinFrequencies (*frequencies, block.fftSize);
    // A type 2 file stores the mean as power while the average takes decibels, so the values are
    // converted first. The levels of a type 0 file are used as they stand.
    powerToDecibels (levels.data(), n);

    // The file holds one result, the averaged mean; the instantaneous mean shows the same.
    auto average = std::make_shared<CLiveAvgSpectrum> (block.name);
    average->setFrequencies (frequencies->getFrequencies(), n);
    if (! average->setLevels (levels.data(), n, false) || ! average->setLevels (levels.data(), n, true))
        return nullptr;
    average->setFormat (block.fftSize, block.sampleRate, block.bitDepth);

    auto trace = std::make_shared<CTraceLiveAvgSpectrum> (average, juce::String(), block.name);
    trace->setAveragingForm (block.averagingForm);
    trace->setCalibrationOffset (block.calibrationOffset);
    return trace;
}

std::shared_ptr<ITrace> readLiveAvgResponse (TraceFileReader& in, const InfoBlock& block)
{
    if (! responseArraysFit (in, block))
        return nullptr;
    const int n = block.binCount;
    const bool withCoherence = block.arrayOffsets[3] > 0;
    auto frequencies = frequenciesOnly<CDataSetResponse> (block);
    std::vector<double> arrays[4];
    for (int a = 0; a < (withCoherence ? 4 : 3); ++a)
    {
        arrays[a].resize ((size_t) n);
        if (! in.seek (block.arrayOffsets[a]) || ! in.readDoubles (arrays[a].data(), n))
            return nullptr;
    }
    if (frequencies == nullptr || ! fillStoredFrequencies (in, block, *frequencies))
        return nullptr;

    // A bin no contributor had is stored as the marker in the magnitude; in the average it
    // holds no data and a magnitude of 0, as after a recombination.
    auto& magnitude = arrays[0];
    // A plain bool array, because std::vector<bool> packs its bits and can't give the bool pointer
    // that setResult is passed. make_unique clears it, so entry 0, which the loop skips, stays
    // false.
    auto hasData = std::make_unique<bool[]> ((size_t) n);
    for (int k = 1; k < n; ++k)
    {
        hasData[k] = magnitude[(size_t) k] != noValueMarker;
        if (! hasData[k])
            magnitude[(size_t) k] = 0.0;
    }
    // The loop starts at bin 1, so a marker in bin 0 has to be replaced here or it would pass for
    // a magnitude.
    if (magnitude[0] == noValueMarker)
        magnitude[0] = 0.0;

    // The file holds one result; both buffers (averaged and newest) show it.
    auto average = std::make_shared<CLiveAvgResponse> (block.name);
    average->setFrequencies (frequencies->getFrequencies(), n);
    const double* coherence = withCoherence ? arrays[3].data() : nullptr;
    for (const bool instantaneous : { false, true })
        if (! average->setResult (instantaneous, magnitude.data(), arrays[1].data(), arrays[2].data(), coherence, hasData.get(), n))
            return nullptr;
    average->setFormat (block.fftSize, block.sampleRate, block.bitDepth);
    return std::make_shared<CTraceLiveAvgResponse> (average, juce::String(), block.name);
}

/** The run of fields both block versions share, from the group name to the comment; the
    caller has checked that they are all there. */
void readSharedFields (TraceFileReader& in, InfoBlock& b)
{
    // The results of the single reads are ignored because the callers have checked the size. The
    // fields take 492 bytes: eight texts (264), FFT size and threshold (8), averaging name with
    // padding (36), three integers (12), two floats (8), and window name, comment and padding
    // (164).
    int32_t value = 0;
    for (auto* text : { &b.group, &b.measurement, &b.measurementSource, &b.referenceSource, &b.measurementChannel,
                        &b.referenceChannel, &b.measurementDevice, &b.referenceDevice })
        in.readText (*text, textWidth);
    in.readInt32 (value); b.fftSize = value;
    in.readFloat (b.magnitudeThreshold);
    in.readText (b.averagingName, textWidth);
    // Padding: the 33-byte text before it and these 3 bytes make 36, so the numbers that follow
    // start at a multiple of four within a version 2 block.
    in.skip (3);
    in.readInt32 (value); b.averagingForm = value;
    in.readInt32 (value); b.sampleRate = value;
    in.readInt32 (value); b.bitDepth = value;
    in.readFloat (b.calibrationOffset);
    in.readFloat (b.delay);
    in.readText (b.windowName, textWidth);
    in.readText (b.comment, commentWidth);
    // Window name and comment take 33 + 129 = 162 bytes; 2 more make 164, again a multiple of
    // four.
    in.skip (2);
}

bool readVersion2 (TraceFileReader& in, InfoBlock& b)
{
    // This one check stands for all the reads below. They take 664 bytes: 24 for versions and
    // type, 52 for name and time, 492 shared, and 96 from the colour to the last offset. A field
    // added here needs its twin at the same place in InfoBlock::write.
    if (! in.has (blockSize))
        return false;
    int32_t value = 0;
    in.readFloat (b.version);
    in.readInt32 (value); b.type = value;
    for (auto& v : b.softwareVersion) { in.readInt32 (value); v = value; }
    in.readText (b.name, textWidth);
    in.readText (b.timeText, timeWidth);
    readSharedFields (in, b);
    in.readFloat (b.red);
    in.readFloat (b.green);
    in.readFloat (b.blue);
    in.readInt32 (value); b.binCount = value;
    in.readInt32 (value); b.impulseLength = value;
    in.readText (b.liveImpulseText, textWidth);
    in.skip (3);
    in.readInt32 (value); b.peakHoldMs = value;
    uint8_t flag = 0;
    in.readBytes (&flag, 1);
    b.peakOfAveraged = flag != 0;
    in.skip (3);
    for (auto* offset : { &b.frequencyOffset, &b.arrayOffsets[0], &b.arrayOffsets[1], &b.arrayOffsets[2], &b.arrayOffsets[3],
                          &b.peakOffset, &b.impulseOffset, &b.secondImpulseOffset })
    {
        in.readInt32 (value);
        *offset = value;
    }
    return true;
}

bool readVersion1 (TraceFileReader& in, InfoBlock& b)
{
    int32_t value = 0;
    float version = 0.0f;
    // 57 bytes are the fields up to the end of the name: version 4, type 4, software version 16
    // and name 33. They must be there before the build number can tell how much padding follows.
    if (! in.has (57) || ! in.readFloat (version))
        return false;
    in.readInt32 (value); b.type = value;
    for (auto& v : b.softwareVersion) { in.readInt32 (value); v = value; }
    in.readText (b.name, textWidth);
    // Older writers padded the name differently by build: 7 bytes after build 1, else 3.
    int64_t time = 0;
    // The time is an 8-byte integer here, not text. The 528 bytes checked after it are the 492
    // shared ones, the bin count (4), the colour (12) and five offsets (20).
    if (! in.skip (b.softwareVersion[3] == 1 ? 7 : 3) || ! in.readInt64 (time) || ! in.has (528))
        return false;
    // Kept as decimal text, as in version 2, so that the code using the block parses the time in
    // one way for both.
    b.timeText = juce::String (time);
    readSharedFields (in, b);
    // The bin count comes before the colour here and after it in version 2, which is why these
    // fields are not part of readSharedFields.
    in.readInt32 (value); b.binCount = value;
    in.readFloat (b.red);
    in.readFloat (b.green);
    in.readFloat (b.blue);
    // This version has only five offsets, none for peak levels or impulses; those fields of the
    // block are not set here.
    for (auto* offset : { &b.frequencyOffset, &b.arrayOffsets[0], &b.arrayOffsets[1], &b.arrayOffsets[2], &b.arrayOffsets[3] })
    {
        in.readInt32 (value);
        *offset = value;
    }
    // From here on the block counts as version 2, whatever layout it was read from.
    b.version = 2.0f;
    return true;
}

/** Reads the header; the reader then stands at the information block (trace files) or at 8
    (legacy files). */
bool readHeader (TraceFileReader& in, bool& legacy)
{
    uint8_t magic[8];
    if (! in.readBytes (magic, 8) || ! isTraceFileMagic (magic, 8, legacy))
        return false;
    if (legacy)
        return true;
    // The header's version is read only to step past it; the block has its own, which
    // readTraceInfoBlock uses to choose the layout.
    float version = 0.0f;
    int32_t blockOffset = 0;
    return in.readFloat (version) && in.readInt32 (blockOffset) && in.seek (blockOffset);
}

/** The file's bytes, or only its first maxBytes when that is not 0. */
bool readFileBytes (const juce::File& path, juce::MemoryBlock& bytes, size_t maxBytes = 0)
{
    // Only a regular file: opening a FIFO or a device that carries a trace's name would wait
    // for a writer that never comes.
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file is accepted. The size limit is
    // applied before any memory is reserved.
    if (::stat (path.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode)
        || path.getSize() > largestFile)
        return false;
    // A file no longer than the limit is loaded whole, so the caller may get fewer than maxBytes
    // bytes. A longer file gives exactly maxBytes, or the call fails.
    if (maxBytes == 0 || (size_t) status.st_size <= maxBytes)
        return path.loadFileAsData (bytes);
    juce::FileInputStream in (path);
    if (! in.openedOk())
        return false;
    bytes.setSize (maxBytes);
    return in.read (bytes.getData(), (int) maxBytes) == (int) maxBytes;
}
}

//==============================================================================
void InfoBlock::write (TraceFileWriter& out) const
{
    // Writes the 664 bytes that readVersion2 reads, padding included, in the same order. The
    // arrays follow directly after the block, so a change of its size also moves the point from
    // which encodeTrace counts its offsets.
    out.writeFloat (version);
    out.writeInt32 (type);
    for (auto v : softwareVersion)
        out.writeInt32 (v);
    out.writeText (name, textWidth);
    out.writeText (timeText, timeWidth);
    for (const auto* text : { &group, &measurement, &measurementSource, &referenceSource, &measurementChannel,
                              &referenceChannel, &measurementDevice, &referenceDevice })
        out.writeText (*text, textWidth);
    out.writeInt32 (fftSize);
    out.writeFloat (magnitudeThreshold);
    out.writeText (averagingName, textWidth);
    out.writeZeros (3);
    out.writeInt32 (averagingForm);
    out.writeInt32 (sampleRate);
    out.writeInt32 (bitDepth);
    out.writeFloat (calibrationOffset);
    out.writeFloat (delay);
    out.writeText (windowName, textWidth);
    out.writeText (comment, commentWidth);
    out.writeZeros (2);
    out.writeFloat (red);
    out.writeFloat (green);
    out.writeFloat (blue);
    out.writeInt32 (binCount);
    out.writeInt32 (impulseLength);
    out.writeText (liveImpulseText, textWidth);
    out.writeZeros (3);
    out.writeInt32 (peakHoldMs);
    out.writeByte (peakOfAveraged ? 1 : 0);
    out.writeZeros (3);
    for (auto offset : { frequencyOffset, arrayOffsets[0], arrayOffsets[1], arrayOffsets[2], arrayOffsets[3],
                         peakOffset, impulseOffset, secondImpulseOffset })
        out.writeInt32 (offset);
}

// Builds the whole file in memory and returns no bytes when the trace can't be stored: an unknown
// kind, no data set, a required array missing, or offsets too large for the format.
std::vector<uint8_t> encodeTrace (ITrace& trace)
{
    InfoBlock block;
    const int softwareVersion[4] = { 8, 2, 2, 1 };
    std::copy (softwareVersion, softwareVersion + 4, block.softwareVersion);
    block.name = trace.getName();
    block.timeText = juce::String (trace.getCreationTime());
    block.group = trace.getGroupName();
    block.measurement = trace.getMeasurementName();
    block.measurementSource = trace.getMeasurementSourceName();
    block.referenceSource = trace.getReferenceSourceName();
    block.measurementChannel = trace.getMeasurementChannelName();
    block.referenceChannel = trace.getReferenceChannelName();
    block.measurementDevice = trace.getMeasurementDeviceName();
    block.referenceDevice = trace.getReferenceDeviceName();
    block.comment = trace.getComment();
    const auto colour = trace.getColour();
    block.red = colour.red;
    block.green = colour.green;
    block.blue = colour.blue;

    TraceFileWriter arrays;
    int64_t next = dataOffset;
    // Hands out the offset of the next array and moves on by its size. With 100 bins and peak
    // levels, the levels start at dataOffset and the peaks at dataOffset + 800. Each call must be
    // matched by writing that many bytes to arrays, in the same order, or every later offset
    // points to the wrong place.
    const auto place = [&next] (int64_t bytes) { const auto at = next; next += bytes; return (int) at; };

    const int kind = trace.getKind();
    if (ITrace::isSpectrumFamily (kind))
    {
        // A live-average trace's data set is its average's result as it stood at the last
        // update: the averaged mean (as power) in the averaged levels, nothing else written.
        const bool liveAverage = kind == ITrace::liveAvgSpectrumKind;
        auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace);
        const auto set = spectrum != nullptr ? spectrum->getDataSet() : nullptr;
        if (set == nullptr)
            return {};
        const int n = set->getBinCount();
        // Averaged levels are preferred, and plain ones serve when there are none. A live average
        // never falls back to the plain levels: without averaged ones the pointer is null and
        // nothing is encoded.
        const auto* levels = set->getLevels (true) != nullptr || liveAverage ? set->getLevels (true) : set->getLevels (false);
        const bool peakOfAveraged = set->getPeakLevels (true) != nullptr;
        const auto* peaks = liveAverage ? nullptr : peakOfAveraged ? set->getPeakLevels (true) : set->getPeakLevels (false);
        if (levels == nullptr)
            return {};
        block.type = liveAverage ? 2 : 0;
        copyFormat (block, *set);
        if (! liveAverage)
        {
            block.averagingName = set->getAveragingName();
            block.windowName = windowTypeName (set->windowType);
        }
        block.calibrationOffset = trace.getCalibrationOffset();
        block.arrayOffsets[0] = place (8 * (int64_t) n);
        arrays.writeDoubles (levels, n);
        if (peaks != nullptr)
        {
            block.peakHoldMs = set->peakHoldMode == 1 ? set->peakHoldMs : 0;
            block.peakOfAveraged = peakOfAveraged;
            block.peakOffset = place (8 * (int64_t) n);
            arrays.writeDoubles (peaks, n);
        }
    }
    else if (ITrace::isResponseFamily (kind))
    {
        // A live-average trace's data set holds the average's combined result in its averaged
        // arrays, its bins without data as mask, and the coherence when the average has it.
        const bool liveAverage = kind == ITrace::liveAvgResponseKind;
        auto* response = dynamic_cast<CTraceResponse*> (&trace);
        const auto set = response != nullptr ? response->getDataSet() : nullptr;
        if (set == nullptr)
            return {};
        const int n = set->getBinCount();
        // One choice for all arrays, so that magnitude, real and imaginary part come from the same
        // result. For a live average it is always the averaged one.
        const bool averaged = liveAverage || set->getMagnitude (true, false) != nullptr;
        const auto* magnitude = set->getMagnitude (averaged, false);
        const auto* real = set->getPart (averaged, false, false);
        const auto* imag = set->getPart (averaged, false, true);
        const auto* coherence = averaged ? set->getCoherence() : nullptr;
        if (magnitude == nullptr || real == nullptr || imag == nullptr)
            return {};
        block.type = liveAverage ? 3 : 1;
        copyFormat (block, *set);
        if (! liveAverage)
        {
            block.magnitudeThreshold = trace.getMagnitudeThreshold();
            block.averagingForm = trace.getAveragingForm();
            block.delay = (float) trace.getDelay();
            block.averagingName = set->getAveragingName();
            block.windowName = windowTypeName (set->windowType);
            block.liveImpulseText = set->impulseName;
        }

        // FFT size 1 says that the frequencies don't follow from the size, so they are stored; for
        // any other size the reader computes them again.
        if (set->fftSize == 1)
        {
            block.frequencyOffset = place (4 * (int64_t) n);
            arrays.writeFloats (set->getFrequencies(), n);
        }
        // Blanked bins carry the no-value marker, a transfer function's in the real part, a
        // live average's (bins no contributor had) in the magnitude; bin 0 never does.
        const auto marked = [&set, averaged] (int i, bool markHere, double value)
        { return markHere && i > 0 && ! set->getBinMask (i, averaged) ? noValueMarker : value; };
        block.arrayOffsets[0] = place (8 * (int64_t) n);
        for (int i = 0; i < n; ++i)
            arrays.writeDouble (marked (i, liveAverage, magnitude[i]));
        block.arrayOffsets[1] = place (8 * (int64_t) n);
        for (int i = 0; i < n; ++i)
            arrays.writeDouble (marked (i, ! liveAverage, real[i]));
        block.arrayOffsets[2] = place (8 * (int64_t) n);
        arrays.writeDoubles (imag, n);
        if (coherence != nullptr)
        {
            block.arrayOffsets[3] = place (8 * (int64_t) n);
            arrays.writeDoubles (coherence, n);
        }
        // A length of 0 skips both impulses of a live average, so its file holds none.
        const int m = liveAverage ? 0 : set->getImpulseLength();
        std::vector<double> impulse ((size_t) juce::jmax (0, m));
        if (m > 0 && set->copyImpulse (impulse.data(), m))
        {
            block.impulseLength = m;
            block.impulseOffset = place (8 * (int64_t) m);
            arrays.writeDoubles (impulse.data(), m);
        }
        // The buffer can be used again because the first impulse has already been written to
        // arrays. Either impulse may be present without the other.
        if (m > 0 && set->copyImpulseAux (impulse.data(), m))
        {
            block.impulseLength = m;
            block.secondImpulseOffset = place (8 * (int64_t) m);
            arrays.writeDoubles (impulse.data(), m);
        }
    }
    else
    {
        return {};
    }
    // The block stores offsets as 32-bit integers. No offset lies beyond next, so testing the end
    // once covers them all; an offset that place had to cut down is thrown away here with the
    // rest.
    if (next > std::numeric_limits<int32_t>::max())
        return {};

    // The block stands before the arrays but is written after they have been collected, because
    // only then are its offsets, impulse length and peak fields final.
    TraceFileWriter out;
    for (auto b : traceMagic)
        out.writeByte (b);
    out.writeFloat (1.0f);
    // The offset of the block: 8 bytes of mark, 4 of version and 4 for this number come before it.
    // readHeader seeks to the stored value and does not assume it.
    out.writeInt32 (headerSize);
    block.write (out);
    auto bytes = out.getBytes();
    bytes.insert (bytes.end(), arrays.getBytes().begin(), arrays.getBytes().end());
    return bytes;
}

bool writeTraceFile (ITrace& trace, const juce::File& path)
{
    // A live average is recombined first so that the file holds its current result (a no-op
    // for captured and loaded copies, which own a frozen average).
    if (trace.getKind() == ITrace::liveAvgSpectrumKind || trace.getKind() == ITrace::liveAvgResponseKind)
        trace.update();
    const auto bytes = encodeTrace (trace);
    if (bytes.empty() || ! vantor::SafeFiles::writeBytesAtomically (path, bytes.data(), bytes.size()))
        return false;
    // Set only after the write has succeeded, so a failed one leaves the trace with its former
    // path.
    trace.setFilePath (path.getFullPathName());
    return true;
}

//==============================================================================
bool isTraceFileMagic (const uint8_t* header, size_t size, bool& legacy)
{
    // legacy is set only when a mark matches; on failure the caller's value stays as it was.
    if (header == nullptr || size < 8)
        return false;
    if (std::memcmp (header, traceMagic, 8) == 0)
    {
        legacy = false;
        return true;
    }
    if (std::memcmp (header, legacyMagic, 8) == 0)
    {
        legacy = true;
        return true;
    }
    return false;
}

bool readTraceInfoBlock (TraceFileReader& in, InfoBlock& block)
{
    const auto start = in.getPosition();
    float version = 0.0f;
    // Looks at the version and goes back, because both layouts begin with it and their readers
    // read it again.
    if (! in.readFloat (version) || ! in.seek (start))
        return false;
    // The exact comparison works because 1.0 has an exact float form. Any other version is read
    // with the version 2 layout.
    return version == 1.0f ? readVersion1 (in, block) : readVersion2 (in, block);
}

std::shared_ptr<ITrace> readTraceFromBytes (const void* data, size_t size, const juce::String& fileName,
                                            juce::int64 modificationTime, const TraceIdMaker& makeTraceId)
{
    TraceFileReader in (data, size);
    bool legacy = false;
    if (! readHeader (in, legacy))
        return nullptr;
    // The legacy reader gets the name, time and id maker itself; the common fields set further
    // down come from a block that such files don't have.
    if (legacy)
        return readLegacyReferenceFile (in, fileName, modificationTime, makeTraceId);

    InfoBlock block;
    if (! readTraceInfoBlock (in, block))
        return nullptr;
    std::shared_ptr<ITrace> trace;
    if (block.type == 0)
        trace = readSpectrum (in, block);
    else if (block.type == 1)
        trace = readResponse (in, block);
    else if (block.type == 2)
        trace = readLiveAvgSpectrum (in, block);
    else if (block.type == 3)
        trace = readLiveAvgResponse (in, block);
    // Covers a type outside 0 to 3 as well as a block whose arrays are missing or don't fit the
    // file.
    if (trace == nullptr)
        return nullptr;

    trace->setOrigin (ITrace::loaded);
    // Asked only once the trace has been built, so a file that can't be read uses up no id. The
    // kind comes from the trace, not from the block's type number, which counts differently.
    if (makeTraceId)
        trace->setId (makeTraceId (trace->getKind()));
    trace->setName (block.name);
    // The file has no opacity, so a loaded trace is opaque.
    trace->setColour ({ block.red, block.green, block.blue, 1.0f });
    trace->setGroupName (block.group);
    trace->setMeasurementName (block.measurement);
    trace->setMeasurementSourceName (block.measurementSource);
    trace->setReferenceSourceName (block.referenceSource);
    trace->setMeasurementChannelName (block.measurementChannel);
    trace->setReferenceChannelName (block.referenceChannel);
    trace->setMeasurementDeviceName (block.measurementDevice);
    trace->setReferenceDeviceName (block.referenceDevice);
    trace->setCreationTime (vantor::Numbers::parseLeadingInt64 (block.timeText));
    trace->setComment (block.comment);
    return trace;
}

std::shared_ptr<ITrace> readTraceFile (const juce::File& path, const TraceIdMaker& makeTraceId)
{
    juce::MemoryBlock bytes;
    if (! readFileBytes (path, bytes))
        return nullptr;
    const auto fileName = path.getFileNameWithoutExtension();
    auto trace = readTraceFromBytes (bytes.getData(), bytes.getSize(), fileName,
                                     path.getLastModificationTime().toMilliseconds(), makeTraceId);
    if (trace == nullptr)
        return nullptr;
    trace->setFilePath (path.getFullPathName());
    const auto stored = trace->getName();
    // Legacy traces are left out: writeTraceFile knows only the newer format and would replace the
    // old file with it.
    if (! trace->isLegacy() && fileName != stored)
    {
        // The file was renamed outside the program: the trace takes the file's name. The file
        // is written again only when its stored name does not already hold what fits of it.
        trace->setName (fileName);
        // Compares what the name field can hold. A plain ASCII file name of 40 characters is
        // stored as its first 32, so the full name differs from the stored one at every load;
        // without the cut the file would be written again each time. The trace is returned with
        // its new name even when the write fails.
        if (truncateUtf8 (fileName, textWidth - 1) != stored)
            writeTraceFile (*trace, path);
    }
    return trace;
}

bool readTraceInfoFromBytes (const void* data, size_t size, CTraceInfo& info)
{
    TraceFileReader in (data, size);
    bool legacy = false;
    if (! readHeader (in, legacy))
        return false;
    if (legacy)
        return readLegacyReferenceInfo (in, info);

    InfoBlock b;
    if (! readTraceInfoBlock (in, b))
        return false;
    static const int kinds[] = { ITrace::spectrumKind, ITrace::responseKind, ITrace::liveAvgSpectrumKind, ITrace::liveAvgResponseKind };
    // The type number is the index into kinds. An unknown type gives kind 0 and the other details
    // are still filled in, while readTraceFromBytes refuses such a file.
    info.traceKind = juce::isPositiveAndBelow (b.type, 4) ? kinds[b.type] : 0;
    info.versionText = juce::String (b.softwareVersion[0]) + "." + juce::String (b.softwareVersion[1]) + "."
                     + juce::String (b.softwareVersion[2]) + "." + juce::String (b.softwareVersion[3]);
    info.traceName = b.name;
    info.groupName = b.group;
    info.measurementName = b.measurement;
    info.comment = b.comment;
    info.captureTime = vantor::Numbers::parseLeadingInt64 (b.timeText);
    info.measurementSourceName = b.measurementSource;
    info.referenceSourceName = b.referenceSource;
    info.deviceName = b.measurementDevice;
    info.referenceDeviceName = b.referenceDevice;
    info.measurementChannel = b.measurementChannel;
    info.referenceChannel = b.referenceChannel;
    info.magnitudeThreshold = b.magnitudeThreshold;
    info.averageText = b.averagingName;
    info.windowText = b.windowName;
    info.delay = b.delay;
    info.sampleRate = b.sampleRate;
    info.bitDepth = b.bitDepth;
    info.calibrationOffset = b.calibrationOffset;
    // Only the response types have an averaging form; for the spectrum types the text is not set.
    if (b.type == 1 || b.type == 3)
        info.averageForm = b.averagingForm != 0 ? "Polar" : "Complex";
    info.lirText = b.liveImpulseText;
    // Derives the peak hold mode by the rule of readSpectrum, with 0 added for no peak array:
    // offset 0 gives 0, an offset with 500 ms gives 1, an offset with 0 ms gives 2.
    info.peakHoldType = peakHoldTypeName (b.peakOffset >= 1 ? (b.peakHoldMs >= 1 ? 1 : 2) : 0);
    info.peakHoldMilliseconds = b.peakHoldMs;
    info.peakHoldAveraged = b.peakOfAveraged;
    // For this one FFT size the bin count picks the label. A bin count without a label falls back
    // to the text for the size itself.
    info.fftText = b.fftSize == fixedResolutionFft && fixedResolutionLabel (b.binCount).isNotEmpty()
                     ? fixedResolutionLabel (b.binCount) : fftSizeToString (b.fftSize);
    info.colour = CColorF { b.red, b.green, b.blue, 1.0f }.toPixelARGB().getARGB();
    return true;
}

bool readTraceFileInfo (const juce::File& path, CTraceInfo& info)
{
    // The header and information block lie at the start: a trace of 32k bins is not read for
    // them. A file whose information lies further in (a legacy reference file) is read whole.
    constexpr size_t headerBytes = 4096;
    juce::MemoryBlock bytes;
    if (! readFileBytes (path, bytes, headerBytes))
        return false;
    if (! readTraceInfoFromBytes (bytes.getData(), bytes.getSize(), info))
    {
        if (bytes.getSize() < headerBytes || ! readFileBytes (path, bytes)
            || ! readTraceInfoFromBytes (bytes.getData(), bytes.getSize(), info))
            return false;
    }
    if (info.traceName.isEmpty())
        info.traceName = path.getFileNameWithoutExtension();   // legacy files are known by their file
    return true;
}
}
