/*
 * Builds old reference files in memory, field by field, and checks what the trace reader makes of
 * them. A test changes the fields of a LegacyFile, whose bytes() lays out the header and the
 * chunks; read() hands that image to CTraceFile, and the resulting trace is cast to the expected
 * class before its values are compared. Images that contradict themselves must give a null pointer
 * instead. The information record is the one case that goes through a file on disk.
 */
#include "TestSupport.h"

#include "traces/CTraceFile.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"
#include "dsp/CSmoothingFractionalOctave.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vantor::test;

namespace
{
/** A legacy file built field by field: header, "REFH" chunk (and the extension from 1280 on),
    then the chunks as given. */
struct LegacyFile
{
    juce::String tag = "ZUV";
    // The defaults describe a small spectrum: 8 points give 8 / 2 + 1 = 5 bins, hence the five
    // values in most chunks, 48000 / 8 = 6000 Hz apart.
    int version = 400, bytesPerValue = 4, sampleRate = 48000, fftSize = 8, type = 1, averages = 1, points = 0;
    std::vector<std::pair<juce::String, std::vector<float>>> chunks;
    // Name and size with no data behind them, so that a header can announce any size, even a
    // negative one.
    std::vector<std::pair<juce::String, int32_t>> rawChunkHeaders;   // written after the chunks

    // The chunks start at byte 8 + 20 + 136 = 164, or at 244 with the extension of 80 bytes. The
    // offsets used for the fields below count from the "REFH" name, not from the start of the
    // file.
    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        const uint8_t magic[8] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF };
        out.write (magic, 8);
        char tagField[20] {};
        // At most 19 characters are copied into the zeroed field, so the last byte stays 0 and
        // ends the text.
        std::strncpy (tagField, tag.toRawUTF8(), 19);
        out.write (tagField, 20);
        uint8_t chunk[136] {};
        std::memcpy (chunk, "REFH", 4);
        // Low byte first: 1280 is 0x0500 and is written as 00 05. Values above 65535 lose their
        // upper bits, so FFT sizes in the tests stay within 16 bits.
        const auto put16 = [&chunk] (int at, int v) { chunk[at] = (uint8_t) v; chunk[at + 1] = (uint8_t) (v >> 8); };
        put16 (8, version);
        put16 (10, bytesPerValue);
        const auto rate = juce::ByteOrder::swapIfBigEndian ((uint32_t) sampleRate);
        std::memcpy (chunk + 12, &rate, 4);
        put16 (16, fftSize);
        put16 (18, type);
        std::strcpy (reinterpret_cast<char*> (chunk + 24), "Old note");
        chunk[110] = (uint8_t) averages;
        put16 (126, points);
        out.write (chunk, 136);
        if (version >= 1280)
            out.writeRepeatedByte (0, 80);
        for (const auto& [name, values] : chunks)
        {
            out.write (name.toRawUTF8(), 4);
            // The size counts bytes, not values, and leaves out the 8 bytes of name and size: five
            // floats give 20.
            out.writeInt ((int) values.size() * 4);
            for (auto v : values)
                out.writeFloat (v);
        }
        for (const auto& [name, size] : rawChunkHeaders)
        {
            out.write (name.toRawUTF8(), 4);
            out.writeInt (size);
        }
        return out.getMemoryBlock();
    }
};

std::shared_ptr<ITrace> read (const LegacyFile& file)
{
    const auto bytes = file.bytes();
    // Starts anew with each call, so the first id is "1:K" and the kind. The lambda holds a
    // reference to this local variable, which is enough as long as ids are asked for during the
    // call only.
    int next = 0;
    return CTraceFile::readTraceFromBytes (bytes.getData(), bytes.getSize(), "Old Reference", 1600000000000,
                                           [&next] (int kind) { return juce::String (++next) + ":K" + juce::String (kind); });
}
}

