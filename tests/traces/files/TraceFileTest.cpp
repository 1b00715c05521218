/*
 * Pins down the binary trace file format, byte by byte, and how its reader treats good, old,
 * renamed and damaged files. Two builders make traces with fixed contents; the layout tests save
 * them, read the fields through `Image` at absolute offsets, compare the whole file with a stored
 * reference and then load it back through `CTraceFile`. Because `Image` shares no code with the
 * reader, a mistake made equally in writing and reading still shows. The remaining tests cover
 * text truncation, renaming, failed saves and corrupted bytes, and start mostly from the same
 * fixed spectrum.
 */
#include "TestSupport.h"

#include "dsp/NumericHelpers.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace vantor::test;

namespace
{
/** Little-endian fields at absolute offsets of a file image, read independently of the reader. */
struct Image
{
    juce::MemoryBlock bytes;

    // Nothing checks the offset, so the file must be long enough for it. The two layout tests
    // assert the file size before they read a field.
    const uint8_t* at (size_t offset) const { return static_cast<const uint8_t*> (bytes.getData()) + offset; }
    int32_t int32 (size_t offset) const { return (int32_t) juce::ByteOrder::littleEndianInt (at (offset)); }
    float float32 (size_t offset) const
    {
        const auto bits = juce::ByteOrder::littleEndianInt (at (offset));
        float value;
        // Copying the bits turns the integer into a float without breaking the aliasing rules,
        // after the byte order has been settled.
        std::memcpy (&value, &bits, 4);
        return value;
    }
    double float64 (size_t offset) const
    {
        const auto bits = juce::ByteOrder::littleEndianInt64 (at (offset));
        double value;
        std::memcpy (&value, &bits, 8);
        return value;
    }
    /** The text of a field: its bytes up to the first zero, which must come within width. */
    juce::String text (size_t offset, int width) const
    {
        const auto* start = reinterpret_cast<const char*> (at (offset));
        const auto length = strnlen (start, (size_t) width);
        // `strnlen` returns the width itself when it finds no zero, so a 33-byte field can hold at
        // most 32 bytes of text. EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_LT ((int) length, width) << "unterminated field at " << offset;
        return juce::String::fromUTF8 (start, (int) length);
    }
};

Image load (const juce::File& file)
{
    Image image;
    // A failed read is recorded and yields an empty image, since ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE (file.loadFileAsData (image.bytes));
    return image;
}

/** A fixed spectrum trace: 5 bins of an 8-point FFT at 48 kHz, averaged, with a timed peak. */
std::shared_ptr<CTraceSpectrum> goldenSpectrum()
{
    // The values written from here also make up golden_spectrum.srf, so changing one of them calls
    // for a new reference file as well.
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, 5);
    set->sampleRate = 48000.0f;
    set->fftSize = 8;
    set->fftSizeLabel = "8";
    set->bitDepth = 24;
    set->windowType = 6;
    set->averagingName = "FIFO 4";
    set->peakHoldMode = 1;
    set->peakHoldMs = 500;
    for (int k = 0; k < 5; ++k)
    {
        set->getFrequencies()[k] = k * 6000.0f;
        set->getLevelBuffer (true)[k] = 0.001 * (k + 1);
        set->getLevelBuffer (false)[k] = 1.0;   // not written: the averaged level wins
        set->getPeakLevelBuffer (true)[k] = 0.01 * (k + 1);
    }
    auto trace = std::make_shared<CTraceSpectrum> ("1:SpectrumTrace", "Golden");
    trace->setDataSet (set);
    trace->setComment ("Note");
    trace->setCreationTime (1700000000123);
    // The alpha of 0.75 does not survive: a loaded trace gets alpha 1.
    trace->setColour ({ 1.0f, 0.5f, 0.25f, 0.75f });
    trace->setCalibrationOffset (94.0f);
    trace->setGroupName ("Room");
    trace->setMeasurementName ("Left");
    return trace;
}

