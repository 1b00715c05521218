/*
 * Verifies the decimation filters from the coefficients up to streaming use. The tap tables are
 * measured directly by their frequency response, then handed to a decimator that must be prepared
 * with the taps, the factor and the largest block before it can process. The decimator keeps a
 * delay line between calls, so the tests reset it between unrelated signals and rely on it when
 * one stream arrives in blocks. A separate sample history is checked against a plain growing
 * vector.
 */
#include "dsp/DecimationTaps.h"
#include "dsp/DspKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
// Sums the taps against a complex exponential, which is the filter's frequency response at f. Here
// f is in cycles per input sample, so 0.5 is the Nyquist frequency.
double responseDb (const double* taps, int count, double f)
{
    std::complex<double> sum = 0;
    for (int k = 0; k < count; ++k)
        sum += taps[k] * std::polar (1.0, -2 * M_PI * f * k);
    return 20 * std::log10 (std::abs (sum));
}
}

TEST (Decimation, TapTablesMeetTheirBands)
{
    struct Case { int factor, taps; double passEdge, stopEdge; };
    // The stop edge may lie above the output's Nyquist frequency because what folds back stays
    // above the pass band. For factor 2, 0.2615 folds to 0.5 - 0.2615 = 0.2385, still over 0.203.
    const Case cases[] = { { 2, 114, 0.203, 0.2615 }, { 3, 132, 0.1265, 0.177 }, { 4, 226, 0.1015, 0.131 } };
    for (const auto& c : cases)
    {
        int count = 0;
        const double* taps = decimationTaps (c.factor, count);
        ASSERT_NE (taps, nullptr);
        ASSERT_EQ (count, c.taps);
        double sum = 0;
        for (int k = 0; k < count; ++k)
        {
            sum += taps[k];
            EXPECT_EQ (taps[k], taps[count - 1 - k]);              // linear phase
        }
        EXPECT_NEAR (sum, 1.0, 1e-12);
        double highest = -1e9, lowest = 1e9, stop = -1e9;
        for (int i = 0; i <= 2000; ++i)
        {
            const double pass = responseDb (taps, count, c.passEdge * i / 2000.0);
            highest = std::max (highest, pass);
            lowest = std::min (lowest, pass);
            stop = std::max (stop, responseDb (taps, count, c.stopEdge + (0.5 - c.stopEdge) * i / 2000.0));
        }
        EXPECT_LT (highest - lowest, 0.1) << c.factor;
        EXPECT_LE (stop, -100.0) << c.factor;
    }
    // Starts non-zero to show that an unsupported factor also clears the count.
    int count = 7;
    EXPECT_EQ (decimationTaps (5, count), nullptr);
    EXPECT_EQ (count, 0);
}

TEST (Decimation, DecimatorKeepsThePassBandAndRemovesTheStopBand)
{
    int count = 0;
    const double* taps = decimationTaps (2, count);
    vantor::kit::FirDecimator decimator;
    ASSERT_TRUE (decimator.prepare (taps, count, 2, 8192));
    struct Case { double frequency; double expectedDb; };
    // The tone at 0.3 would fold to 0.2 if the filter let it through, right inside the pass band,
    // so its level shows the alias rejection.
    const Case cases[] = { { 0.05, 0.0 }, { 0.19, 0.0 }, { 0.3, -100.0 } };
    for (const auto& c : cases)
    {
        std::vector<double> x (8192);
        for (int i = 0; i < 8192; ++i)
            x[(size_t) i] = std::sin (2 * M_PI * c.frequency * i);
        decimator.reset();
        ASSERT_EQ (decimator.process (x.data(), 8192, x.data()), 4096);
        double power = 0;
        // The delay line is full after 114 / 2 = 57 outputs; starting at 1000 leaves the onset
        // out. Dividing by 3000 outputs and by 0.5, a unit sine's power, makes an unchanged tone 0
        // dB.
        for (int m = 1000; m < 4000; ++m)
            power += x[(size_t) m] * x[(size_t) m];
        const double db = 10 * std::log10 (power / 3000 / 0.5);
        if (c.expectedDb < 0)
            EXPECT_LT (db, c.expectedDb) << c.frequency;
        else
            EXPECT_NEAR (db, 0.0, 0.01) << c.frequency;
    }
    // A reset clears the delay line: the first output is h[0] x[0].
    decimator.reset();
    std::vector<double> ones (16, 1.0);
    ASSERT_EQ (decimator.process (ones.data(), 16, ones.data()), 8);
    EXPECT_DOUBLE_EQ (ones[0], taps[0]);
    std::vector<double> tooLong (9000, 0.0);
    EXPECT_EQ (decimator.process (tooLong.data(), 9000, tooLong.data()), -1);
    EXPECT_EQ (decimator.process (ones.data(), 15, ones.data()), -1) << "not a multiple of the factor";
}