TEST (LegacyReferenceFile, SpectraLoadUnderEitherTagAsLegacyTracesNamedAfterTheFile)
{
    for (const char* tag : { "ZUV", "REF" })
    {
        LegacyFile file;
        file.tag = tag;
        file.chunks = { { "REFD", { -10.0f, -20.0f, -30.0f, -40.0f, -50.0f } } };
        const auto trace = std::dynamic_pointer_cast<CTraceSpectrum> (read (file));
        ASSERT_NE (trace, nullptr) << tag;
        EXPECT_TRUE (trace->isLegacy());
        EXPECT_EQ (trace->getOrigin(), ITrace::loaded);
        EXPECT_EQ (trace->getName(), "Old Reference");
        EXPECT_EQ (trace->getComment(), "Old note");
        EXPECT_EQ (trace->getId(), "1:K1");
        EXPECT_FALSE (trace->hasData (ITrace::levelData));   // one average: instantaneous
        EXPECT_NEAR (trace->getValue (ITrace::levelData, 1, false), -20.0, 1e-4);
        // 2 x 48000 / 8 = 12000 Hz; the file itself holds no frequencies.
        EXPECT_EQ (trace->getXValue (ITrace::levelData, 2), 12000.0);
        EXPECT_EQ (trace->getDataSet()->time, 1600000000000);
    }
    // The same valid shape as above but for the tag, so nothing else can be the cause of the null
    // result.
    LegacyFile other;
    other.tag = "XYZ";
    other.chunks = { { "REFD", std::vector<float> (5, 0.0f) } };
    EXPECT_EQ (read (other), nullptr);
}

TEST (LegacyReferenceFile, TransferFunctionsTakePhaseCoherenceAndSkipUnknownChunks)
{
    LegacyFile file;
    file.type = 2;
    file.version = 1280;
    file.averages = 4;
    // "JUNK" stands between two chunks that are needed: "REFP" is found only if the reader steps
    // over exactly the 8 bytes announced.
    file.chunks = { { "REFD", { 0.0f, -6.0f, 100000.0f, 0.0f, 0.0f } }, { "JUNK", { 1.0f, 2.0f } },
                    { "REFP", { 0.0f, 90.0f, 0.0f, 0.0f, 0.0f } }, { "5.0E", { 1.0f, 0.5f, 1.0f, 1.0f, 1.0f } } };
    const auto trace = std::dynamic_pointer_cast<CTraceResponse> (read (file));
    ASSERT_NE (trace, nullptr);
    // With a threshold of 0 low coherence hides no bin, so bin 2 below can be invalid only because
    // of its 100000.
    trace->setCoherenceBlanking (0.0f);
    EXPECT_TRUE (trace->hasData (ITrace::magnitudeData));   // averaged, with a third array
    EXPECT_NEAR (trace->getValue (ITrace::magnitudeData, 1, false), -6.0, 1e-9);
    EXPECT_NEAR (trace->getValue (ITrace::phaseData, 1, false), 90.0, 1e-6);
    EXPECT_NEAR (trace->getValue (ITrace::coherenceData, 1, false), 0.5, 1e-9);
    EXPECT_FALSE (trace->isBinValid (ITrace::magnitudeData, 2, false));   // 100000: no data

    // Below version 512 no phase is expected; without "5.0E" the coherence is 1 everywhere.
    LegacyFile plain;
    plain.type = 2;
    plain.chunks = { { "REFD", { 0.0f, -3.0f, -3.0f, -3.0f, -3.0f } } };
    const auto old = std::dynamic_pointer_cast<CTraceResponse> (read (plain));
    ASSERT_NE (old, nullptr);
    EXPECT_NEAR (old->getValue (ITrace::magnitudeData, 3, true), -3.0, 1e-9);
    const auto set = old->getDataSet();
    for (int k = 0; k < set->getBinCount(); ++k)
        EXPECT_EQ (set->getCoherence()[k], 1.0);
}