/** A fixed multi-time-window transfer function: 4 bins, averaged, bin 2 blanked, impulses. */
std::shared_ptr<CTraceResponse> goldenResponse()
{
    auto set = std::make_shared<CDataSetResponse> ("Device", 0, "Device", 1, 4);
    set->sampleRate = 48000.0f;
    set->fftSize = 1;
    set->fftSizeLabel = "MTW";
    set->bitDepth = 24;
    set->windowType = 6;
    set->averagingName = "FIFO 4";
    set->delayMs = 1.5f;
    set->impulseName = "LIR 8k";
    // These steps are uneven and cannot be worked out from rate and FFT size, so the file has to
    // carry a frequency array.
    const float f[] = { 0.0f, 10.5f, 21.0f, 400.0f };
    for (int k = 0; k < 4; ++k)
    {
        set->getFrequencies()[k] = f[k];
        set->getMagnitudeBuffer (true, false)[k] = -1.0 * k;
        set->getRealBuffer (true, false)[k] = 0.5 * k;
        set->getImagBuffer (true, false)[k] = -0.25 * k;
        set->getCoherenceBuffer()[k] = 1.0 - 0.1 * k;
    }
    // Blanks the averaged bin 2, whose real part of 1.0 must then not appear in the file.
    set->setBinMask (2, true, false);
    set->setImpulseLength (3);
    for (int i = 0; i < 3; ++i)
    {
        // The two impulses differ, {1, 0, 0} and {0, 0.5, 1}, so swapping them in the file would
        // be noticed.
        set->getImpulseBuffer (false)[i] = i == 0 ? 1.0 : 0.0;
        set->getImpulseBuffer (true)[i] = 0.5 * i;
    }
    auto trace = std::make_shared<CTraceResponse> ("2:ResponseTrace", "Response");
    trace->setDataSet (set);
    trace->setCreationTime (1700000000999);
    trace->setMagnitudeThreshold (-58.0f);
    trace->setAveragingForm (1);
    return trace;
}

// The count lives on the heap because a `std::function` may be copied, and all copies have to go
// on counting together. Each call of `counter` starts again, so the first id is "1:Loaded1" for a
// spectrum.
CTraceFile::TraceIdMaker counter()
{
    auto next = std::make_shared<int> (0);
    return [next] (int kind) { return juce::String (++*next) + ":Loaded" + juce::String (kind); };
}
}

