// The speech transmission index: the modulation transfer function of an ideal exponential decay
// in closed form, STI and STIPA of such impulses, the index from band records, the corrections,
// CIS and the rating names at their boundaries.

#include "ImpulseTestSupport.h"

#include "engine/CSpeechTransmissionIndex.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
// Makes one record per modulation in band order, leaving level and noise at their defaults. The
// number of values is not checked, so a test can pass six on purpose.
std::vector<StiBandRecord> recordsOf (std::initializer_list<double> modulations)
{
    std::vector<StiBandRecord> records;
    const auto centres = CSpeechTransmissionIndex::stiBandCentres();
    for (const double m : modulations)
    {
        StiBandRecord r;
        r.modulation = m;
        // The size before the push is the index of the new record. The modulo keeps the lookup
        // inside the centres if a test passes more than seven values.
        r.centre = centres[records.size() % centres.size()];
        records.push_back (r);
    }
    return records;
}
}

TEST (SpeechTransmissionIndex, AnExponentialDecayHasTheClosedFormModulationTransferAtEveryFrequency)
{
    // The squared impulse of a pure decay at 48 kHz over 131072 samples (2.7 s): m is read at
    // exactly each modulation frequency, well within the 0.366 Hz spacing of a transform of
    // that length.
    const int n = 131072;
    for (const double t : { 0.5, 1.0, 2.0 })
    {
        const auto impulse = exponentialDecay (t, n);
        // Passing the address of one frequency with a count of 1 gives the transfer at that
        // frequency alone, which tests each value before the averaged form is used below.
        for (const float f : modulationFrequencies)
            EXPECT_NEAR (CSpeechTransmissionIndex::modulationTransfer (impulse.data(), n, &f, 1, 48000.0),
                         closedFormModulation (f, t), 1e-3) << t << " s, " << f << " Hz";
        // With several frequencies the function returns the mean of their transfers, not a list.
        // The divisor 14 must match both the size of the array and the count passed in the call.
        double mean = 0.0;
        for (const float f : modulationFrequencies)
            mean += closedFormModulation (f, t) / 14.0;
        EXPECT_NEAR (CSpeechTransmissionIndex::modulationTransfer (impulse.data(), n, modulationFrequencies, 14, 48000.0), mean, 1e-3);
    }
    EXPECT_EQ (CSpeechTransmissionIndex::modulationTransfer (nullptr, n, modulationFrequencies, 14, 48000.0), 0.0);
}

TEST (SpeechTransmissionIndex, StiAndStipaOfIdealDecaysAreTheirClosedFormsWithinOneHundredth)
{
    CImpulseBandFilters filters;
    for (const double t : { 0.5, 1.0, 2.0 })
    {
        const auto impulse = reverberantImpulse (t, 150000, 48000.0);
        CSpeechTransmissionIndex sti;
        // The call filters the impulse into bands and also leaves both indices ready to read. It
        // is asserted because the records and values checked below mean nothing after a refusal.
        ASSERT_TRUE (sti.computeStiBands (impulse.data(), (int) impulse.size(), 48000.0f, filters)) << t;

        std::vector<std::vector<double>> stiBands, stipaBands;
        // One row per octave band, lowest first, with the two STIPA frequencies of that band; the
        // second is five times the first, as in 0.63 and 3.15 Hz.
        const float stipa[][2] = { { 1.6f, 8.0f }, { 1.0f, 5.0f }, { 0.63f, 3.15f }, { 2.0f, 10.0f },
                                   { 1.25f, 6.25f }, { 0.8f, 4.0f }, { 2.5f, 12.5f } };
        // The decay time is the same in all bands, so the seven STI rows are identical and only
        // the STIPA rows differ. The tolerance of 0.01 leaves room for what the band filters do to
        // the decay.
        for (const auto& band : stipa)
        {
            std::vector<double> all;
            for (const float f : modulationFrequencies)
                all.push_back (closedFormModulation (f, t));
            stiBands.push_back (all);
            stipaBands.push_back ({ closedFormModulation (band[0], t), closedFormModulation (band[1], t) });
        }
        EXPECT_NEAR (sti.getSti(), indexOf (stiBands), 0.01) << t;
        EXPECT_NEAR (sti.getStipa(), indexOf (stipaBands), 0.01) << t;
        // Checked against the STI the object itself reports, so the error of the filters drops out
        // and the tolerance can be tiny.
        EXPECT_NEAR (sti.getCis(), 1.0 + std::log10 (sti.getSti()), 1e-12);
        EXPECT_GT (sti.getTimeStamp(), 0);

        ASSERT_EQ (sti.getStiRecords().size(), 7u);
        ASSERT_EQ (sti.getStipaRecords().size(), 7u);
        for (const auto& record : sti.getStiRecords())
        {
            EXPECT_EQ (record.modulations.size(), 14u);
            // Every band carries a tone of the same amplitude: about -3 dB less the share of
            // the 2^17 samples the decay fills.
            EXPECT_LT (record.level, 0.0f);
            EXPECT_TRUE (std::isfinite (record.level));
        }
    }
}

