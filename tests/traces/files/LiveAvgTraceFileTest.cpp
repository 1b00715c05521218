/*
 * Saves live-average traces, reads them back and compares both the bytes on disk and the loaded
 * objects with known numbers. spectrumTrace() and responseTrace() build the averages, load() and
 * fieldAt() look into the saved image at absolute offsets, and counter() supplies the ids that
 * CTraceFile gives to loaded traces. Cloning is checked on the same traces. At the end single
 * fields of good images are overwritten, or the images cut short, and the reader must then return
 * null.
 */
#include "TestSupport.h"

#include "dsp/NumericHelpers.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceLiveAvgResponse.h"
#include "traces/CTraceLiveAvgSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vantor::test;

namespace
{
/** A little-endian field of a file image at an absolute offset. */
template <typename T>
T fieldAt (const juce::MemoryBlock& bytes, size_t offset)
{
    T value {};
    // EXPECT and not ASSERT, because a function that returns a value cannot hold an ASSERT. An
    // offset past the end therefore fails the test, reads nothing and gives 0.
    EXPECT_LE (offset + sizeof (T), bytes.getSize());
    if (offset + sizeof (T) <= bytes.getSize())
        std::memcpy (&value, static_cast<const uint8_t*> (bytes.getData()) + offset, sizeof (T));
    return value;   // the test machine is little-endian, like the format
}

juce::MemoryBlock load (const juce::File& file)
{
    // A file that cannot be read gives an empty block, on which each later fieldAt() fails as
    // well.
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    return bytes;
}

CTraceFile::TraceIdMaker counter()
{
    // The count lives on the heap because the returned function outlives this call. Copies of one
    // maker share it, while each call of counter() starts again at 1.
    auto next = std::make_shared<int> (0);
    return [next] (int kind) { return juce::String (++*next) + ":Loaded" + juce::String (kind); };
}

constexpr int spectrumBins = 5;
// The extremes are wanted: as a power, -120 dB is 1e-12 and 3.25 dB is about 2.113, so comparisons
// of the stored powers need a relative tolerance.
const double spectrumLevelsDb[spectrumBins] = { -120.0, -20.0, -10.5, 0.0, 3.25 };

/** A captured spectrum live-average trace (it never recombines): 5 bins of an 8-point FFT at
    48 kHz, averaged and instantaneous means that differ, calibration offset 94 dB. */
std::shared_ptr<CTraceLiveAvgSpectrum> spectrumTrace()
{
    auto average = std::make_shared<CLiveAvgSpectrum> ("Avg");
    const float frequencies[spectrumBins] = { 0.0f, 6000.0f, 12000.0f, 18000.0f, 24000.0f };
    average->setFrequencies (frequencies, spectrumBins);
    double instantaneous[spectrumBins];
    // Keeping the instantaneous mean 6 dB lower makes it visible if the wrong one of the two is
    // written.
    for (int k = 0; k < spectrumBins; ++k)
        instantaneous[k] = spectrumLevelsDb[k] - 6.0;
    EXPECT_TRUE (average->setLevels (spectrumLevelsDb, spectrumBins, false));
    EXPECT_TRUE (average->setLevels (instantaneous, spectrumBins, true));
    average->setFormat (8, 48000, 24);
    auto trace = std::make_shared<CTraceLiveAvgSpectrum> (average, "3:LiveAvgSpectrum", "AvgSpectrum");
    trace->setOrigin (ITrace::copied);
    trace->setCalibrationOffset (94.0f);
    trace->setComment ("Four mics");
    // The 456 ms at the end would be lost if the time were stored in whole seconds.
    trace->setCreationTime (1700000000456);
    return trace;
}

constexpr int responseBins = 4;
const double responseMagnitude[responseBins] = { 0.0, -3.0, 0.0, 6.5 };   // bin 2: no contributor
const double responseReal[responseBins] = { 1.0, 0.5, 0.0, -0.25 };
const double responseImag[responseBins] = { 0.0, -0.5, 0.0, 0.75 };
const double responseCoherence[responseBins] = { 1.0, 0.9, 0.0, 0.4 };
// Bin 0 is flagged as without data too, but its magnitude is stored as it is; only bin 2 gets the
// marker. After loading, both must again report no data.
const bool responseHasData[responseBins] = { false, true, false, true };

/** A captured transfer-function live-average trace of 4 bins in which no contributor had bin 2;
    with coherence or without, at an FFT size of 8 or 1 (stored frequencies). */
std::shared_ptr<CTraceLiveAvgResponse> responseTrace (int fftSize, bool withCoherence)
{
    auto average = std::make_shared<CLiveAvgResponse> ("Avg");
    const float frequencies[responseBins] = { 0.0f, 10.5f, 21.0f, 400.0f };
    average->setFrequencies (frequencies, responseBins);
    // Both results get the same numbers, so the comparison after loading can use one set of
    // expected values for either.
    for (const bool instantaneous : { false, true })
        EXPECT_TRUE (average->setResult (instantaneous, responseMagnitude, responseReal, responseImag,
                                         withCoherence ? responseCoherence : nullptr, responseHasData, responseBins));
    average->setFormat (fftSize, 48000, 24);
    auto trace = std::make_shared<CTraceLiveAvgResponse> (average, "4:LiveAvgResponse", "AvgResponse");
    trace->setOrigin (ITrace::copied);
    return trace;
}
}