// A stream filtered in blocks of any size (multiples of the factor) gives the outputs of one
// pass over the whole stream: the delay line carries over.
TEST (Decimation, BlocksContinueTheStream)
{
    struct Case { int factor; std::vector<int> blocks; };
    // Each list adds up to 4032, which 2, 3 and 4 all divide. The first block is a single group,
    // far shorter than the filter, so most of the history must come from earlier calls.
    const Case cases[] = { { 2, { 2, 114, 2016, 1000, 900 } }, { 3, { 3, 129, 2016, 1884 } }, { 4, { 4, 224, 2016, 1788 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factor);
        int count = 0;
        const double* taps = decimationTaps (c.factor, count);
        vantor::kit::UniformRandomStream random (7);
        std::vector<double> x (4032);
        random.fill (x.data(), 4032, -1.0, 1.0);
        vantor::kit::FirDecimator whole, blocks;
        ASSERT_TRUE (whole.prepare (taps, count, c.factor, 4032));
        ASSERT_TRUE (blocks.prepare (taps, count, c.factor, 4032));
        std::vector<double> expected (4032), streamed (4032);
        ASSERT_EQ (whole.process (x.data(), 4032, expected.data()), 4032 / c.factor);
        // The plain convolution from a cleared delay line, at the first sample of each group.
        for (int m : { 0, 1, 57, 4032 / c.factor - 1 })
        {
            double sum = 0;
            // The second condition drops taps that would reach before the first sample, where the
            // cleared delay line holds zeros. At m = 0 only taps[0] * x[0] remains.
            for (int k = 0; k < count && k <= m * c.factor; ++k)
                sum += taps[k] * x[(size_t) (m * c.factor - k)];
            EXPECT_NEAR (expected[(size_t) m], sum, 1e-14) << m;
        }
        int done = 0;
        for (int block : c.blocks)
        {
            block = std::min (block, 4032 - done);
            ASSERT_EQ (blocks.process (x.data() + done, block, streamed.data() + done / c.factor), block / c.factor);
            done += block;
        }
        for (int m = 0; m < 4032 / c.factor; ++m)
            ASSERT_DOUBLE_EQ (streamed[(size_t) m], expected[(size_t) m]) << m;
    }
}

// The newest samples of a stream pushed in pieces of any size, silence before the first.
TEST (Decimation, SampleHistoryHoldsTheNewestSamples)
{
    vantor::kit::SampleHistory history;
    ASSERT_TRUE (history.prepare (16));
    std::vector<double> all;
    EXPECT_EQ (history.newest (16)[15], 0.0);
    // The piece of 20 exceeds the capacity of 16, so only its tail can be kept. Samples are
    // numbered from 1, which keeps a real sample distinct from the silent 0.
    for (int piece : { 3, 7, 16, 20, 5, 1, 15 })
    {
        std::vector<double> samples;
        for (int i = 0; i < piece; ++i)
            samples.push_back ((double) all.size() + i + 1);
        history.push (samples.data(), piece);
        all.insert (all.end(), samples.begin(), samples.end());
        for (int n : { 1, 9, 16 })
            for (int i = 0; i < n; ++i)
            {
                // Position in the whole stream, oldest first. After the first 3 samples, n = 9
                // gives -6 to 2: six zeros, then 1, 2, 3.
                const int index = (int) all.size() - n + i;
                ASSERT_EQ (history.newest (n)[i], index >= 0 ? all[(size_t) index] : 0.0) << piece << " " << n << " " << i;
            }
    }
}