TEST (SpeechTransmissionIndex, UnitModulationsGiveOneAndNoneGiveZero)
{
    CSpeechTransmissionIndex sti;
    // The records are variables because stiFromBands writes each band's transmission index back
    // into them. A modulation of 1 means an unbounded signal-to-noise ratio and 0 its opposite;
    // the clamp turns these into exactly 1 and 0.
    auto ones = recordsOf ({ 1, 1, 1, 1, 1, 1, 1 });
    EXPECT_NEAR (sti.stiFromBands (ones), 1.0, 1e-12);
    for (const auto& r : ones)
        EXPECT_EQ (r.mti, 1.0);   // SNR clamped to 15 dB

    auto zeros = recordsOf ({ 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ (sti.stiFromBands (zeros), 0.0);
    for (const auto& r : zeros)
        EXPECT_EQ (r.mti, 0.0);

    auto half = recordsOf ({ 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 });
    EXPECT_NEAR (sti.stiFromBands (half), 0.5, 1e-12);   // SNR 0 dB; the weights add up to 1

    // An index needs all seven bands. Six perfect ones give 0 rather than a partial sum.
    auto six = recordsOf ({ 1, 1, 1, 1, 1, 1 });
    EXPECT_EQ (sti.stiFromBands (six), 0.0);
}

TEST (SpeechTransmissionIndex, CorrectionsApplyOnlyWithTheSpeechLevelSwitchOn)
{
    CSpeechTransmissionIndex sti;
    auto records = recordsOf ({ 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8 });
    for (auto& r : records)
    {
        // Level and noise are filled in from the start, so the first result shows that they are
        // ignored while the switch is off. A modulation of 0.8 is 6.02 dB, which maps to (6.02 +
        // 15) / 30 = 0.701.
        r.level = -20.0f;
        r.noise = 50.0f;
    }
    const double clean = sti.stiFromBands (records);
    EXPECT_NEAR (clean, transmissionIndex (0.8), 1e-12);

    sti.setSpeechLevel (true, 0.0f);   // on, but no offset: still uncorrected
    EXPECT_EQ (sti.stiFromBands (records), clean);

    // A speech level of 60 dB (-20 + 80) over noise of 50 dB: m is scaled by Ps / (Ps + Pn)
    // with Pn the noise plus masking and threshold.
    sti.setSpeechLevel (true, 80.0f);
    const double noisy = sti.stiFromBands (records);
    EXPECT_LT (noisy, clean);
    // Noise of 50 dB and the threshold of 46 dB add as powers to 51.46 dB, 8.54 dB below the
    // speech. The share is then 1 / 1.1398 = 0.877, the modulation drops from 0.8 to 0.702, and
    // the band's index from 0.701 to about 0.624.
    const double bandShare = 1.0 / (1.0 + std::pow (10.0, (10.0 * std::log10 (std::pow (10.0, 5.0) + std::pow (10.0, 4.6)) - 60.0) / 10.0));
    // The lowest band is the one to work out by hand, since no band below it can mask it.
    EXPECT_NEAR (records[0].mti, transmissionIndex (0.8 * bandShare), 1e-9);   // 125 Hz: no masking, threshold 46 dB
    EXPECT_TRUE (std::isfinite (noisy));
}

TEST (SpeechTransmissionIndex, CorrectionListsMustHoldSevenValuesAndNoNegativeNoise)
{
    CSpeechTransmissionIndex sti;
    const std::vector<float> noise { 10, 20, 30, 40, 50, 60, 70 }, corrections { 1, 2, 3, 4, 5, 6, 7 };
    ASSERT_TRUE (sti.setStiCorrections (noise, corrections, false));
    EXPECT_EQ (sti.getNoise(), noise);
    EXPECT_EQ (sti.getCorrections(), corrections);

    // Each refused call has a single fault: a negative noise value, a short noise list, a short
    // correction list. The noise set earlier must survive all three, so the lists have to be
    // checked before anything is stored.
    EXPECT_FALSE (sti.setStiCorrections ({ 10, 20, -1, 40, 50, 60, 70 }, corrections, false));
    EXPECT_FALSE (sti.setStiCorrections ({ 10, 20 }, corrections, false));
    EXPECT_FALSE (sti.setStiCorrections (noise, { 1, 2, 3 }, false));
    EXPECT_EQ (sti.getNoise(), noise);

    ASSERT_TRUE (sti.setStiCorrections ({}, {}, true));   // empty lists: seven zeros
    EXPECT_EQ (sti.getNoise(), std::vector<float> (7, 0.0f));
    EXPECT_EQ (sti.getCorrections(), std::vector<float> (7, 0.0f));
}

TEST (SpeechTransmissionIndex, ComputedOnlyAboveFortyKilohertz)
{
    CImpulseBandFilters filters;
    struct Case
    {
        float rate;
        bool computed;
    };
    // The limit itself is excluded: 40000 Hz is refused and 44100 Hz is accepted.
    const Case cases[] = { { 44100.0f, true }, { 48000.0f, true }, { 40000.0f, false }, { 32000.0f, false } };
    for (const auto& c : cases)
    {
        const auto impulse = reverberantImpulse (0.5, 48000, c.rate);
        CSpeechTransmissionIndex sti;
        EXPECT_EQ (sti.computeStiBands (impulse.data(), (int) impulse.size(), c.rate, filters), c.computed) << c.rate;
        EXPECT_EQ (sti.getStiRecords().empty(), ! c.computed) << c.rate;
        if (! c.computed)
        {
            // After a refusal the indices read 0 and the record list is empty, so a caller that
            // ignores the return value finds no leftover numbers.
            EXPECT_EQ (sti.getSti(), 0.0);
            EXPECT_EQ (sti.getCis(), 0.0);
        }
    }
    CSpeechTransmissionIndex sti;
    EXPECT_FALSE (sti.computeStiBands (nullptr, 100, 48000.0f, filters));
    // Without band records there is nothing to combine, so the index cannot be computed before
    // computeStiBands has succeeded.
    EXPECT_FALSE (sti.computeSti());
}

TEST (SpeechTransmissionIndex, SilenceGivesZeroAndNoNumberIsInfinite)
{
    CImpulseBandFilters filters;
    const std::vector<double> silence (48000, 0.0);
    CSpeechTransmissionIndex sti;
    // Silence is a valid input and not a refusal. The modulation of a band without energy would be
    // 0 / 0, and the CIS of an index of 0 would be 1 + log10 (0), minus infinity; both have to
    // come out finite.
    ASSERT_TRUE (sti.computeStiBands (silence.data(), (int) silence.size(), 48000.0f, filters));
    EXPECT_EQ (sti.getSti(), 0.0);
    EXPECT_EQ (sti.getCis(), 0.0);
    for (const auto& r : sti.getStiRecords())
    {
        EXPECT_TRUE (std::isfinite (r.modulation) && std::isfinite (r.mti) && std::isfinite (r.level));
        EXPECT_NEAR (r.level, -138.4738f, 1e-3);
    }
}

TEST (SpeechTransmissionIndex, RatingAndCategoryNamesChangeAtTheirBoundaries)
{
    struct Case
    {
        float value;
        const char *sti, *cis, *category;
    };
    // Each value goes to all three functions, whose limits differ. Pairs such as 0.4799 and 0.48
    // show that a limit belongs to the upper name. At 0.65 the CIS name moves from Poor to Fair
    // while the STI name stays Good and the category stays C.
    const Case cases[] = {
        { 0.0f, "Bad", "Bad", "U" },         { 0.2999f, "Bad", "Bad", "U" },     { 0.30f, "Poor", "Bad", "U" },
        { 0.3599f, "Poor", "Bad", "U" },     { 0.36f, "Poor", "Bad", "J" },      { 0.40f, "Poor", "Bad", "I" },
        { 0.44f, "Poor", "Bad", "H" },       { 0.449f, "Poor", "Bad", "H" },     { 0.45f, "Fair", "Bad", "H" },
        { 0.4799f, "Fair", "Bad", "H" },     { 0.48f, "Fair", "Poor", "G" },     { 0.52f, "Fair", "Poor", "F" },
        { 0.56f, "Fair", "Poor", "E" },      { 0.60f, "Good", "Poor", "D" },     { 0.64f, "Good", "Poor", "C" },
        { 0.65f, "Good", "Fair", "C" },      { 0.68f, "Good", "Fair", "B" },     { 0.699f, "Good", "Fair", "B" },
        { 0.72f, "Good", "Fair", "A" },      { 0.7499f, "Good", "Fair", "A" },   { 0.75f, "Excellent", "Fair", "A" },
        { 0.7599f, "Excellent", "Fair", "A" }, { 0.76f, "Excellent", "Fair", "A+" }, { 0.78f, "Excellent", "Good", "A+" },
        { 0.88f, "Excellent", "Excellent", "A+" }, { 1.0f, "Excellent", "Excellent", "A+" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (CSpeechTransmissionIndex::stiRatingName (c.value), c.sti) << c.value;
        EXPECT_EQ (CSpeechTransmissionIndex::cisRatingName (c.value), c.cis) << c.value;
        EXPECT_EQ (CSpeechTransmissionIndex::stiCategoryName (c.value), c.category) << c.value;
    }
    // CIS of STI 0.5 is 1 + log10 (0.5) = 0.699, "Fair".
    EXPECT_EQ (CSpeechTransmissionIndex::cisRatingName ((float) (1.0 + std::log10 (0.5))), "Fair");
    // Order matters as well as the values, since the lists of noise, corrections and records are
    // matched to these bands by index.
    EXPECT_EQ (CSpeechTransmissionIndex::stiBandCentres(), (std::vector<float> { 125, 250, 500, 1000, 2000, 4000, 8000 }));
}