TEST (LegacyReferenceFile, ANoDataBinStaysAGapThatSmoothingSkips)
{
    // A gently sloping transfer function with a "no data" bin (100000) in the middle.
    LegacyFile file;
    file.type = 2;
    file.version = 1280;
    // 512 points give 512 / 2 + 1 = 257 bins, which the three arrays have to match.
    file.fftSize = 512;
    const int bins = 257, gap = 100;
    std::vector<float> magnitude, phase, coherence ((size_t) bins, 1.0f);
    for (int i = 0; i < bins; ++i)
    {
        // The slope is small against the tolerance used at the end: a third of an octave around
        // bin 200 runs from about 178 to 224, which is less than 0.5 dB from end to end.
        magnitude.push_back (-10.0f - 0.01f * (float) i);
        phase.push_back (std::fmod (0.5f * (float) i, 360.0f) - 180.0f);
    }
    // If this value got into a mean with a weight of just one thousandth, it would lift the result
    // by 100 dB, so a leak cannot hide in the 1 dB tolerance.
    magnitude[(size_t) gap] = 100000.0f;
    file.chunks = { { "REFD", magnitude }, { "REFP", phase }, { "5.0E", coherence } };

    // 0 leaves the trace without smoothing; 3 and 6 stand for a third and a sixth of an octave.
    for (const int fraction : { 0, 3, 6 })
    {
        const auto trace = std::dynamic_pointer_cast<CTraceResponse> (read (file));
        ASSERT_NE (trace, nullptr);
        if (fraction > 0)
        {
            trace->setMagnitudeSmoothing (std::make_unique<CSmoothingFractionalOctave> (fraction));
            trace->setPhaseSmoothing (std::make_unique<CSmoothingFractionalOctave> (fraction));
        }
        EXPECT_FALSE (trace->isBinValid (ITrace::magnitudeData, gap, false));

        for (const int kind : { ITrace::magnitudeData, ITrace::phaseData, ITrace::unwrappedPhaseData,
                                ITrace::groupDelayData, ITrace::coherenceData })
            for (const bool raw : { false, true })
            {
                int count = 0;
                const auto* values = trace->getPlotData (kind, count, raw);
                if (kind == ITrace::coherenceData && values == nullptr)
                    continue;   // one average: no coherence to show
                ASSERT_NE (values, nullptr) << kind;
                ASSERT_EQ (count, bins);
                // Unwrapped phase and group delay depend on neighbouring bins, so the gap must not
                // spread to others as NaN or infinity.
                for (int i = 0; i < count; ++i)
                    ASSERT_TRUE (std::isfinite (values[i])) << "kind " << kind << " bin " << i << " 1/" << fraction;
            }

        // The gap keeps the no-value marker (it is not drawn); smoothing skips it, so every
        // valid bin stays at its own level.
        int count = 0;
        const auto* smoothed = trace->getPlotData (ITrace::magnitudeData, count, false);
        EXPECT_EQ (smoothed[gap], noValueMarker);
        for (int i = 1; i < count; ++i)
            if (i != gap)
                ASSERT_NEAR (smoothed[i], magnitude[(size_t) i], 1.0) << "bin " << i << " 1/" << fraction;
    }
}

TEST (LegacyReferenceFile, FixedResolutionDataUseTheBuiltInFrequencyTables)
{
    // Each pair in "bins" is a bin number and the frequency expected there.
    struct Case { int type, points; float rate; juce::String label; std::vector<std::pair<int, float>> bins; };
    const Case cases[] = {
        { 2, 161, 44100.0f, "FPPO16", { { 1, 22.5f }, { 5, 26.7f }, { 157, 19362.7f }, { 160, 22050.0f } } },
        { 2, 241, 44100.0f, "FPPO24", { { 1, 12.111f }, { 3, 14.803f }, { 239, 21422.28f }, { 240, 22050.0f } } },
        { 2, 241, 48000.0f, "FPPO24", { { 1, 13.184f }, { 239, 23316.77f }, { 240, 24000.0f } } },
        // Spectra too: not rate / 65535 x i, which would squeeze everything below 120 Hz.
        { 1, 241, 48000.0f, "FPPO24", { { 1, 13.184f }, { 240, 24000.0f } } },
        { 1, 161, 48000.0f, "FPPO16", { { 160, 22050.0f } } },
    };
    // The two tables treat the rate differently: the last of 241 points is 22050 Hz at 44.1 kHz
    // and 24000 Hz at 48 kHz, while the last of 161 points stays at 22050 Hz at both.
    for (const auto& c : cases)
    {
        LegacyFile file;
        file.type = c.type;
        file.version = 512;
        file.fftSize = 65535;
        file.points = c.points;
        file.sampleRate = (int) c.rate;
        // Spectra get the phase chunk as well, and it must not keep them from loading.
        file.chunks = { { "4.5D", std::vector<float> ((size_t) c.points, 0.0f) }, { "4.5P", std::vector<float> ((size_t) c.points, 0.0f) } };
        const auto trace = read (file);
        ASSERT_NE (trace, nullptr) << c.points;
        EXPECT_EQ (trace->getFFTLabel(), c.label);
        EXPECT_EQ (trace->getNumBins(), c.points);
        const int kind = c.type == 2 ? ITrace::magnitudeData : ITrace::levelData;
        EXPECT_EQ (trace->getXValue (kind, 0), 0.0);
        for (const auto& [bin, hz] : c.bins)
            EXPECT_NEAR (trace->getXValue (kind, bin), hz, 0.01) << c.type << " " << c.points << " bin " << bin;
    }
    // Asked for directly, the table begins at 11.719 Hz, whereas bin 0 of the traces above lies at
    // 0 Hz.
    const auto high = fixedResolutionFrequencies (241, 96000.0f);
    EXPECT_NEAR (high[0], 11.719f, 0.001f);
    EXPECT_NEAR (high[1], 14.648f, 0.001f);
    EXPECT_NEAR (high[215], 24000.0f, 0.01f);
    EXPECT_NEAR (high[217], 25427.12f, 0.01f);
}