TEST (LiveAvgTraceFile, SpectrumAverageIsWrittenAsTypeTwoAndReadsBackAsAnOwnedAverage)
{
    ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("AvgSpectrum.srf");
    ASSERT_TRUE (spectrumTrace()->saveToFile (file.getFullPathName()));

    const auto bytes = load (file);
    // The arrays start at byte 680 and the five doubles take 40, so the file ends at 720. The
    // instantaneous mean would need 40 more.
    ASSERT_EQ (bytes.getSize(), 680u + 8 * spectrumBins);   // the averaged mean only
    EXPECT_EQ (fieldAt<int32_t> (bytes, 20), 2);
    EXPECT_EQ (fieldAt<int32_t> (bytes, 356), 8);
    EXPECT_EQ (fieldAt<int32_t> (bytes, 404), 48000);
    EXPECT_EQ (fieldAt<int32_t> (bytes, 408), 24);
    EXPECT_EQ (fieldAt<float> (bytes, 412), 94.0f);
    EXPECT_EQ (fieldAt<int32_t> (bytes, 596), spectrumBins);
    // Eight 32-bit offsets from byte 648 on fill the header up to 680; 0 stands for an array that
    // is not there.
    const int32_t offsets[] = { 0, 680, 0, 0, 0, 0, 0, 0 };   // frequencies, arrays 1-4, peak, impulses
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (fieldAt<int32_t> (bytes, 648 + 4 * (size_t) i), offsets[i]) << i;
    // The file holds powers, not decibels: -20 dB is stored as 0.01 and -10.5 dB as about 0.0891.
    for (int k = 0; k < spectrumBins; ++k)
        EXPECT_NEAR (fieldAt<double> (bytes, 680 + 8 * (size_t) k), std::pow (10.0, spectrumLevelsDb[k] / 10.0),
                     1e-12 * std::pow (10.0, spectrumLevelsDb[k] / 10.0)) << k;

    const auto loaded = std::dynamic_pointer_cast<CTraceLiveAvgSpectrum> (CTraceFile::readTraceFile (file, counter()));
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getKind(), ITrace::liveAvgSpectrumKind);
    EXPECT_EQ (loaded->getOrigin(), ITrace::loaded);
    EXPECT_EQ (loaded->getId(), "1:Loaded4");
    EXPECT_EQ (loaded->getName(), "AvgSpectrum");
    EXPECT_EQ (loaded->getComment(), "Four mics");
    EXPECT_EQ (loaded->getCreationTime(), 1700000000456);
    EXPECT_EQ (loaded->getCalibrationOffset(), 94.0f);
    EXPECT_EQ (loaded->getFFTSize(), 8);
    EXPECT_EQ (loaded->getSampleRate(), 48000.0f);
    EXPECT_EQ (loaded->getBitDepth(), 24);
    const auto average = loaded->getLiveAverage();
    ASSERT_NE (average, nullptr);
    double levels[spectrumBins];
    ASSERT_TRUE (average->copyLevels (levels, spectrumBins, false));
    for (int k = 0; k < spectrumBins; ++k)
    {
        EXPECT_NEAR (levels[k], spectrumLevelsDb[k], 1e-9) << k;
        // The trace answers 0 for bin 0, although the average beneath it still holds the -120 dB
        // that copyLevels() returned.
        EXPECT_NEAR (loaded->getValue (ITrace::levelData, k, false), k == 0 ? 0.0 : spectrumLevelsDb[k], 1e-9) << k;
        // The frequencies are not in the file, so they must have been worked out again as k x
        // 48000 / 8.
        EXPECT_EQ (average->getFrequencyAt (k), 6000.0 * k) << k;
    }

    // Updating a loaded trace leaves its frozen average alone, and saving it again gives the
    // same array bytes.
    loaded->update();
    const auto again = home.getHome().getChildFile ("Again.srf");
    ASSERT_TRUE (loaded->saveToFile (again.getFullPathName()));
    const auto againBytes = load (again);
    ASSERT_EQ (againBytes.getSize(), bytes.getSize());
    // The levels have gone from power to decibels and back, so the last digits may differ; the
    // tolerance grows with the value, as 1e-12 is itself one of the values.
    for (int k = 0; k < spectrumBins; ++k)
        EXPECT_NEAR (fieldAt<double> (againBytes, 680 + 8 * (size_t) k), fieldAt<double> (bytes, 680 + 8 * (size_t) k),
                     1e-12 * fieldAt<double> (bytes, 680 + 8 * (size_t) k));
}

