// The pink-noise kinds: spectra, periods, levels, channels and failed builds.

#include "SignalMeasures.h"
#include "TestSupport.h"

#include "audio/CSignalGeneratorPinkNoise.h"
#include "audio/CSignalGeneratorPinkNoiseBanded.h"
#include "audio/CSignalGeneratorPinkNoiseSpeech.h"
#include "audio/CSignalGeneratorPinkSync.h"
#include "audio/SignalGeneratorPinkSMPTE.h"

#include <functional>
#include <memory>

using namespace vantor::test;

namespace
{
constexpr int rate = 48000;

// Holds a factory rather than a generator, so each test starts from a fresh one with its position
// at the start.
struct KindCase
{
    const char* name;
    std::function<std::unique_ptr<ISignalGenerator>()> make;
};

// The helpers with an init check its result here, so a failed build is reported at its cause and
// not as odd samples later.
std::unique_ptr<ISignalGenerator> randomNoise (float level = 1.0f)
{
    auto noise = std::make_unique<CSignalGeneratorPinkNoise>();
    EXPECT_TRUE (noise->init (level, rate, 262144));
    return noise;
}

// The cycles are the period in samples: 48000 of them repeat once a second at this rate.
std::unique_ptr<ISignalGenerator> syncNoise (int cycles, float level = 1.0f)
{
    auto noise = std::make_unique<CSignalGeneratorPinkSync>();
    EXPECT_TRUE (noise->init (level, rate, cycles));
    return noise;
}

std::unique_ptr<ISignalGenerator> bandedNoise (int cycles, float start, float stop, float level = 1.0f)
{
    auto noise = std::make_unique<CSignalGeneratorPinkNoiseBanded>();
    EXPECT_TRUE (noise->init (level, rate, cycles, start, stop));
    return noise;
}

std::unique_ptr<ISignalGenerator> speechNoise (int cycles, float level = 1.0f)
{
    auto noise = std::make_unique<CSignalGeneratorPinkNoiseSpeech>();
    EXPECT_TRUE (noise->init (level, rate, cycles));
    return noise;
}

// This kind plays as constructed; period, band and gain are optional setters, so there is no init
// to check.
std::unique_ptr<ISignalGenerator> smpteNoise()
{
    return std::make_unique<SignalGeneratorPinkSMPTE>();
}

// Stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN equals its own copy.
// The length is in samples, not bytes.
bool bitIdentical (const float* a, const float* b, size_t n)
{
    return std::memcmp (a, b, n * sizeof (float)) == 0;
}
}

// Pink noise has a power density proportional to 1/f, so doubling the frequency halves it: 10
// log10 (1/2) is about -3 dB.
TEST (PinkNoise, EveryPinkKindFallsThreeDecibelsPerOctaveFrom50HzTo10kHz)
{
    const KindCase cases[] = {
        { "random", [] { return randomNoise(); } },
        { "synchronous", [] { return syncNoise (524288); } },
        { "SMPTE", smpteNoise },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto generator = c.make();
        // 2^21 samples are about 44 seconds, four periods of the synchronous kind, which gives the
        // spectrum many segments to average.
        const auto signal = renderSignal (*generator, 1 << 21, rate);
        const auto centres = thirdOctaveCentres (50.0, 10000.0);
        ASSERT_EQ (centres.size(), 24u);
        const auto levels = bandDensitiesDb (welchSpectrum (signal, 32768), 32768, rate, centres);

        EXPECT_NEAR (slopePerOctave (levels, centres), -3.0, 0.5);
        // The slope alone could hide a bump that cancels out in the fit, so the distance of each
        // band from the line is limited too.
        EXPECT_LT (largestDeviationFromLine (levels, centres), 1.0);
    }
}

