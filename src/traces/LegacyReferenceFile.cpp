/*
 * Turns the bytes of an old reference file into a stored trace or an info record. Both readers
 * start with readLegacyHeader, which checks the tags, fills LegacyHeader and on success leaves the
 * reader at the first data chunk. The info reader stops there; the trace reader goes on to
 * readChunks, builds a response or spectrum data set by the header's type, converts the dB and
 * degree values into it and wraps it in a trace. The header has to come first, since the bin count
 * that sizes and checks the arrays is worked out from it.
 */
#include "traces/LegacyReferenceFile.h"

#include "dsp/FftSizeLabels.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <cmath>

namespace
{
// The largest value the 16-bit FFT field can hold. It means fixed resolution only together with
// 161 or 241 points; with another count it is taken as a plain FFT size.
constexpr int fixedResolutionFft = 65535;
constexpr int headerChunkSize = 136;
constexpr int extensionSize = 80;
constexpr int phaseVersion = 512;        // from this version on a phase chunk follows
constexpr int coherenceVersion = 1280;   // ... and a coherence chunk and the extension
// Stands in the file for a bin without a value. A float holds 100000 exactly, so a plain == finds
// it.
constexpr double missingMagnitude = 100000.0;

struct LegacyHeader
{
    int version = 0;
    int bytesPerValue = 0;
    uint32_t sampleRate = 0;
    int fftSize = 0;
    int type = 0;                        // 2 transfer function, anything else a spectrum
    juce::String comment;
    int averageCount = 0;
    int points = 0;

    bool isTransferFunction() const noexcept { return type == 2; }
    bool isFixedResolution() const noexcept { return fftSize == fixedResolutionFft && (points == 161 || points == 241); }
    // Values per array: an FFT size of 16384 gives 16384 / 2 + 1 = 8193. The result is at least 1
    // for an accepted header, so an array that was read is never empty.
    int binCount() const noexcept { return isFixedResolution() ? points : fftSize / 2 + 1; }
};

// Reads the fields at offsets counted from the start of the REFH chunk. An FFT size of 0 is
// refused because fillBinFrequencies divides by it.
bool readLegacyHeader (TraceFileReader& in, LegacyHeader& h)
{
    juce::String tag, chunkTag;
    if (! in.seek (8) || ! in.readText (tag, 20) || (tag != "ZUV" && tag != "REF"))
        return false;
    const auto chunk = in.getPosition();
    // Once the whole chunk is known to fit, the reads below stay inside its 136 bytes and go
    // without tests of their own.
    if (! in.has (headerChunkSize) || ! in.readText (chunkTag, 4) || chunkTag != "REFH")
        return false;
    uint16_t version = 0, width = 0, fft = 0, type = 0, points = 0;
    uint8_t averages = 0;
    in.seek (chunk + 8);
    in.readUInt16 (version);
    in.readUInt16 (width);
    in.readUInt32 (h.sampleRate);
    in.readUInt16 (fft);
    in.readUInt16 (type);
    in.seek (chunk + 24);
    in.readText (h.comment, 110 - 24);
    in.seek (chunk + 110);
    in.readBytes (&averages, 1);
    in.seek (chunk + 126);
    in.readUInt16 (points);
    in.seek (chunk + headerChunkSize);
    h.version = version;
    h.bytesPerValue = width;
    h.fftSize = fft;
    h.type = type;
    h.averageCount = averages;
    h.points = points;
    // Only 32-bit floats were ever written; any other width would misread every array.
    if (h.fftSize == 0 || h.bytesPerValue != 4)
        return false;
    // From version 1280 on 80 more bytes follow; unless they are stepped over, readChunks would
    // take them for a tag and a size.
    return h.version < coherenceVersion || in.skip (extensionSize);
}

/** The three float arrays of the chunks; an array stays empty when its chunk was not read. */
struct LegacyArrays
{
    std::vector<float> first, phase, third;
};

// Collects chunks until the arrays this type and version need are there or the data end. Running
// out of file still returns true and leaves the missing arrays empty, so the caller has to test
// them; only a chunk size of 0 or less gives false.
bool readChunks (TraceFileReader& in, const LegacyHeader& h, LegacyArrays& arrays)
{
    const int r = h.binCount();
    const int64_t body = (int64_t) r * h.bytesPerValue;
    const bool needsPhase = h.isTransferFunction() && h.version >= phaseVersion;
    const bool needsThird = h.isTransferFunction() && h.version >= coherenceVersion;
    for (;;)
    {
        // A spectrum is done after its first array, a transfer function of version 512 after two,
        // one of version 1280 after all three.
        if (! arrays.first.empty() && (! needsPhase || ! arrays.phase.empty()) && (! needsThird || ! arrays.third.empty()))
            return true;
        juce::String tag;
        int32_t size = 0;
        if (! in.has (8) || ! in.readText (tag, 4) || ! in.readInt32 (size))
            return true;
        if (size <= 0)
            return false;   // would never move on
        std::vector<float>* target = nullptr;
        if (tag == "REFD" || tag == "4.5D")
            target = &arrays.first;
        else if (tag == "REFP" || tag == "4.5P")
            target = &arrays.phase;
        else if (tag == "5.0E")
            target = &arrays.third;
        const auto start = in.getPosition();
        if (target == nullptr)
        {
            if (! in.skip (size))
                return true;
            continue;
        }
        // Tested before the resize, so that memory is taken only for bytes the file holds. With
        // 8193 bins the body is 8193 x 4 = 32772 bytes, and a chunk declaring fewer ends the
        // reading.
        if (size < body || ! in.has (size))
            return true;   // a cut chunk ends the data
        target->resize ((size_t) r);
        in.readFloats (target->data(), r);
        // A chunk may be longer than its array; going to its declared end puts the reader on the
        // next tag.
        in.seek (start + size);
    }
}

void setAll (CDataSet& set, const LegacyHeader& h, juce::int64 time)
{
    set.fftSize = h.fftSize;
    set.sampleRate = (float) h.sampleRate;
    set.averagingName = juce::String (h.averageCount);
    set.time = time;
    // Comes after the sample rate is set, because the frequencies are computed from it.
    fillBinFrequencies (set, h.fftSize);
}
}

