#include "ModuleTestSupport.h"

#include "dsp/CAverageExponential.h"
#include "dsp/CAverageVariable.h"
#include "dsp/NumericHelpers.h"
#include "engine/CMathModuleResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>

using namespace vantor::test;

// The averaged transfer function as the user reads it (magnitude in dB, phase in degrees from
// the published set) against scipy's H1 = Pxy / Pxx over the same frames, made by
// tools/fixtures/transfer_h1_reference.py (see there for the system, noise and frames).
namespace
{
constexpr int frame = 8192;
constexpr int hop = frame / 2;
constexpr int segments = 32;
constexpr int prefill = 48000 + 8192;
constexpr int bins = frame / 2 + 1;

/** A transfer-function module driven frame by frame: the first frame after prefill samples,
    then one after every further hop samples. */
struct FramedModule
{
    FramedModule (int fftSize, std::unique_ptr<IAverage> averager, bool dbAveraging = false,
                  std::shared_ptr<SteppedClock> clockToUse = std::make_shared<SteppedClock>())
        : clock (std::move (clockToUse))
    {
        module.setClock (clock);
        module.clearFaultDetection();
        if (fftSize == 1)
            for (const auto& window : CMathModuleResponse::getStandardMTWWindows())
                module.addMTWWindow (window);
        module.setFFTSize (fftSize);
        module.setThresholdDb (-300.0f);   // every bin takes part in the averages
        module.setAverager (std::move (averager));
        module.setDbMagnitudeAveraging (dbAveraging);
        module.setRunning (true);
    }

    ~FramedModule() { module.setRunning (false); }

    void push (const float* reference, const float* measurement, int from, int to)
    {
        for (int start = from; start < to; start += 512)
            module.pushSamples (reference + start, measurement + start, std::min (512, to - start), 48000.0f, 24);
    }

    /** Lets the thread run one period; the set it made (null when none). */
    std::shared_ptr<CDataSetResponse> step()
    {
        module.getDataSet();
        if (! clock->step (42, 60000))
            return nullptr;
        return module.getDataSet();
    }

    std::shared_ptr<SteppedClock> clock;
    CMathModuleResponse module { "TF", "Device", 0, "Device", 1, 1024 };
};

std::vector<float> uniformNoise (int count, double amplitude, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> value (-amplitude, amplitude);
    std::vector<float> out ((size_t) count);
    for (auto& s : out)
        s = (float) value (generator);
    return out;
}

/** Feeds the frames and returns the set after the last; frames made so far go to each. */
std::shared_ptr<CDataSetResponse> runFrames (FramedModule& rig, const std::vector<float>& reference, const std::vector<float>& measurement,
                                             int hopSize, int frames, int firstAt,
                                             const std::function<void (const CDataSetResponse&)>& each = {})
{
    rig.push (reference.data(), measurement.data(), 0, 512);
    rig.step();   // sizes the rings for the rate seen
    rig.push (reference.data(), measurement.data(), 512, firstAt);
    std::shared_ptr<CDataSetResponse> set;
    for (int i = 0; i < frames; ++i)
    {
        if (i > 0)
            rig.push (reference.data(), measurement.data(), firstAt + (i - 1) * hopSize, firstAt + i * hopSize);
        set = rig.step();
        if (set == nullptr)
            return nullptr;
        if (each)
            each (*set);
    }
    return set;
}

struct Readings
{
    std::vector<double> db = std::vector<double> (bins), degrees = std::vector<double> (bins), coherence = std::vector<double> (bins);
};

Readings averagedReadings (CDataSetResponse& set)
{
    Readings r;
    EXPECT_TRUE (set.copyMagnitude (r.db.data(), bins, true, false, nullptr, nullptr));
    EXPECT_GT (set.copyPhase (r.degrees.data(), bins, true, false, nullptr), 0);
    EXPECT_TRUE (set.copyCoherence (r.coherence.data(), bins));
    return r;
}

double phaseDifference (double a, double b)
{
    return std::remainder (a - b, 360.0);
}
}