TEST (TraceFile, SpectrumFileHoldsEachFieldWhereTheFormatPutsItAndReadsBack)
{
    ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("Golden.srf");
    auto trace = goldenSpectrum();
    ASSERT_TRUE (trace->saveToFile (file.getFullPathName()));
    EXPECT_EQ (trace->getFilePath(), file.getFullPathName());

    const auto image = load (file);
    // A block that ends at 680, then two arrays of 5 doubles: 680 + 80 = 760 bytes.
    ASSERT_EQ (image.bytes.getSize(), 680u + 2 * 5 * 8);
    EXPECT_EQ (std::memcmp (image.at (0), "WEXOREF!", 8), 0);
    EXPECT_EQ (image.float32 (8), 1.0f);
    // The offset of the trace block, which follows the 16 bytes of the file header directly.
    EXPECT_EQ (image.int32 (12), 16);
    EXPECT_EQ (image.float32 (16), 2.0f);
    // The type in the file counts from 0, while the kind handed to the id maker is 1 for a
    // spectrum.
    EXPECT_EQ (image.int32 (20), 0);   // spectrum
    const int softwareVersion[] = { 8, 2, 2, 1 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (image.int32 (24 + 4 * (size_t) i), softwareVersion[i]);
    EXPECT_EQ (image.text (40, 33), "Golden");
    EXPECT_EQ (image.text (73, 19), "1700000000123");
    EXPECT_EQ (image.text (92, 33), "Room");
    EXPECT_EQ (image.text (125, 33), "Left");
    EXPECT_EQ (image.int32 (356), 8);
    // This text ends at byte 397 and the next integer starts at 400: numbers are aligned to four
    // bytes, so gaps follow some of the texts. The same happens after the comment, from 582 to
    // 584.
    EXPECT_EQ (image.text (364, 33), "FIFO 4");
    EXPECT_EQ (image.int32 (400), 0);   // averaging form of a spectrum
    EXPECT_EQ (image.int32 (404), 48000);
    EXPECT_EQ (image.int32 (408), 24);
    EXPECT_EQ (image.float32 (412), 94.0f);
    EXPECT_EQ (image.text (420, 33), "Hann");
    EXPECT_EQ (image.text (453, 129), "Note");
    EXPECT_EQ (image.float32 (584), 1.0f);
    EXPECT_EQ (image.float32 (588), 0.5f);
    EXPECT_EQ (image.float32 (592), 0.25f);
    EXPECT_EQ (image.int32 (596), 5);
    EXPECT_EQ (image.int32 (600), 0);
    EXPECT_EQ (image.int32 (640), 500);
    EXPECT_EQ (*image.at (644), 1);
    EXPECT_EQ (image.int32 (648), 0);     // no frequency array
    // Array offsets count from the start of the file. The level takes 5 * 8 = 40 bytes, which puts
    // the peak at 720.
    EXPECT_EQ (image.int32 (652), 680);   // level
    EXPECT_EQ (image.int32 (668), 720);   // peak
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (image.float64 (680 + 8 * (size_t) k), 0.001 * (k + 1));
        EXPECT_EQ (image.float64 (720 + 8 * (size_t) k), 0.01 * (k + 1));
    }
    // The comparison with the reference also covers bytes that no check above reads, such as the
    // gaps between fields.
    juce::MemoryBlock golden;
    ASSERT_TRUE (testDataFile (VANTOR_TEST_DATA_DIR, "golden_spectrum.srf").loadFileAsData (golden));
    EXPECT_EQ (image.bytes, golden);

    // The file is named like the trace, so loading has no reason to rename the trace or rewrite
    // the file.
    const auto loaded = std::dynamic_pointer_cast<CTraceSpectrum> (CTraceFile::readTraceFile (file, counter()));
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getOrigin(), ITrace::loaded);
    EXPECT_EQ (loaded->getId(), "1:Loaded1");
    EXPECT_EQ (loaded->getName(), "Golden");
    EXPECT_EQ (loaded->getComment(), "Note");
    EXPECT_EQ (loaded->getGroupName(), "Room");
    EXPECT_EQ (loaded->getCreationTime(), 1700000000123);
    EXPECT_EQ (loaded->getCalibrationOffset(), 94.0f);
    // 0.5 * 255 = 127.5 becomes 0x80 and 0.25 * 255 = 63.75 becomes 0x40.
    EXPECT_EQ (loaded->getColour().toPixelARGB().getARGB(), 0xffff8040u);   // alpha 1 on loading
    const auto set = loaded->getDataSet();
    EXPECT_EQ (set->averagingName, "FIFO 4");
    EXPECT_EQ (set->peakHoldMode, 1);
    EXPECT_EQ (set->peakHoldMs, 500);
    EXPECT_EQ (set->windowType, 6);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (set->getLevels (true)[k], 0.001 * (k + 1));
        EXPECT_EQ (set->getPeakLevels (true)[k], 0.01 * (k + 1));
        // With no frequency array in the file, the axis follows from rate and FFT size: 48000 / 8
        // = 6000 Hz per bin.
        EXPECT_EQ (set->getFrequencies()[k], k * 6000.0f);
    }
}