TEST (LegacyReferenceFile, SizesFromTheFileAreCheckedBeforeTheyAreUsed)
{
    LegacyFile negative;
    negative.chunks = {};
    // A chunk header takes 8 bytes, so adding a size of -8 leads back to the very same header.
    negative.rawChunkHeaders = { { "JUNK", -8 } };   // would step back for ever
    EXPECT_EQ (read (negative), nullptr);

    LegacyFile zero;
    zero.rawChunkHeaders = { { "REFD", 0 } };
    EXPECT_EQ (read (zero), nullptr);

    LegacyFile wide;
    // Ten floats take 40 bytes, just what five values of 8 bytes need, so the length fits and only
    // the width can be the reason for the refusal.
    wide.bytesPerValue = 8;
    wide.chunks = { { "REFD", std::vector<float> (10, 0.0f) } };
    EXPECT_EQ (read (wide), nullptr);

    LegacyFile noFft;
    noFft.fftSize = 0;
    noFft.chunks = { { "REFD", std::vector<float> (5, 0.0f) } };
    EXPECT_EQ (read (noFft), nullptr);

    LegacyFile cut;   // the first array is announced but not there
    // 65534 points ask for 32768 bins, or 131072 bytes, none of which follow the header.
    cut.fftSize = 65534;
    cut.rawChunkHeaders = { { "REFD", 32768 * 4 } };
    EXPECT_EQ (read (cut), nullptr);

    LegacyFile huge;   // a chunk size beyond the file ends the chunks
    huge.chunks = { { "REFD", std::vector<float> (5, -1.0f) } };
    // Added to a 32-bit position, this size would overflow. The array before it is complete, so
    // the trace still loads.
    huge.rawChunkHeaders = { { "JUNK", 0x7fffffff } };
    EXPECT_NE (read (huge), nullptr);
}

TEST (LegacyReferenceFile, InformationRecordSaysUnknownWhereTheFileIsSilent)
{
    ScopedFreshHome home;
    LegacyFile file;
    file.type = 2;
    file.version = 1280;
    file.chunks = { { "REFD", std::vector<float> (5, 0.0f) } };
    const auto path = home.getHome().getChildFile ("Hall.ref");
    // bytes() builds the image anew at each call; both calls give the same bytes, as the fields do
    // not change in between.
    ASSERT_TRUE (path.replaceWithData (file.bytes().getData(), file.bytes().getSize()));
    CTraceInfo info;
    ASSERT_TRUE (CTraceFile::readTraceFileInfo (path, info));
    EXPECT_EQ (info.traceKind, ITrace::responseKind);
    EXPECT_EQ (info.traceName, "Hall");
    // 1280 is 5 x 256 + 0, which gives the text "5.0".
    EXPECT_EQ (info.versionText, "5.0");
    EXPECT_EQ (info.comment, "Old note");
    EXPECT_EQ (info.groupName, "Unknown");
    EXPECT_EQ (info.deviceName, "Unknown");
    EXPECT_EQ (info.sampleRate, 48000);
    EXPECT_EQ (info.fftText, "8");
}