TEST (PinkNoise, PeriodicKindsRepeatExactlyEveryPeriodAndTheRandomKindNever)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ISignalGenerator>()> make;
        int period;   // 0: must not repeat
    };
    const Case cases[] = {
        { "synchronous, 2^19", [] { return syncNoise (524288); }, 524288 },
        { "synchronous, one second", [] { return syncNoise (48000); }, 48000 },
        { "banded", [] { return bandedNoise (65536, 100.0f, 1000.0f); }, 65536 },
        { "speech", [] { return speechNoise (65536); }, 65536 },
        { "random", [] { return randomNoise(); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto generator = c.make();
        // The random kind is compared at a distance of 262144 samples, the number its init was
        // given, where a repeat would be most likely to show.
        const int n = c.period > 0 ? c.period : 262144;
        // Two periods and 1000 samples more: the comparison below sets the first period against
        // the second and also the start of the second against that of the third.
        const auto signal = renderSignal (*generator, 2 * n + 1000, rate, 500);

        // Silence would repeat perfectly, so the signal has to be there before the comparison
        // means anything.
        ASSERT_GT (rmsOf (signal), 0.01);
        EXPECT_EQ (bitIdentical (signal.data(), signal.data() + n, (size_t) n + 1000), c.period > 0);
    }
}

// The gain scales both the rms and the peak limit: at level 0.5 the rms is 0.125 and no sample
// goes beyond 0.5.
TEST (PinkNoise, TheSynchronousPeriodHasAnRmsOfAQuarterBeforeTheGainAndStaysWithinFullScale)
{
    for (float level : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (level);
        auto generator = syncNoise (524288, level);
        const auto period = renderSignal (*generator, 524288, rate);

        EXPECT_NEAR (rmsOf (period), 0.25 * level, 0.0005 * level);
        EXPECT_LE (peakOf (period), level);
    }
}

TEST (PinkNoise, ThePeriodicKindsFollowTheirSpectralShapesBandByBand)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ISignalGenerator>()> make;
        // An amplitude at a frequency in Hz, up to a constant factor; it is squared before it is
        // compared with power.
        std::function<double (double)> magnitude;
    };
    // An amplitude of 1/sqrt(f) gives the 1/f power of pink noise.
    const auto pink = [] (double f) { return 1.0 / std::sqrt (f); };
    // The speech shape is flat at low frequencies, about 1.5 dB down at 500 Hz, since 2^-0.25 is
    // 0.84, and falls as f^-1.5 far above, which is 9 dB per octave.
    const Case cases[] = {
        { "synchronous", [] { return syncNoise (65536); }, pink },
        { "banded 100 to 1000 Hz", [] { return bandedNoise (65536, 100.0f, 1000.0f); },
          [pink] (double f) { return f >= 100.0 && f <= 1000.0 ? pink (f) : 0.0; } },
        { "banded 2 to 5 kHz", [] { return bandedNoise (65536, 2000.0f, 5000.0f); },
          [pink] (double f) { return f >= 2000.0 && f <= 5000.0 ? pink (f) : 0.0; } },
        { "speech", [] { return speechNoise (65536); }, [] (double f) { return std::pow (1.0 + std::pow (f / 500.0, 6.0), -0.25); } },
    };

    // One whole period seen by an FFT of its length: every bin holds exactly the kind's
    // magnitude (times one scale), so the band sums follow the shape without leakage.
    const int n = 65536;
    const double binWidth = (double) rate / n;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto generator = c.make();
        const auto period = renderSignal (*generator, n, rate);
        const auto power = powerSpectrum (period.data(), n);

        std::vector<double> measured, expected;
        for (auto fc : thirdOctaveCentres (25.0, 16000.0))
        {
            double sumMeasured = 0.0, sumExpected = 0.0;
            // Starts at bin 1 because the pink magnitude is infinite at 0 Hz, and stops below the
            // bin at half the rate.
            for (int k = 1; k < n / 2; ++k)
            {
                const double f = k * binWidth;
                // A third of an octave around the centre, for 1000 Hz about 891 to 1122 Hz. The
                // upper edge is excluded, so a bin lying on it is left to the next band.
                if (f >= fc * std::pow (2.0, -1.0 / 6.0) && f < fc * std::pow (2.0, 1.0 / 6.0))
                {
                    sumMeasured += power[(size_t) k];
                    // Summed over the same bins as the measured power, so a band that the shape
                    // cuts in two, such as the one around 100 Hz, is still compared correctly.
                    sumExpected += c.magnitude (f) * c.magnitude (f);
                }
            }
            measured.push_back (sumMeasured);
            expected.push_back (sumExpected);
        }

        // The scale: the largest band of each.
        const double scale = *std::max_element (measured.begin(), measured.end())
                           / *std::max_element (expected.begin(), expected.end());
        // With the scale taken out, only the shape is compared; the level and the FFT's own factor
        // no longer matter.
        for (size_t b = 0; b < measured.size(); ++b)
        {
            SCOPED_TRACE (b);
            // A band without expected power would put a division by zero into the logarithm, so it
            // is held to an absolute limit instead.
            if (expected[b] > 0.0)
                EXPECT_NEAR (10.0 * std::log10 (measured[b] / (scale * expected[b])), 0.0, 0.2);
            else
                EXPECT_LT (measured[b], scale * 1.0e-10);   // more than 100 dB down: nothing outside the band
        }
    }
}