TEST (AveragedTransferFunction, MatchesScipyH1OverTheSameFramesCleanAndAtTwentyDbSnr)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (testDataFile (VANTOR_TEST_DATA_DIR, "transfer_h1_samples.f32").loadFileAsData (data));
    const int length = (int) (data.getSize() / (3 * sizeof (float)));
    ASSERT_EQ (length, prefill + (segments - 1) * hop);
    std::vector<float> channels[3];
    for (auto& c : channels)
        c.resize ((size_t) length);
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 3; ++c)
            std::memcpy (&channels[c][(size_t) i], static_cast<const char*> (data.getData()) + 12 * i + 4 * c, 4);

    juce::StringArray lines;
    testDataFile (VANTOR_TEST_DATA_DIR, "transfer_h1_reference.txt").readLines (lines);
    std::vector<std::array<double, 6>> expected ((size_t) bins);
    int rows = 0;
    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        ASSERT_EQ (fields.size(), 7);
        for (int c = 0; c < 6; ++c)
            expected[(size_t) fields[0].getIntValue()][(size_t) c] = fields[c + 1].getDoubleValue();
        ++rows;
    }
    ASSERT_EQ (rows, frame / 2 - 1);

    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE (which == 0 ? "clean" : "20 dB SNR");
        FramedModule rig (frame, createAverage (16));   // "Inf"
        const auto set = runFrames (rig, channels[0], channels[1 + which], hop, segments, prefill);
        ASSERT_NE (set, nullptr);
        const auto r = averagedReadings (*set);
        int compared = 0;
        for (int k = 1; k < frame / 2; ++k)
        {
            const auto& e = expected[(size_t) k];
            const double coherence = std::sqrt (e[(size_t) (3 * which + 2)]);
            ASSERT_NEAR (r.coherence[(size_t) k], coherence, 1e-6) << "bin " << k;
            if (coherence <= 0.5)
                continue;
            ++compared;
            ASSERT_NEAR (r.db[(size_t) k], e[(size_t) (3 * which)], 0.01) << "bin " << k;
            ASSERT_NEAR (phaseDifference (r.degrees[(size_t) k], e[(size_t) (3 * which + 1)]), 0.0, 0.1) << "bin " << k;
        }
        EXPECT_GT (compared, frame / 2 - 10);
    }
}

// A flat gain of one half (-6.02 dB) measured with uncorrelated noise on the measurement: the
// averaged magnitude stays at the gain however loud the noise, over 32 half-overlapped frames.
TEST (AveragedTransferFunction, FlatGainReadsItsLevelUnderUncorrelatedNoise)
{
    const int length = prefill + (segments - 1) * hop;
    const auto reference = uniformNoise (length, 0.5, 1);
    for (const double snrDb : { 10.0, 0.0 })
    {
        SCOPED_TRACE ("SNR " + std::to_string (snrDb) + " dB");
        // Uniform noise of the reference's amplitude, scaled to the halved signal's power.
        auto measurement = uniformNoise (length, 0.5 * std::pow (10.0, -snrDb / 20.0), 2);
        for (int i = 0; i < length; ++i)
            measurement[(size_t) i] += 0.5f * reference[(size_t) i];
        FramedModule rig (frame, createAverage (16));
        const auto set = runFrames (rig, reference, measurement, hop, segments, prefill);
        ASSERT_NE (set, nullptr);
        const auto r = averagedReadings (*set);
        double sum = 0.0;
        for (int k = 1; k < bins; ++k)
            sum += r.db[(size_t) k];
        EXPECT_NEAR (sum / (bins - 1), 20.0 * std::log10 (0.5), 0.1);
    }
}