// Expects the set to have its sample rate filled in and its frequency array allocated.
void fillBinFrequencies (CDataSet& set, int fftSize)
{
    auto* f = set.getFrequencies();
    const int n = set.getBinCount();
    std::fill (f, f + n, 0.0f);
    set.fftSizeLabel = fftSizeToString (fftSize);
    // A non-empty label tells that there is a table for this bin count; 65535 with another count
    // falls through to the even spacing below.
    if (fftSize == fixedResolutionFft && fixedResolutionLabel (n).isNotEmpty())
    {
        const auto table = fixedResolutionFrequencies (n, set.sampleRate);
        for (int i = 1; i < n; ++i)
            f[i] = table[(size_t) i];
        set.fftSizeLabel = fixedResolutionLabel (n);
        return;
    }
    // At 48000 Hz and an FFT size of 16384, bin 1 is 48000 / 16384 = 2.93 Hz and bin 8192 is 24000
    // Hz.
    for (int i = 1; i < n; ++i)
        f[i] = (float) ((double) set.sampleRate / fftSize * i);
}

std::shared_ptr<ITrace> readLegacyReferenceFile (TraceFileReader& in, const juce::String& fileName, juce::int64 modificationTime,
                                                 const std::function<juce::String (int)>& makeTraceId)
{
    LegacyHeader h;
    LegacyArrays arrays;
    if (! readLegacyHeader (in, h) || ! readChunks (in, h, arrays) || arrays.first.empty())
        return nullptr;
    const int r = h.binCount();

    std::shared_ptr<ITrace> trace;
    if (h.isTransferFunction())
    {
        // Without a coherence chunk even a file with 16 averages fills the non-averaged buffers,
        // and its coherence is set to 1 throughout.
        const bool averaged = h.averageCount > 1 && ! arrays.third.empty();
        auto set = std::make_shared<CDataSetResponse> ("Reference File", -1, "Reference File", -1, r);
        auto* magnitude = set->getMagnitudeBuffer (averaged, false);
        auto* real = set->getRealBuffer (averaged, false);
        auto* imag = set->getImagBuffer (averaged, false);
        auto* coherence = set->getCoherenceBuffer();
        if (magnitude == nullptr || real == nullptr || imag == nullptr || coherence == nullptr || set->getFrequencies() == nullptr)
            return nullptr;
        setAll (*set, h, modificationTime);
        for (int i = 0; i < r; ++i)
        {
            // Set before the gap test, so a bin without a magnitude still gets its coherence.
            coherence[i] = arrays.third.empty() ? 1.0 : arrays.third[(size_t) i];
            if (arrays.first[(size_t) i] == missingMagnitude)
            {
                // A gap carries the no-value marker, which smoothing and phase skip (its
                // 100000 dB would be an infinite amplitude).
                magnitude[i] = real[i] = imag[i] = noValueMarker;
                set->setBinMask (i, averaged, false);
                continue;
            }
            magnitude[i] = arrays.first[(size_t) i];
            const double degrees = arrays.phase.empty() ? 0.0 : arrays.phase[(size_t) i];
            // The file gives magnitude and angle, the set also needs real and imaginary parts: 20
            // dB at 90 degrees is an amplitude of 10^(20/20) = 10, so real is about 0 and imag 10.
            // Without a phase chunk the angle is 0 and imag stays 0.
            const double amplitude = std::pow (10.0, magnitude[i] / 20.0);
            real[i] = amplitude * std::cos (juce::degreesToRadians (degrees));
            imag[i] = amplitude * std::sin (juce::degreesToRadians (degrees));
        }
        auto response = std::make_shared<CTraceResponse> (makeTraceId ? makeTraceId (ITrace::responseKind) : juce::String(), fileName);
        response->setDataSet (set);
        trace = response;
    }
    else
    {
        const bool averaged = h.averageCount > 1;
        auto set = std::make_shared<CDataSetSpectrum> ("Reference File", -1, r);
        auto* levels = set->getLevelBuffer (averaged);
        if (levels == nullptr || set->getFrequencies() == nullptr)
            return nullptr;
        setAll (*set, h, modificationTime);
        // Levels are held as power, hence the divisor 10 instead of 20: -20 dB becomes 10^(-20/10)
        // = 0.01.
        for (int i = 0; i < r; ++i)
            levels[i] = std::pow (10.0, arrays.first[(size_t) i] / 10.0);
        auto spectrum = std::make_shared<CTraceSpectrum> (makeTraceId ? makeTraceId (ITrace::spectrumKind) : juce::String(), fileName);
        spectrum->setDataSet (set);
        trace = spectrum;
    }
    trace->setOrigin (ITrace::loaded);
    trace->setLegacy (true);
    trace->setComment (h.comment);
    trace->setCreationTime (modificationTime);
    return trace;
}