TEST (TraceFile, ResponseFilePlacesFrequenciesArraysAndImpulsesInOrderAndReadsBack)
{
    ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("Response.trf");
    auto trace = goldenResponse();
    ASSERT_TRUE (trace->saveToFile (file.getFullPathName()));

    const auto image = load (file);
    const size_t n = 4, m = 3;
    // The block of 680 bytes is followed by 4 floats, four arrays of 4 doubles and two impulses of
    // 3 doubles: 680 + 16 + 128 + 48 = 872 bytes.
    ASSERT_EQ (image.bytes.getSize(), 680 + 4 * n + 4 * 8 * n + 2 * 8 * m);
    EXPECT_EQ (image.int32 (20), 1);
    EXPECT_EQ (image.int32 (356), 1);
    EXPECT_EQ (image.float32 (360), -58.0f);
    EXPECT_EQ (image.int32 (400), 1);
    EXPECT_EQ (image.float32 (416), 1.5f);
    EXPECT_EQ (image.int32 (596), 4);
    EXPECT_EQ (image.int32 (600), 3);
    EXPECT_EQ (image.text (604, 33), "LIR 8k");
    const int frequencies = 680, magnitude = 696, real = 728, imag = 760, coherence = 792, impulse = 824, second = 848;
    // The order is that of the eight offset fields from byte 648 on. The sixth is where a spectrum
    // puts its peak array; it is 0 here, which means no such array.
    const int offsets[] = { frequencies, magnitude, real, imag, coherence, 0, impulse, second };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (image.int32 (648 + 4 * (size_t) i), offsets[i]) << i;
    EXPECT_EQ (image.float32 (frequencies + 12), 400.0f);
    EXPECT_EQ (image.float64 (magnitude + 24), -3.0);
    EXPECT_EQ (image.float64 (real + 8), 0.5);
    // The marker in the data is what carries the blanking; the 1.0 held in memory is not written.
    EXPECT_EQ (image.float64 (real + 16), noValueMarker);   // blanked bin
    EXPECT_EQ (image.float64 (imag + 24), -0.75);
    EXPECT_EQ (image.float64 (coherence + 8), 0.9);
    EXPECT_EQ (image.float64 (impulse), 1.0);
    EXPECT_EQ (image.float64 (second + 16), 1.0);
    juce::MemoryBlock golden;
    ASSERT_TRUE (testDataFile (VANTOR_TEST_DATA_DIR, "golden_response.trf").loadFileAsData (golden));
    EXPECT_EQ (image.bytes, golden);

    const auto loaded = std::dynamic_pointer_cast<CTraceResponse> (CTraceFile::readTraceFile (file, counter()));
    ASSERT_NE (loaded, nullptr);
    // With the threshold at 0 no bin is blanked for its coherence, so bin 2 can be invalid only
    // because of the marker.
    loaded->setCoherenceBlanking (0.0f);
    EXPECT_EQ (loaded->getAveragingForm(), 1);
    EXPECT_EQ (loaded->getMagnitudeThreshold(), -58.0f);
    EXPECT_EQ (loaded->getDelay(), 1.5);
    EXPECT_EQ (loaded->getFFTLabel(), "MTW");
    EXPECT_TRUE (loaded->hasData (ITrace::magnitudeData));
    EXPECT_FALSE (loaded->isBinValid (ITrace::magnitudeData, 2, false));
    EXPECT_TRUE (loaded->isBinValid (ITrace::magnitudeData, 3, false));
    EXPECT_EQ (loaded->getValue (ITrace::magnitudeData, 3, false), -3.0);
    EXPECT_EQ (loaded->getValue (ITrace::coherenceData, 1, false), 0.9);
    EXPECT_EQ (loaded->getXValue (ITrace::magnitudeData, 1), 10.5);
    int count = 0;
    // The call also sets `count`, which must be checked before the pointer is indexed.
    const auto* ir = loaded->getPlotData (ITrace::liveImpulseData, count, false);
    ASSERT_EQ (count, 3);
    EXPECT_EQ (ir[0], 1.0);
    EXPECT_EQ (loaded->getPlotData (ITrace::impulseAuxData, count, false)[2], 1.0);

    CTraceInfo info;
    ASSERT_TRUE (CTraceFile::readTraceFileInfo (file, info));
    EXPECT_EQ (info.traceKind, ITrace::responseKind);
    EXPECT_EQ (info.versionText, "8.2.2.1");
    EXPECT_EQ (info.averageForm, "Polar");
    EXPECT_EQ (info.fftText, "MTW");
    EXPECT_EQ (info.lirText, "LIR 8k");
    EXPECT_EQ (info.captureTime, 1700000000999);
}