// Whatever the averager and the mode, the averaged H is the averaged cross spectrum over the
// averaged reference power, and the coherence follows from the same averages. A replica of
// the module's averager is fed the spectra each published frame carries.
TEST (AveragedTransferFunction, EveryAveragerAndModeFollowTheH1Rule)
{
    auto clock = std::make_shared<SteppedClock>();
    const auto exponential = [clock] (bool fast) { return std::make_unique<CAverageExponential> (fast, [clock] { return (double) clock->nowMs(); }); };
    struct Case
    {
        const char* name;
        int fftSize;
        std::function<std::unique_ptr<IAverage>()> make;
    };
    const Case cases[] = {
        { "4 FIFO", 4096, [] { return createAverage (1); } },
        { "1 Sec", 4096, [] { return createAverage (4); } },
        { "Fast", 4096, [&] { return exponential (true); } },
        { "Inf", 4096, [] { return createAverage (16); } },
        { "Slow, MTW", 1, [&] { return exponential (false); } },
        { "8 FIFO, MTW", 1, [] { return createAverage (2); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FramedModule rig (c.fftSize, c.make(), false, clock);
        const int frameLength = c.fftSize == 1 ? 49152 : c.fftSize;
        const int firstAt = 48000 + std::max (frameLength, 8192);
        const int frames = 6, hopSize = 2016;
        const int length = firstAt + frames * hopSize;
        const auto reference = uniformNoise (length, 0.5, 3);
        auto measurement = uniformNoise (length, 0.2, 4);
        for (int i = 3; i < length; ++i)
            measurement[(size_t) i] += 0.7f * reference[(size_t) i - 3];

        std::unique_ptr<IAverage> replicas[4];
        for (auto& r : replicas)
            r = c.make();
        std::vector<double> spectra[4], g[4];
        const auto set = runFrames (rig, reference, measurement, hopSize, frames, firstAt, [&] (const CDataSetResponse& s)
        {
            const int n = s.getBinCount();
            auto& copy = const_cast<CDataSetResponse&> (s);
            for (int i = 0; i < 4; ++i)
            {
                spectra[i].assign (copy.getSpectrumBuffer (i < 2, i % 2 == 1), copy.getSpectrumBuffer (i < 2, i % 2 == 1) + n);
                g[i].assign ((size_t) n, 0.0);
            }
            for (int k = 1; k < n; ++k)
            {
                const double rRe = spectra[0][(size_t) k], rIm = spectra[1][(size_t) k], mRe = spectra[2][(size_t) k], mIm = spectra[3][(size_t) k];
                g[0][(size_t) k] = rRe * mRe + rIm * mIm;
                g[1][(size_t) k] = rRe * mIm - rIm * mRe;
                g[2][(size_t) k] = rRe * rRe + rIm * rIm;
                g[3][(size_t) k] = mRe * mRe + mIm * mIm;
            }
            for (int i = 0; i < 4; ++i)
                replicas[i]->addFrame (g[i].data(), n, nullptr);
        });
        ASSERT_NE (set, nullptr);
        const int n = set->getBinCount();
        std::vector<double> re ((size_t) n), im ((size_t) n), coherence ((size_t) n);
        ASSERT_TRUE (set->copyRealPart (re.data(), n, true));
        ASSERT_TRUE (set->copyImagPart (im.data(), n, true));
        ASSERT_TRUE (set->copyCoherence (coherence.data(), n));
        const double *sRe = replicas[0]->getResult(), *sIm = replicas[1]->getResult(), *sXx = replicas[2]->getResult(), *sYy = replicas[3]->getResult();
        for (int k = 1; k < n; ++k)
        {
            const double scale = std::hypot (sRe[k], sIm[k]) / sXx[k];
            ASSERT_NEAR (re[(size_t) k], sRe[k] / sXx[k], 1e-9 * scale) << "bin " << k;
            ASSERT_NEAR (im[(size_t) k], sIm[k] / sXx[k], 1e-9 * scale) << "bin " << k;
            ASSERT_NEAR (coherence[(size_t) k], std::sqrt ((sRe[k] * sRe[k] + sIm[k] * sIm[k]) / (sXx[k] * sYy[k])), 1e-9) << "bin " << k;
        }
    }
}

// The dB form of the averaged magnitude stays the mean of the per-frame dB magnitudes.
TEST (AveragedTransferFunction, DbAveragingKeepsTheMeanOfTheFrameMagnitudes)
{
    FramedModule rig (4096, createAverage (16), true);
    const int frames = 4, hopSize = 2016, firstAt = 48000 + 8192;
    const int length = firstAt + frames * hopSize;
    const auto reference = uniformNoise (length, 0.5, 5);
    auto measurement = uniformNoise (length, 0.3, 6);
    for (int i = 0; i < length; ++i)
        measurement[(size_t) i] += 0.5f * reference[(size_t) i];
    constexpr int n = 4096 / 2 + 1;
    std::vector<double> sum (n, 0.0), frameDb (n);
    const auto set = runFrames (rig, reference, measurement, hopSize, frames, firstAt, [&] (const CDataSetResponse& s)
    {
        ASSERT_TRUE (const_cast<CDataSetResponse&> (s).copyMagnitude (frameDb.data(), n, false, false, nullptr, nullptr));
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += frameDb[k];
    });
    ASSERT_NE (set, nullptr);
    std::vector<double> averaged (n);
    ASSERT_TRUE (set->copyMagnitude (averaged.data(), n, true, false, nullptr, nullptr));
    for (int k = 1; k < n; ++k)
        ASSERT_NEAR (averaged[(size_t) k], sum[(size_t) k] / frames, 1e-5) << "bin " << k;
}

// With a threshold near the noise level, bins fall under it and rise again from frame to frame
// all along the spectrum (beside bins that stay in and in the FIFO's groups and blocks of 64
// bins), most of them at once for one frame, and the lowest never rise over it: every bin's
// averaged H, dB magnitude, coherence and mask are still those of the 16 frames it last took
// part in (its threshold mask set), each frame's products and dB magnitude taken from the
// published frame and averaged here as plain means.
TEST (AveragedTransferFunction, BinsFallingUnderTheThresholdAnywhereAverageTheirOwnLastFrames)
{
    constexpr int fftSize = 4096, n = fftSize / 2 + 1, length = 16, frames = 40, hopSize = 2016;
    FramedModule rig (fftSize, createAverage (3), true);
    const auto thresholdFor = [] (int f) { return f == 20 ? -17.0f : (f % 3 == 0 ? -45.0f : -42.0f); };
    const int firstAt = 48000 + 8192;
    const int total = firstAt + frames * hopSize;
    const auto reference = uniformNoise (total, 0.5, 7);
    auto measurement = uniformNoise (total, 0.2, 8);
    for (int i = 5; i < total; ++i)
        measurement[(size_t) i] += 0.6f * reference[(size_t) i - 5];

    // Per bin, the last values of Gxy (re, im), Gxx, Gyy and the dB magnitude that went in, newest first.
    std::vector<std::vector<double>> held[5];
    for (auto& quantity : held)
        quantity.assign (n, {});
    int frame = 0, risen = 0;
    std::vector<int> falls (n, 0);
    std::vector<uint8_t> lastMask (n, 0);
    rig.module.setThresholdDb (thresholdFor (0));
    const auto set = runFrames (rig, reference, measurement, hopSize, frames, firstAt, [&] (const CDataSetResponse& s)
    {
        auto& copy = const_cast<CDataSetResponse&> (s);
        const double* rRe = copy.getSpectrumBuffer (true, false);
        const double* rIm = copy.getSpectrumBuffer (true, true);
        const double* mRe = copy.getSpectrumBuffer (false, false);
        const double* mIm = copy.getSpectrumBuffer (false, true);
        const double* db = copy.getMagnitude (false, false);
        for (int k = 1; k < n; ++k)
        {
            const bool kept = copy.getBinMask (k, false);
            falls[(size_t) k] += frame > 0 && lastMask[(size_t) k] != 0 && ! kept ? 1 : 0;
            risen += frame > 0 && lastMask[(size_t) k] == 0 && kept ? 1 : 0;
            lastMask[(size_t) k] = kept ? 1 : 0;
            if (! kept)
                continue;
            const double values[5] = { rRe[k] * mRe[k] + rIm[k] * mIm[k], rRe[k] * mIm[k] - rIm[k] * mRe[k], rRe[k] * rRe[k] + rIm[k] * rIm[k],
                                       mRe[k] * mRe[k] + mIm[k] * mIm[k], db[k] };
            for (int q = 0; q < 5; ++q)
            {
                auto& h = held[q][(size_t) k];
                h.insert (h.begin(), values[q]);
                if ((int) h.size() > length)
                    h.pop_back();
            }
        }
        ++frame;
        rig.module.setThresholdDb (thresholdFor (frame));
    });
    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->getBinCount(), n);
    EXPECT_GT (std::accumulate (falls.begin(), falls.end(), 0), 2 * n);   // falls and rises all along the spectrum
    EXPECT_GT (risen, 2 * n);
    for (const int edge : { 256, 512, 1024, 2048 })   // on both sides of the FIFO's blocks' edges
        for (const int k : { edge - 1, edge })
            EXPECT_GT (falls[(size_t) k], 0) << "bin " << k;

    std::vector<double> re (n), im (n), dB (n), coherence (n);
    ASSERT_TRUE (set->copyRealPart (re.data(), n, true));
    ASSERT_TRUE (set->copyImagPart (im.data(), n, true));
    ASSERT_TRUE (set->copyCoherence (coherence.data(), n));
    const double* averagedDb = set->getMagnitude (true, false);
    const auto mean = [] (const std::vector<double>& values)
    {
        double sum = 0.0;
        for (const double v : values)
            sum += v;
        return sum / (double) values.size();
    };
    int neverKept = 0;
    for (int k = 1; k < n; ++k)
    {
        const size_t b = (size_t) k;
        ASSERT_EQ (set->getBinMask (k, true), ! held[0][b].empty()) << "bin " << k;
        if (held[0][b].empty())
        {
            ++neverKept;
            ASSERT_EQ (re[b], noValueMarker) << "bin " << k;
            ASSERT_EQ (averagedDb[k], noValueMarker) << "bin " << k;
            continue;
        }
        const double sRe = mean (held[0][b]), sIm = mean (held[1][b]), sXx = mean (held[2][b]), sYy = mean (held[3][b]);
        const double scale = std::hypot (sRe, sIm) / sXx;
        ASSERT_NEAR (re[b], sRe / sXx, 1e-12 * scale) << "bin " << k;
        ASSERT_NEAR (im[b], sIm / sXx, 1e-12 * scale) << "bin " << k;
        ASSERT_NEAR (averagedDb[k], mean (held[4][b]), 1e-9) << "bin " << k;
        ASSERT_NEAR (coherence[b], std::sqrt ((sRe * sRe + sIm * sIm) / (sXx * sYy)), 1e-12) << "bin " << k;
    }
    EXPECT_GT (neverKept, 0);   // the lowest bins stay under the threshold
}

namespace
{
/** "1 Sec" as an averager of no known kind: the module hands it each frame's products through
    addFrame, as it does for every other kind. */
class OpaqueSecondAverage : public IAverage
{
public:
    std::unique_ptr<IAverage> clone() const override { return std::make_unique<OpaqueSecondAverage>(); }
    juce::String getName() const override { return inner.getName(); }
    int getMenuId() const override { return inner.getMenuId(); }
    void reset() override
    {
        inner.reset();
        IAverage::reset();
    }
    void addFrame (const double* values, int n, const float* frequencies) override
    {
        inner.addFrame (values, n, frequencies);
        const double* smoothed = inner.getResult();
        if (smoothed != nullptr && ensureResult (inner.getResultCount()))
        {
            const juce::ScopedLock sl (lock);
            std::memcpy (result.get(), smoothed, sizeof (double) * (size_t) count);
        }
    }

private:
    CAverageVariable inner { 24 };
};

/** The first bin where two arrays of n differ in their bits (-1: none; -2: one is missing). */
template <typename T>
int firstDifference (const T* a, const T* b, int n)
{
    if (a == nullptr || b == nullptr)
        return a == b ? -1 : -2;
    for (int k = 0; k < n; ++k)
        if (std::memcmp (a + k, b + k, sizeof (T)) != 0)
            return k;
    return -1;
}
}

// "1 Sec" smoothed in the module's own pass over the bins gives, frame by frame, the same bits
// in every published array as the same averager fed frame by frame through addFrame: with every
// bin below the threshold, with bins entering and leaving it at different frames (some still in
// their running mean while others are past it), with every bin past its running mean, and with
// bins falling out of it again (most of them at once for one frame).
TEST (AveragedTransferFunction, OneSecondSmoothedInTheFramePassMatchesItsFramesAddedOneByOne)
{
    constexpr int fftSize = 4096, n = fftSize / 2 + 1, frames = 48, hopSize = 2016;
    // Every bin out, then in and out at different frames, then all in until every one is past
    // its running mean, then in and out again.
    const auto thresholdFor = [] (int f)
    {
        if (f < 6)
            return 20.0f;
        if (f >= 14 && f < 32)
            return -300.0f;
        return f == 40 ? -17.0f : (f % 3 == 0 ? -45.0f : -42.0f);
    };
    const int firstAt = 48000 + 8192;
    const int total = firstAt + frames * hopSize;
    const auto reference = uniformNoise (total, 0.5, 11);
    auto measurement = uniformNoise (total, 0.2, 12);
    for (int i = 3; i < total; ++i)
        measurement[(size_t) i] += 0.7f * reference[(size_t) i - 3] - 0.2f * reference[(size_t) i - 1];

    for (const bool dbAveraging : { true, false })
    {
        SCOPED_TRACE (dbAveraging ? "dB averaging" : "averaged spectra");
        FramedModule own (fftSize, createAverage (4), dbAveraging);
        FramedModule opaque (fftSize, std::make_unique<OpaqueSecondAverage>(), dbAveraging);
        FramedModule* rigs[] = { &own, &opaque };
        for (auto* rig : rigs)
        {
            rig->module.setThresholdDb (thresholdFor (0));
            rig->push (reference.data(), measurement.data(), 0, 512);
            rig->step();
            rig->push (reference.data(), measurement.data(), 512, firstAt);
        }
        int mixedFrames = 0;
        for (int f = 0; f < frames; ++f)
        {
            std::shared_ptr<CDataSetResponse> sets[2];
            for (int i = 0; i < 2; ++i)
            {
                if (f > 0)
                    rigs[i]->push (reference.data(), measurement.data(), firstAt + (f - 1) * hopSize, firstAt + f * hopSize);
                sets[i] = rigs[i]->step();
                ASSERT_NE (sets[i], nullptr) << "frame " << f;
                ASSERT_EQ (sets[i]->getBinCount(), n);
                rigs[i]->module.setThresholdDb (thresholdFor (f + 1));
            }
            auto& a = *sets[0];
            auto& b = *sets[1];
            for (const bool averaged : { false, true })
            {
                EXPECT_EQ (firstDifference (a.getPart (averaged, false, false), b.getPart (averaged, false, false), n), -1) << "frame " << f;
                EXPECT_EQ (firstDifference (a.getPart (averaged, false, true), b.getPart (averaged, false, true), n), -1) << "frame " << f;
                EXPECT_EQ (firstDifference (a.getMagnitude (averaged, false), b.getMagnitude (averaged, false), n), -1) << "frame " << f;
                EXPECT_EQ (firstDifference<uint8_t> (a.getMaskBuffer (averaged), b.getMaskBuffer (averaged), n), -1) << "frame " << f;
            }
            EXPECT_EQ (firstDifference (a.getCoherence(), b.getCoherence(), n), -1) << "frame " << f;
            for (const bool isReference : { true, false })
                for (const bool imaginary : { false, true })
                    EXPECT_EQ (firstDifference (a.getSpectrumBuffer (isReference, imaginary), b.getSpectrumBuffer (isReference, imaginary), n), -1)
                        << "frame " << f;
            int averagedBins = 0;
            for (int k = 1; k < n; ++k)
                averagedBins += a.getBinMask (k, true) ? 1 : 0;
            mixedFrames += averagedBins > 0 && averagedBins < n - 1 ? 1 : 0;
            if (f < 6)
                EXPECT_EQ (averagedBins, 0) << "frame " << f;   // the threshold keeps every bin out at first
        }
        EXPECT_GE (mixedFrames, 6);
    }
}