// A failed init has to return false and also leave the object fit for use: render may still be
// called and must leave the block alone.
TEST (PinkNoise, AKindThatCannotBeBuiltIsSilentAndWritesNothing)
{
    struct Case
    {
        const char* name;
        // Returns the result of init and hands the generator over even when it failed, so that the
        // test can render with it.
        std::function<bool (std::unique_ptr<ISignalGenerator>&)> make;
        int renderRate = rate;   // the rate it was asked to build for
    };
    // Captures by value because the returned function outlives these arguments; it is called later
    // from the table.
    const auto banded = [] (int cycles, float start, float stop)
    {
        return [=] (std::unique_ptr<ISignalGenerator>& out)
        {
            auto noise = std::make_unique<CSignalGeneratorPinkNoiseBanded>();
            const bool built = noise->init (1.0f, rate, cycles, start, stop);
            out = std::move (noise);
            return built;
        };
    };
    // 48000 lies between 2^15 and 2^16. The banded and speech kinds refuse it, while the
    // synchronous kind accepts it as a period in the test of exact repeats.
    const Case cases[] = {
        { "banded, period not a power of two", banded (48000, 100.0f, 1000.0f) },
        { "banded, start equals stop", banded (65536, 1000.0f, 1000.0f) },
        { "banded, start above stop", banded (65536, 2000.0f, 1000.0f) },
        { "banded, negative start", banded (65536, -5.0f, 1000.0f) },
        { "speech, period not a power of two", [] (std::unique_ptr<ISignalGenerator>& out)
          {
              auto noise = std::make_unique<CSignalGeneratorPinkNoiseSpeech>();
              const bool built = noise->init (1.0f, rate, 48000);
              out = std::move (noise);
              return built;
          } },
        // Two samples hold no bin: a period without energy has no rms to scale to.
        { "synchronous, period of two", [] (std::unique_ptr<ISignalGenerator>& out)
          {
              auto noise = std::make_unique<CSignalGeneratorPinkSync>();
              const bool built = noise->init (1.0f, rate, 2);
              out = std::move (noise);
              return built;
          } },
        { "synchronous, rate 0", [] (std::unique_ptr<ISignalGenerator>& out)
          {
              auto noise = std::make_unique<CSignalGeneratorPinkSync>();
              const bool built = noise->init (1.0f, 0.0f, 1024);
              out = std::move (noise);
              return built;
          }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<ISignalGenerator> generator;
        EXPECT_FALSE (c.make (generator));

        // 7 lies outside full scale, so no kind could have written it; a block of zeros would not
        // show whether silence was written or nothing at all.
        std::vector<float> block (256, 7.0f);
        // Rendered at the rate the build was asked for, so that no change of rate is involved,
        // which would ask for a rebuild.
        generator->render (block.data(), 256, 0, c.renderRate);
        EXPECT_EQ (block, std::vector<float> (256, 7.0f));
    }
}

TEST (PinkNoise, TheLevelIsClampedToFullScaleAndLevelZeroIsSilence)
{
    // Functions of the level, so that each kind is built twice, once above full scale and once at
    // zero.
    const std::function<std::unique_ptr<ISignalGenerator> (float)> kinds[] = {
        [] (float level) { return randomNoise (level); },
        [] (float level) { return syncNoise (4096, level); },
        [] (float level) { return bandedNoise (4096, 100.0f, 5000.0f, level); },
        [] (float level) { return speechNoise (4096, level); },
    };

    for (size_t k = 0; k < std::size (kinds); ++k)
    {
        SCOPED_TRACE (k);
        auto loud = kinds[k] (1.5f);
        EXPECT_EQ (loud->getGain(), 1.0f);

        // Level zero is a valid build, not a failed one: the helpers expect init to succeed, and
        // the samples are written as zeros.
        auto silent = kinds[k] (0.0f);
        EXPECT_EQ (silent->getGain(), 0.0f);
        EXPECT_EQ (peakOf (renderSignal (*silent, 8192, rate)), 0.0f);
    }
}

TEST (PinkNoise, PeriodicChannelsKeepTheirOwnPositionsWhileRandomKindsGiveFreshSamplesToEveryCall)
{
    auto periodic = syncNoise (4096);
    std::vector<float> first (1000), second (500), again (1000);
    periodic->render (first.data(), 1000, 0, rate);
    // Channel 1 starts at the beginning of the period although channel 0 is already 1000 samples
    // in. With one shared position it would get the samples from 1000 on.
    periodic->render (second.data(), 500, 1, rate);
    EXPECT_TRUE (bitIdentical (first.data(), second.data(), 500));

    // Without the reset channel 0 would go on at sample 1000.
    periodic->reset();
    periodic->render (again.data(), 1000, 0, rate);
    EXPECT_EQ (again, first);

    // A channel index beyond those with a position of their own gets nothing.
    std::vector<float> untouched (64, 7.0f);
    // Valid channels run from 0 to maxChannels - 1, so this is the first index outside.
    periodic->render (untouched.data(), 64, ISignalGenerator::maxChannels, rate);
    EXPECT_EQ (untouched, std::vector<float> (64, 7.0f));

    const KindCase freshKinds[] = { { "random", [] { return randomNoise(); } }, { "SMPTE", smpteNoise } };
    for (const auto& c : freshKinds)
    {
        SCOPED_TRACE (c.name);
        auto generator = c.make();
        std::vector<float> a (1000), b (1000);
        generator->render (a.data(), 1000, 0, rate);
        // The second channel gets the next stretch of one running noise rather than a copy of what
        // channel 0 got.
        generator->render (b.data(), 1000, 1, rate);
        EXPECT_NE (a, b);
    }
}

TEST (PinkNoise, EveryBuildOfAPeriodicKindDrawsNewPhases)
{
    CSignalGeneratorPinkSync noise;
    ASSERT_TRUE (noise.init (1.0f, rate, 8192));
    const auto first = renderSignal (noise, 8192, rate);
    // Built again on the same object. A whole period of 8192 samples was played in between, so the
    // position is back at the start and a difference can only come from the new phases.
    ASSERT_TRUE (noise.init (1.0f, rate, 8192));
    const auto second = renderSignal (noise, 8192, rate);

    EXPECT_NE (first, second);
    // Both are scaled to rms 0.25; the rare peak beyond full scale that a draw of phases can
    // give is clipped, which takes a little off.
    EXPECT_NEAR (rmsOf (first), 0.25, 1.0e-3);
    EXPECT_NEAR (rmsOf (second), 0.25, 1.0e-3);
    EXPECT_EQ (noise.getCycles(), 8192);
    EXPECT_EQ (noise.getSampleRate(), (float) rate);
    EXPECT_EQ (noise.getName(), "Pink Noise");
}

// -9.5 dB is a factor of about 0.335, so a gain of 0.5 limits the peak to about 0.167. The limit
// has to hold for other periods, rates and bands too.
TEST (PinkSMPTE, NeverExceedsMinus9Point5DecibelsTimesTheGain)
{
    struct Case
    {
        int period, sampleRate;
        float gain, startHz, stopHz;
    };
    const Case cases[] = {
        { 524288, 48000, 1.0f, 0.0f, 0.0f },
        { 1048576, 96000, 1.0f, 0.0f, 0.0f },
        { 524288, 44100, 0.5f, 0.0f, 0.0f },
        { 65536, 48000, 1.0f, 100.0f, 1000.0f },
    };

    const float limit = std::pow (10.0f, -9.5f / 20.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.period);
        SignalGeneratorPinkSMPTE noise;
        noise.setPeriod (c.period);
        // A stop frequency of 0 marks a row without a band; setBand is then not called at all.
        if (c.stopHz > 0.0f)
            noise.setBand (c.startHz, c.stopHz);
        noise.setGain (c.gain);
        // Long enough for two of the longest periods here, so that a rare peak has its chance to
        // appear.
        const auto signal = renderSignal (noise, 1 << 21, c.sampleRate);

        EXPECT_LE (peakOf (signal), limit * c.gain);
        if (c.stopHz == 0.0f)
        {
            EXPECT_GT (peakOf (signal), 0.9f * limit * c.gain);   // the full-band noise does reach the limit
        }
    }
}