TEST (LiveAvgTraceFile, ResponseAverageIsWrittenAsTypeThreeWithTheMarkerInTheMagnitudeAndReadsBack)
{
    struct Case { int fftSize; bool withCoherence; };
    // Three forms of the file: without frequencies, without frequencies and coherence, and with
    // both. An FFT size of 1 is what makes the frequencies part of the file.
    for (const auto c : { Case { 8, true }, Case { 8, false }, Case { 1, true } })
    {
        SCOPED_TRACE (juce::String ("FFT size ") + juce::String (c.fftSize) + (c.withCoherence ? " with coherence" : " without"));
        ScopedFreshHome home;
        const auto file = home.getHome().getChildFile ("AvgResponse.trf");
        ASSERT_TRUE (responseTrace (c.fftSize, c.withCoherence)->saveToFile (file.getFullPathName()));

        const auto bytes = load (file);
        const size_t n = responseBins;
        const bool withFrequencies = c.fftSize == 1;
        const int32_t frequencies = withFrequencies ? 680 : 0;
        // The arrays follow one another without gaps. At FFT size 8 they start at 680, 712, 744
        // and 776, and the file ends at 808; at size 1 the 16 bytes of frequencies move them to
        // 696, 728, 760 and 792, with the end at 824.
        const int32_t magnitude = 680 + (withFrequencies ? 4 * (int32_t) n : 0);
        const int32_t real = magnitude + 8 * (int32_t) n, imag = real + 8 * (int32_t) n;
        const int32_t coherence = c.withCoherence ? imag + 8 * (int32_t) n : 0;
        ASSERT_EQ (bytes.getSize(), (size_t) (c.withCoherence ? coherence : imag) + 8 * n);
        EXPECT_EQ (fieldAt<int32_t> (bytes, 20), 3);
        EXPECT_EQ (fieldAt<int32_t> (bytes, 356), c.fftSize);
        EXPECT_EQ (fieldAt<int32_t> (bytes, 404), 48000);
        EXPECT_EQ (fieldAt<int32_t> (bytes, 596), (int32_t) n);
        EXPECT_EQ (fieldAt<int32_t> (bytes, 600), 0);   // no impulse
        const int32_t offsets[] = { frequencies, magnitude, real, imag, coherence, 0, 0, 0 };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (fieldAt<int32_t> (bytes, 648 + 4 * (size_t) i), offsets[i]) << i;
        if (withFrequencies)
        {
            // The fourth float, at 3 x 4 = 12 bytes into the array.
            EXPECT_EQ (fieldAt<float> (bytes, 680 + 12), 400.0f);
        }
        for (size_t k = 0; k < n; ++k)
        {
            // Bin 2 had no contributor: the marker in the magnitude, never in bin 0 or the parts.
            EXPECT_EQ (fieldAt<double> (bytes, (size_t) magnitude + 8 * k), k == 2 ? noValueMarker : responseMagnitude[k]) << k;
            EXPECT_EQ (fieldAt<double> (bytes, (size_t) real + 8 * k), responseReal[k]) << k;
            EXPECT_EQ (fieldAt<double> (bytes, (size_t) imag + 8 * k), responseImag[k]) << k;
            if (c.withCoherence)
            {
                EXPECT_EQ (fieldAt<double> (bytes, (size_t) coherence + 8 * k), responseCoherence[k]) << k;
            }
        }

        const auto loaded = std::dynamic_pointer_cast<CTraceLiveAvgResponse> (CTraceFile::readTraceFile (file, counter()));
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (loaded->getKind(), ITrace::liveAvgResponseKind);
        EXPECT_EQ (loaded->getOrigin(), ITrace::loaded);
        EXPECT_EQ (loaded->getFFTSize(), c.fftSize);
        EXPECT_EQ (loaded->getBitDepth(), 24);
        // Magnitude data counts as present only with coherence; without it the loaded average has
        // no averaged result to offer, only the instantaneous one.
        EXPECT_EQ (loaded->hasData (ITrace::magnitudeData), c.withCoherence);
        const auto average = loaded->getLiveAverage();
        ASSERT_NE (average, nullptr);
        EXPECT_EQ (average->isAveragedAvailable(), c.withCoherence);
        for (const bool instantaneous : { false, true })
        {
            double mag[responseBins], re[responseBins], im[responseBins], coh[responseBins];
            ASSERT_TRUE (average->copyMagnitude (mag, responseBins, instantaneous, nullptr));
            ASSERT_TRUE (average->copyRealPart (re, responseBins, instantaneous));
            ASSERT_TRUE (average->copyImagPart (im, responseBins, instantaneous));
            // Succeeds even for a file without coherence and then fills in zeros, which the
            // comparison below relies on.
            ASSERT_TRUE (average->copyCoherence (coh, responseBins, instantaneous));
            for (int k = 0; k < responseBins; ++k)
            {
                EXPECT_EQ (average->hasDataAt (k, instantaneous), responseHasData[k]) << k;
                EXPECT_EQ (mag[k], responseMagnitude[k]) << k;   // no marker left in the average
                EXPECT_EQ (re[k], responseReal[k]) << k;
                EXPECT_EQ (im[k], responseImag[k]) << k;
                EXPECT_EQ (coh[k], c.withCoherence ? responseCoherence[k] : 0.0) << k;
            }
        }
        // Takes coherence out of the question, so that bin 2 is invalid for want of a contributor
        // alone.
        loaded->setCoherenceBlanking (0.0f);
        EXPECT_TRUE (loaded->isBinValid (ITrace::magnitudeData, 1, false));
        EXPECT_FALSE (loaded->isBinValid (ITrace::magnitudeData, 2, false));
        // At size 8 the 400 Hz given to the average are not stored, and bin 3 comes back at 3 x
        // 48000 / 8 = 18000 Hz.
        EXPECT_EQ (loaded->getXValue (ITrace::magnitudeData, 3), withFrequencies ? 400.0 : 6000.0 * 3);
    }
}