// Reads the header only, so it can succeed for a file whose arrays are cut short and which
// readLegacyReferenceFile refuses. On failure info is left untouched.
bool readLegacyReferenceInfo (TraceFileReader& in, CTraceInfo& info)
{
    LegacyHeader h;
    if (! readLegacyHeader (in, h))
        return false;
    const juce::String unknown ("Unknown");
    info.traceKind = h.isTransferFunction() ? ITrace::responseKind : ITrace::spectrumKind;
    // The high byte is the major number and the low byte the minor one: 1280 is 0x500 and gives
    // "5.0".
    info.versionText = h.version < 256 ? juce::String ("1.0") : juce::String (h.version >> 8) + "." + juce::String (h.version & 0xff);
    info.comment = h.comment;
    for (auto* text : { &info.groupName, &info.measurementName, &info.measurementSourceName, &info.referenceSourceName,
                        &info.deviceName, &info.referenceDeviceName, &info.measurementChannel, &info.referenceChannel,
                        &info.windowText, &info.lirText, &info.peakHoldType })
        *text = unknown;
    info.averageText = juce::String (h.averageCount);
    info.sampleRate = (int) h.sampleRate;
    info.fftText = h.isFixedResolution() ? fixedResolutionLabel (h.points) : fftSizeToString (h.fftSize);
    if (h.isTransferFunction())
        info.averageForm = unknown;
    return true;
}