TEST (PinkSMPTE, TheSecondIncrementServesOnlyAPeriodOf2To20AboveA48kHzRate)
{
    // The filters are designed for 48000 Hz whatever the device rate, so two rates give the
    // same samples unless the generator's increment differs.
    struct Case
    {
        int period, otherRate;
        bool same;
    };
    // The other rate is compared with 48000 Hz. The third row therefore compares two equal setups
    // and shows that fresh generators start from the same state, unlike the kinds that draw new
    // phases.
    const Case cases[] = {
        { 524288, 96000, true },
        { 1048576, 44100, true },
        { 1048576, 48000, true },
        { 1048576, 96000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.period);
        SCOPED_TRACE (c.otherRate);
        SignalGeneratorPinkSMPTE a, b;
        a.setPeriod (c.period);
        b.setPeriod (c.period);
        EXPECT_EQ (renderSignal (a, 4096, 48000) == renderSignal (b, 4096, c.otherRate), c.same);
    }
}

TEST (PinkSMPTE, BandEdgesShapeTheSpectrumAndInvalidBandsAreIgnored)
{
    SignalGeneratorPinkSMPTE banded;
    banded.setBand (200.0f, 2000.0f);
    const auto centres = thirdOctaveCentres (25.0, 16000.0);
    const auto levels = bandDensitiesDb (welchSpectrum (renderSignal (banded, 1 << 20, rate), 32768), 32768, rate, centres);
    // Looks up the band whose centre is within 5 percent of the frequency. Centres lie about 26
    // percent apart, so no more than one can match.
    const auto levelAt = [&] (double hz)
    {
        for (size_t i = 0; i < centres.size(); ++i)
            if (std::abs (centres[i] / hz - 1.0) < 0.05)
                return levels[i];
        // A frequency without a band fails the test; the 0.0 after it only satisfies the return
        // type.
        ADD_FAILURE() << hz;
        return 0.0;
    };

    // Inside the band the noise stays pink; two octaves beyond either edge a fourth-order
    // edge has taken more than 40 dB off the pink line.
    EXPECT_NEAR (levelAt (400.0) - levelAt (1000.0), 10.0 * std::log10 (1000.0 / 400.0), 1.0);
    // The pink line would rise by 9 dB from 400 down to 50 Hz. A fourth-order edge falls by 24 dB
    // per octave, so two octaves below 200 Hz about 48 dB are missing.
    EXPECT_LT (levelAt (50.0) - (levelAt (400.0) + 10.0 * std::log10 (400.0 / 50.0)), -40.0);
    EXPECT_LT (levelAt (8000.0) - (levelAt (1000.0) - 10.0 * std::log10 (8.0)), -40.0);

    // Equal edges, reversed edges, and a stop just above 24000 Hz, half the design rate.
    const std::pair<float, float> invalidBands[] = { { 1000.0f, 1000.0f }, { 2000.0f, 1000.0f }, { 100.0f, 24001.0f } };
    for (const auto& [start, stop] : invalidBands)
    {
        SCOPED_TRACE (stop);
        SignalGeneratorPinkSMPTE reference, ignored;
        // The call reports no result, so that it was ignored shows only in samples equal to those
        // of an untouched generator.
        ignored.setBand (start, stop);
        EXPECT_EQ (renderSignal (ignored, 4096, rate), renderSignal (reference, 4096, rate));
    }
}

TEST (PinkSMPTE, AHighPassEdgeAtZeroLeavesTheLowEndUnfilteredAndTheOutputBounded)
{
    SignalGeneratorPinkSMPTE noise;
    noise.setBand (0.0f, 1000.0f);
    const auto signal = renderSignal (noise, 1 << 20, rate);

    // One value that is not finite would stay in a recursive filter's state and spoil what
    // follows, so each sample is checked before any spectrum is taken.
    for (auto v : signal)
        ASSERT_TRUE (std::isfinite (v));
    // Ends at 400 Hz, far enough below the edge at 1000 Hz that the upper filter does not bend the
    // slope.
    const auto centres = thirdOctaveCentres (12.5, 400.0);
    // The longer transform gives bins of 0.73 Hz. The band at 12.5 Hz is only about 2.9 Hz wide
    // and would hold about two bins at the length used elsewhere.
    const auto levels = bandDensitiesDb (welchSpectrum (signal, 65536), 65536, rate, centres);
    EXPECT_NEAR (slopePerOctave (levels, centres), -3.0, 0.5);
    EXPECT_EQ (noise.getName(), "Pink SMPTE");
    EXPECT_EQ (noise.getDesignRate(), 48000);
}