TEST (LiveAvgTraceFile, CloneGivesALiveAverageTraceWithItsOwnCopyOfTheAverage)
{
    const auto spectrum = spectrumTrace();
    auto spectrumCopy = spectrum->clone();
    auto* spectrumClone = dynamic_cast<CTraceLiveAvgSpectrum*> (spectrumCopy.get());
    ASSERT_NE (spectrumClone, nullptr);
    EXPECT_EQ (spectrumClone->getKind(), ITrace::liveAvgSpectrumKind);
    EXPECT_EQ (spectrumClone->getOrigin(), ITrace::copied);
    // A clone keeps the id, so the id alone does not tell it from its source.
    EXPECT_EQ (spectrumClone->getId(), spectrum->getId());
    ASSERT_NE (spectrumClone->getLiveAverage(), nullptr);
    // Two different objects: the clone must not share the average, or a change through one trace
    // would show in the other.
    EXPECT_NE (spectrumClone->getLiveAverage(), spectrum->getLiveAverage());
    EXPECT_NEAR (spectrumClone->getValue (ITrace::levelData, 4, false), spectrumLevelsDb[4], 1e-9);

    const auto response = responseTrace (8, true);
    auto responseCopy = response->clone();
    auto* responseClone = dynamic_cast<CTraceLiveAvgResponse*> (responseCopy.get());
    ASSERT_NE (responseClone, nullptr);
    EXPECT_EQ (responseClone->getKind(), ITrace::liveAvgResponseKind);
    EXPECT_EQ (responseClone->getOrigin(), ITrace::copied);
    ASSERT_NE (responseClone->getLiveAverage(), nullptr);
    EXPECT_NE (responseClone->getLiveAverage(), response->getLiveAverage());
    EXPECT_TRUE (responseClone->hasData (ITrace::magnitudeData));
    // Not only the numbers but also the flag for a bin without contributors has to be copied.
    EXPECT_FALSE (responseClone->getLiveAverage()->hasDataAt (2, false));
}