TEST (TraceFile, VersionOneBlocksLoadWithEitherGap)
{
    for (const char* name : { "version1_build1.trf", "version1_build7.trf" })
    {
        const auto file = testDataFile (VANTOR_TEST_DATA_DIR, name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The bytes are handed over without a path, so the reference file stays as it is.
        // `readTraceFile` would rewrite it if the stored name differed from the file name.
        const auto trace = std::dynamic_pointer_cast<CTraceResponse> (
            CTraceFile::readTraceFromBytes (bytes.getData(), bytes.getSize(), "V1", 0, counter()));
        ASSERT_NE (trace, nullptr) << name;
        EXPECT_EQ (trace->getName(), "V1");
        EXPECT_EQ (trace->getGroupName(), "G");
        EXPECT_EQ (trace->getReferenceDeviceName(), "RD");
        EXPECT_EQ (trace->getCreationTime(), 1700000000000);
        EXPECT_EQ (trace->getComment(), "c");
        EXPECT_EQ (trace->getNumBins(), 4);
        EXPECT_FALSE (trace->hasData (ITrace::magnitudeData));   // no array 4: not averaged
        // The last argument selects the values that are not averaged, the ones this trace does
        // have.
        EXPECT_EQ (trace->getValue (ITrace::magnitudeData, 3, true), -3.0);
        EXPECT_EQ (trace->getXValue (ITrace::magnitudeData, 1), 6000.0);
        EXPECT_EQ (trace->getColour().toPixelARGB().getARGB(), 0xffff8040u);
    }
}

TEST (TraceFile, TextsAreCutAtACharacterBoundaryToTheirField)
{
    ScopedFreshHome home;
    auto trace = goldenSpectrum();
    // 31 ASCII bytes then a two-byte character: only the ASCII fits in 32 bytes.
    trace->setName (juce::String::repeatedString ("n", 31) + juce::String::charToString (0xe9) + "tail");
    trace->setComment (juce::String::repeatedString ("c", 200));
    const auto file = home.getHome().getChildFile ("Cut.srf");
    ASSERT_TRUE (CTraceFile::writeTraceFile (*trace, file));
    const auto image = load (file);
    EXPECT_EQ (image.text (40, 33), juce::String::repeatedString ("n", 31));
    // The comment field is 129 bytes wide, so 128 of the 200 characters remain before the closing
    // zero.
    EXPECT_EQ (image.text (453, 129), juce::String::repeatedString ("c", 128));
    // The cut ends the text: the letter needs two bytes where one is allowed, and the "x" behind
    // it is not moved up to fill the space.
    EXPECT_EQ (truncateUtf8 (juce::String::charToString (0xe9) + "x", 1), "");
    EXPECT_EQ (truncateUtf8 ("abc", 2), "ab");
}

TEST (TraceFile, RenamedFileGivesTheTraceItsNameAndIsRewrittenOnlyWhenTheStoredNameDiffers)
{
    ScopedFreshHome home;
    auto trace = goldenSpectrum();
    const auto original = home.getHome().getChildFile ("Golden.srf");
    ASSERT_TRUE (trace->saveToFile (original.getFullPathName()));

    const auto renamed = home.getHome().getChildFile ("Front Row.srf");
    ASSERT_TRUE (original.moveFileTo (renamed));
    // The file name wins over the name stored inside, and loading writes it back into the file, so
    // reading a renamed file can change it on disk.
    const auto loaded = CTraceFile::readTraceFile (renamed, counter());
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getName(), "Front Row");
    EXPECT_EQ (load (renamed).text (40, 33), "Front Row");   // rewritten with the new name

    // A file name longer than the field: the stored name already holds what fits of it.
    const juce::String longName = juce::String::repeatedString ("L", 40);
    trace->setName (longName);
    const auto longFile = home.getHome().getChildFile (longName + ".srf");
    ASSERT_TRUE (trace->saveToFile (longFile.getFullPathName()));
    const auto before = load (longFile).bytes;
    // An old time stamp reveals a rewrite even if it produced identical bytes. It has to be set
    // after the save, which would replace it.
    longFile.setLastModificationTime (juce::Time (1000000000000));
    const auto longLoaded = CTraceFile::readTraceFile (longFile, counter());
    ASSERT_NE (longLoaded, nullptr);
    EXPECT_EQ (longLoaded->getName(), longName);   // the whole name, in memory
    EXPECT_EQ (longFile.getLastModificationTime().toMilliseconds(), 1000000000000);   // not rewritten
    EXPECT_EQ (load (longFile).bytes, before);
}

