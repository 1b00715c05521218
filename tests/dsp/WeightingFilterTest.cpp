/*
 * Tests the A, B and C weighting filters as digital filters: their response against reference
 * values and class 1 limits, and their handling of blocks, rate changes and refused input. The
 * response is computed from the coefficients the filters hold, not measured on a signal. Those
 * coefficients belong to a sample rate, so responseDb() first runs prime() at the wanted rate and
 * then adds up the sections. The streaming test compares outputs bit for bit, without a tolerance.
 */
#include "dsp/CFilterA.h"
#include "dsp/CFilterB.h"
#include "dsp/CFilterC.h"
#include "dsp/CWeighting.h"
#include "dsp/BiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Evaluates the section's transfer function from its five coefficients, at the angle 2 pi hz /
// rate in radians per sample.
double sectionDb (const CIIRFilter& f, double hz, double rate)
{
    const BiquadCoefficients s { f.b0, f.b1, f.b2, f.a1, f.a2 };
    return 20.0 * std::log10 (std::abs (s.responseAt (2.0 * M_PI * hz / rate)));
}

// The rate reaches a filter only as an argument of process(), so one silent sample is pushed
// through to make it set up its sections. Coefficients read before this would not belong to the
// rate.
void prime (IFilter& filter, double rate)
{
    double sample = 0.0;
    double* channels[] = { &sample };
    filter.process (rate, channels, 1);
}

// Below a certain rate the low-pass is not in use; it then adds 0 dB, and its coefficients must
// not be counted.
double cDb (const CFilterC& c, double hz, double rate)
{
    return sectionDb (c.getHighPass(), hz, rate) + (c.usesLowPass() ? sectionDb (c.getLowPass(), hz, rate) : 0.0);
}

// A and B are each built as a C filter plus one section of their own, so their decibels add. The
// pointer casts yield null for another type, whereas the final reference cast throws for a filter
// that is none of the three.
double responseDb (IFilter& filter, double hz, double rate)
{
    prime (filter, rate);
    if (auto* a = dynamic_cast<CFilterA*> (&filter))
        return cDb (a->getC(), hz, rate) + sectionDb (a->getSection(), hz, rate);
    if (auto* b = dynamic_cast<CFilterB*> (&filter))
        return cDb (b->getC(), hz, rate) + sectionDb (b->getSection(), hz, rate);
    return cDb (dynamic_cast<CFilterC&> (filter), hz, rate);
}

// IEC 61672-1 class 1 acceptance limits (dB) at the nominal one-third-octave frequencies
// 10 Hz .. 20 kHz, relative to the design goal.
struct Tolerance { double nominal, plus, minus; };
// -1e9 stands for no lower limit. The rows must stay in steady one-third-octave steps without
// gaps, because the tolerance test derives the frequency from the row index.
const Tolerance class1[] = {
    { 10, 3.0, -1e9 }, { 12.5, 2.5, -1e9 }, { 16, 2.0, -4.0 }, { 20, 2.0, -2.0 }, { 25, 2.0, -1.5 },
    { 31.5, 1.5, -1.5 }, { 40, 1.0, -1.0 }, { 50, 1.0, -1.0 }, { 63, 1.0, -1.0 }, { 80, 1.0, -1.0 },
    { 100, 1.0, -1.0 }, { 125, 1.0, -1.0 }, { 160, 1.0, -1.0 }, { 200, 1.0, -1.0 }, { 250, 1.0, -1.0 },
    { 315, 1.0, -1.0 }, { 400, 1.0, -1.0 }, { 500, 1.0, -1.0 }, { 630, 1.0, -1.0 }, { 800, 0.7, -0.7 },
    { 1000, 0.7, -0.7 }, { 1250, 1.0, -1.0 }, { 1600, 1.0, -1.0 }, { 2000, 1.0, -1.0 }, { 2500, 1.0, -1.0 },
    { 3150, 1.0, -1.0 }, { 4000, 1.0, -1.0 }, { 5000, 1.5, -1.5 }, { 6300, 1.5, -2.0 }, { 8000, 1.5, -2.5 },
    { 10000, 2.0, -3.0 }, { 12500, 2.0, -5.0 }, { 16000, 2.5, -16.0 }, { 20000, 3.0, -1e9 } };
}

TEST (WeightingFilter, ReferenceResponsesAt48kHz)
{
    struct Case { std::function<std::unique_ptr<IFilter>()> make; double hz, db; };
    // These are the values of the digital filters, which leave the analytic curve towards high
    // frequencies: A has -2.26 dB at 10 kHz here, while CWeightingA gives -2.49 dB.
    const Case cases[] = {
        { [] { return std::make_unique<CFilterA>(); }, 31.5, -39.53 }, { [] { return std::make_unique<CFilterA>(); }, 100, -19.15 },
        { [] { return std::make_unique<CFilterA>(); }, 1000, 0.0 }, { [] { return std::make_unique<CFilterA>(); }, 4000, 1.02 },
        { [] { return std::make_unique<CFilterA>(); }, 10000, -2.26 },
        { [] { return std::make_unique<CFilterB>(); }, 100, -5.59 }, { [] { return std::make_unique<CFilterB>(); }, 1000, 0.06 },
        { [] { return std::make_unique<CFilterC>(); }, 31.5, -3.04 }, { [] { return std::make_unique<CFilterC>(); }, 1000, 0.0 },
        { [] { return std::make_unique<CFilterC>(); }, 8000, -2.86 } };
    for (const auto& c : cases)
    {
        auto filter = c.make();
        EXPECT_NEAR (responseDb (*filter, c.hz, 48000), c.db, 0.02) << filter->getName() << " " << c.hz;
    }
}