TEST (LiveAvgTraceFile, DamagedLiveAverageFilesYieldNoTrace)
{
    ScopedFreshHome home;
    const auto spectrumFile = home.getHome().getChildFile ("AvgSpectrum.srf");
    const auto responseFile = home.getHome().getChildFile ("AvgResponse.trf");
    ASSERT_TRUE (spectrumTrace()->saveToFile (spectrumFile.getFullPathName()));
    // FFT size 1 with coherence gives the fullest file, with all the arrays whose offsets are
    // damaged below.
    ASSERT_TRUE (responseTrace (1, true)->saveToFile (responseFile.getFullPathName()));

    // Each case puts one 32-bit value at one offset. In the spectrum file of 720 bytes, a sixth
    // bin or a start at 688 would both end at 728. In the response file of 824 bytes, coherence
    // from 800 on would end at 832, and frequencies from 0x7ffffff0 on would end at 0x80000000,
    // one more than a signed 32-bit number holds. The -696 is the right magnitude offset with its
    // sign turned.
    struct Case { const char* what; bool response; size_t offset; int32_t value; };
    const Case cases[] = {
        { "spectrum: no bins", false, 596, 0 },
        { "spectrum: bin count beyond the data", false, 596, spectrumBins + 1 },
        { "spectrum: bin count that would overflow 8N", false, 596, 0x7fffffff },
        { "spectrum: missing level array", false, 652, 0 },
        { "spectrum: level array past the end", false, 652, 688 },
        { "spectrum: negative level offset", false, 652, -8 },
        { "spectrum: FFT size 0", false, 356, 0 },
        { "response: no bins", true, 596, 0 },
        { "response: bin count beyond the data", true, 596, responseBins + 20 },
        { "response: missing imaginary part", true, 660, 0 },
        { "response: coherence past the end", true, 664, 800 },
        { "response: frequency array past the end", true, 648, 0x7ffffff0 },
        { "response: negative magnitude offset", true, 652, -696 },
        { "response: FFT size 0", true, 356, 0 },
    };
    const auto spectrumBytes = load (spectrumFile), responseBytes = load (responseFile);
    for (const auto& c : cases)
    {
        // A fresh copy for every case, so that damages do not add up and each refusal has a single
        // cause.
        auto bytes = c.response ? responseBytes : spectrumBytes;
        std::memcpy (static_cast<uint8_t*> (bytes.getData()) + c.offset, &c.value, 4);
        EXPECT_EQ (CTraceFile::readTraceFromBytes (bytes.getData(), bytes.getSize(), "x", 0, counter()), nullptr) << c.what;
    }
    // 600 bytes end inside the header and 680 right after it, while the other two lengths take the
    // last double or just its last byte.
    for (const auto* good : { &spectrumBytes, &responseBytes })
    {
        for (size_t length : { (size_t) 600, (size_t) 680, good->getSize() - 8, good->getSize() - 1 })
            EXPECT_EQ (CTraceFile::readTraceFromBytes (good->getData(), length, "x", 0, counter()), nullptr) << length;
        // The untouched image must load, or the null results above would prove nothing.
        EXPECT_NE (CTraceFile::readTraceFromBytes (good->getData(), good->getSize(), "x", 0, counter()), nullptr);
    }
}