TEST (TraceFile, AFailedSaveLeavesTheOldFileIntact)
{
    ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("Kept.srf");
    auto trace = goldenSpectrum();
    ASSERT_TRUE (trace->saveToFile (file.getFullPathName()));
    const auto before = load (file).bytes;

    // A trace without data cannot be written: nothing is touched.
    CTraceSpectrum empty ("3:SpectrumTrace", "Empty");
    EXPECT_FALSE (empty.saveToFile (file.getFullPathName()));
    EXPECT_EQ (load (file).bytes, before);

    // A write that fails half-way (the file-size limit of the process): the old file stays.
    auto bigger = goldenSpectrum();
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, 4097);
    set->sampleRate = 48000.0f;
    set->fftSize = 8192;
    // Called only so that the set has a level array to save; the values do not matter.
    set->getLevelBuffer (false);
    bigger->setDataSet (set);
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process. Ignoring it lets the write beyond the limit return
    // an error, which the save can then report.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // The file needs 680 + 4097 * 8 = 33456 bytes, so the write fails after part of it. Only the
    // soft limit is lowered, because a process without privileges could not raise the hard one
    // again.
    limited.rlim_cur = 4096;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
    const bool saved = bigger->saveToFile (file.getFullPathName());
    // Limit and signal handler are restored before the result is checked, so that the rest of the
    // test run can write files normally.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, oldHandler);
    EXPECT_FALSE (saved);
    EXPECT_EQ (load (file).bytes, before);
    // The directory was fresh, so the one file in it has to be the original.
    EXPECT_EQ (home.getHome().findChildFiles (juce::File::findFiles, false).size(), 1);   // no temporary left
}

TEST (TraceFile, DamagedFilesYieldNoTrace)
{
    ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("Golden.srf");
    ASSERT_TRUE (goldenSpectrum()->saveToFile (file.getFullPathName()));
    const auto good = load (file).bytes;

    struct Case { const char* what; size_t offset; int32_t value; };
    // Each case replaces one 32-bit field of a valid file of 760 bytes. With 6 bins the level
    // would still fit, ending at 728, but the peak would end at 720 + 48 = 768. The large count
    // times 8 needs more than 32 bits, so a size check done in 32 bits could wrap and let it
    // through.
    const Case cases[] = {
        { "other magic", 0, 0x21524f58 },
        { "block offset past the end", 12, 100000 },
        { "negative block offset", 12, -16 },
        { "unknown type", 20, 7 },
        { "bin count that would overflow 8N", 596, 0x7fffffff },
        { "bin count beyond the data", 596, 6 },
        { "no bins", 596, 0 },
        { "level offset past the end", 652, 100000 },
        { "negative level offset", 652, -8 },
        { "missing level array", 652, 0 },
        { "peak array past the end", 668, 730 },
        { "FFT size 0", 356, 0 },
    };
    for (const auto& c : cases)
    {
        auto bytes = good;
        // The format is little-endian, so the value is swapped on a big-endian machine before its
        // bytes are copied in.
        const auto value = juce::ByteOrder::swapIfBigEndian ((uint32_t) c.value);
        std::memcpy (static_cast<uint8_t*> (bytes.getData()) + c.offset, &value, 4);
        EXPECT_EQ (CTraceFile::readTraceFromBytes (bytes.getData(), bytes.getSize(), "x", 0, counter()), nullptr) << c.what;
    }
    // The lengths end the data at different places: nothing at all, inside the magic, right after
    // the header, inside the block, and one byte short of the last peak value.
    for (size_t length : { (size_t) 0, (size_t) 7, (size_t) 16, (size_t) 600, good.getSize() - 1 })
        EXPECT_EQ (CTraceFile::readTraceFromBytes (good.getData(), length, "x", 0, counter()), nullptr) << length;
    // The undamaged bytes load with the same arguments, which shows that the refusals above come
    // from the damage.
    EXPECT_NE (CTraceFile::readTraceFromBytes (good.getData(), good.getSize(), "x", 0, counter()), nullptr);
}