TEST (WeightingFilter, AAndCInsideClass1TolerancesAt441And48And96kHz)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int i = 0; i < (int) (sizeof (class1) / sizeof (class1[0])); ++i)
        {
            // The exact frequency differs slightly from the nominal one: row 20 is exactly 1000
            // Hz, but row 33, nominally 20 kHz, is 19953 Hz.
            const double exact = std::pow (10.0, 0.1 * (i + 10));   // 10 Hz .. 20 kHz, base ten
            // Points close to half the rate are left out. At 44.1 kHz the limit is 19845 Hz, which
            // drops the 20 kHz row; at 48 kHz it is 21600 Hz and the row stays.
            if (exact >= 0.45 * rate)
                continue;
            CFilterA a;
            CFilterC c;
            // The limits are relative to the design goal, so the analytic response is subtracted
            // before comparing.
            const double deviationA = responseDb (a, exact, rate) - 20 * std::log10 (CWeightingA::response ((float) exact));
            const double deviationC = responseDb (c, exact, rate) - 20 * std::log10 (CWeightingC::response ((float) exact));
            for (const double d : { deviationA, deviationC })
            {
                EXPECT_LE (d, class1[i].plus) << rate << " " << class1[i].nominal;
                EXPECT_GE (d, class1[i].minus) << rate << " " << class1[i].nominal;
            }
        }
    }
}

TEST (WeightingFilter, StreamsAcrossBlocksAndRestartsOnRateChange)
{
    std::vector<double> signal (4096);
    for (int i = 0; i < 4096; ++i)
        signal[(size_t) i] = std::sin (0.05 * i) + 0.3 * std::sin (0.9 * i);

    for (int type : { 0, 1, 2 })
    {
        std::unique_ptr<IFilter> whole, pieces;
        if (type == 0) { whole = std::make_unique<CFilterA>(); pieces = std::make_unique<CFilterA>(); }
        if (type == 1) { whole = std::make_unique<CFilterB>(); pieces = std::make_unique<CFilterB>(); }
        if (type == 2) { whole = std::make_unique<CFilterC>(); pieces = std::make_unique<CFilterC>(); }
        auto a = signal, b = signal;
        double* pa[] = { a.data() };
        whole->process (48000, pa, 4096);
        // Four blocks of 1000 samples and a last one of 96. The results match only if the filter
        // carries its state from one process() call to the next.
        for (int start = 0; start < 4096; start += 1000)
        {
            double* pb[] = { b.data() + start };
            pieces->process (48000, pb, std::min (1000, 4096 - start));
        }
        EXPECT_EQ (a, b) << whole->getName();

        // A new rate starts from zero state: the same as a fresh filter at that rate.
        auto c = signal, d = signal;
        double* pc[] = { c.data() };
        double* pd[] = { d.data() };
        // This filter still holds the state of the 48 kHz run, so the comparison with a fresh one
        // shows that a change of rate clears it.
        pieces->process (44100, pc, 4096);
        std::unique_ptr<IFilter> fresh = type == 0 ? std::unique_ptr<IFilter> (new CFilterA()) : type == 1 ? std::unique_ptr<IFilter> (new CFilterB()) : std::unique_ptr<IFilter> (new CFilterC());
        fresh->process (44100, pd, 4096);
        EXPECT_EQ (c, d) << whole->getName();
    }
}

TEST (WeightingFilter, GuardsAndLowRates)
{
    CFilterC c;
    std::vector<double> x (16, 1.0);
    double* channels[] = { x.data() };
    // A rate of zero, a count of zero and null channels are each ignored, leaving the samples at
    // 1.0.
    c.process (0, channels, 16);
    c.process (48000, channels, 0);
    c.process (48000, nullptr, 16);
    EXPECT_EQ (x[3], 1.0);
    prime (c, 3000);
    EXPECT_FALSE (c.usesLowPass());   // below 4 kHz only the high-pass runs

    // The ids are those of the weighting choice. 1 and 3 yield null, although a CFilterB can be
    // built directly, so a caller has to handle a missing filter.
    EXPECT_EQ (createWeightingFilter (2)->getName(), "A");
    EXPECT_EQ (createWeightingFilter (4)->getName(), "C");
    EXPECT_EQ (createWeightingFilter (1), nullptr);
    EXPECT_EQ (createWeightingFilter (3), nullptr);
}
