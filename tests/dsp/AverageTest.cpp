#include "dsp/CAverageExponential.h"
#include "dsp/CAverageFIFO.h"
#include "dsp/CAverageVariable.h"
#include "dsp/IAverage.h"
#include "dsp/NumericHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Feeds one value per frame into bin 0 of a two-bin frame (bin 1 always the marker) and
// returns bin 0 of the result after each frame.
std::vector<double> feed (IAverage& average, const std::vector<double>& values)
{
    std::vector<double> out;
    for (double v : values)
    {
        const double frame[] = { v, noValueMarker };
        average.addFrame (frame, 2, nullptr);
        out.push_back (average.getResult()[0]);
    }
    return out;
}

void expectSequence (const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "frame " << i;
}
}

TEST (Average, FactoryNamesAndMenuIds)
{
    struct Case { int index; const char* name; int menuId; };
    const Case cases[] = { { 0, "2 FIFO", 2 }, { 1, "4 FIFO", 3 }, { 2, "8 FIFO", 4 }, { 3, "16 FIFO", 5 },
                           { 4, "1 Sec", 6 }, { 8, "5 Sec", 10 }, { 13, "10 Sec", 15 },
                           { 14, "Fast", 16 }, { 15, "Slow", 17 }, { 16, "Inf", 18 } };
    for (const auto& c : cases)
    {
        auto average = createAverage (c.index);
        ASSERT_NE (average, nullptr) << c.index;
        EXPECT_EQ (average->getName(), juce::String (c.name));
        EXPECT_EQ (average->getMenuId(), c.menuId);
        auto copy = average->clone();
        EXPECT_EQ (copy->getName(), juce::String (c.name));
    }
    EXPECT_EQ (createAverage (-1), nullptr);
    EXPECT_EQ (createAverage (17), nullptr);
    EXPECT_EQ (CAverageVariable (30).getMenuId(), 0);
}

TEST (Average, FifoAndInfiniteSequences)
{
    auto fifo = createAverage (1);
    expectSequence (feed (*fifo, { 1, 2, 3, 4, 5 }), { 1, 1.5, 2, 2.5, 3.5 }, 1e-15);
    fifo->reset();
    expectSequence (feed (*fifo, { 8, 4 }), { 8, 6 }, 1e-15);   // reset empties the history

    auto infinite = createAverage (16);
    expectSequence (feed (*infinite, { 2, 4 }), { 2, 3 }, 1e-15);
    expectSequence (feed (*infinite, { 6 }), { 4 }, 1e-6);         // single-precision weights
}

// "Inf" takes every frame with the weights (c - 1) / c and 1 / c, "Fast" and "Slow" with the
// weights 1 - e and e of the time since the last frame, each weight in single precision. Bins
// run four at a time, and each bin still gets exactly its own arithmetic, also when some bins
// of a group skip frames (the marker) and others do not, and in the bins after the last group.
TEST (Average, BinsEqualTheirOwnRunningMeanBitForBit)
{
    constexpr int bins = 43, frames = 300;
    double now = 1000.0;
    const auto clock = [&now] { return now; };
    struct Case
    {
        const char* name;
        std::unique_ptr<IAverage> average;
        std::function<double (double mean, double value, int count, float dt)> next;
    };
    Case cases[3];
    cases[0] = { "Inf", createAverage (16), [] (double mean, double value, int c, float) {
                    return (float) (c - 1) / (float) c * mean + 1.0f / (float) c * value; } };
    for (const bool fast : { true, false })
    {
        const float tau = fast ? 0.125f : 1.0f;
        cases[fast ? 1 : 2] = { fast ? "Fast" : "Slow", std::make_unique<CAverageExponential> (fast, clock),
                                [tau] (double mean, double value, int, float dt) {
                                    const float e = tau / (tau + dt);
                                    return (1.0f - e) * value + e * mean; } };
    }
    for (auto& c : cases)
    {
        std::mt19937 generator (5);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        std::vector<double> frame (bins), means (bins, noValueMarker);
        std::vector<int> counts (bins, 0);
        now = 1000.0;
        double last = now;
        for (int f = 0; f < frames; ++f)
        {
            now += 20.0 + 30.0 * (unit (generator) + 1.0);
            const float dt = (float) ((now - last) / 1000.0);
            last = now;
            for (int b = 0; b < bins; ++b)
            {
                const bool skipped = (b % 3 == 0 && f % 4 == 1) || (b == 1 && f < 20) || b == 41;
                frame[(size_t) b] = skipped ? noValueMarker : unit (generator) * std::pow (10.0, 6.0 * unit (generator));
                if (skipped)
                    continue;
                const int count = ++counts[(size_t) b];
                means[(size_t) b] = count == 1 ? frame[(size_t) b] : c.next (means[(size_t) b], frame[(size_t) b], count, dt);
            }
            c.average->addFrame (frame.data(), bins, nullptr);
            for (int b = 0; b < bins; ++b)
                ASSERT_EQ (c.average->getResult()[b], means[(size_t) b]) << c.name << ", frame " << f << ", bin " << b;
        }
    }
}

// "Inf" keeps one count for a block of bins while they all hold the same one: blocks that lose
// it (a bin skips a frame), regain it (every bin skipped together), never had a value in one
// bin (bin 0, as in a transfer function) or were reset still give each bin its own running mean.
TEST (Average, InfiniteBlocksThatLoseAndRegainEqualCountsStayBitForBit)
{
    constexpr int bins = 200, frames = 120;   // three blocks of 64 bins and a short one
    auto average = createAverage (16);
    std::mt19937 generator (9);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    std::vector<double> frame (bins), means (bins, noValueMarker);
    std::vector<int> counts (bins, 0);
    for (int f = 0; f < frames; ++f)
    {
        if (f == 90)
        {
            average->reset();
            std::fill (means.begin(), means.end(), noValueMarker);
            std::fill (counts.begin(), counts.end(), 0);
        }
        for (int b = 0; b < bins; ++b)
        {
            const bool skipped = b == 0 || (b == 70 && f == 10) || (b >= 128 && b < 192 && f >= 20 && f < 23)
                                 || (b >= 192 && unit (generator) > 0.5);
            frame[(size_t) b] = skipped ? noValueMarker : unit (generator) * std::pow (10.0, 3.0 * unit (generator));
            if (skipped)
                continue;
            const int c = ++counts[(size_t) b];
            means[(size_t) b] = c == 1 ? frame[(size_t) b]
                                       : (float) (c - 1) / (float) c * means[(size_t) b] + 1.0f / (float) c * frame[(size_t) b];
        }
        average->addFrame (frame.data(), bins, nullptr);
        for (int b = 0; b < bins; ++b)
            ASSERT_EQ (average->getResult()[b], means[(size_t) b]) << "frame " << f << ", bin " << b;
    }
    EXPECT_FALSE (average->hasValueAt (0));
}

TEST (Average, ExponentialFollowsTheInjectedTimeStep)
{
    struct Case { bool fast; double expected; };
    const Case cases[] = { { true, 0.5 }, { false, 1.0 / 9.0 } };
    for (const auto& c : cases)
    {
        double now = 5000.0;
        CAverageExponential average (c.fast, [&now] { return now; });
        feed (average, { 0.0 });
        now += 125.0;
        const auto out = feed (average, { 1.0 });
        EXPECT_NEAR (out[0], c.expected, 1e-7) << c.fast;

        // A clone keeps the clock; after a reset the first value is taken unchanged.
        auto copy = average.clone();
        now += 125.0;
        EXPECT_EQ (feed (*copy, { 7.0 })[0], 7.0);
        average.reset();
        EXPECT_EQ (feed (average, { 3.0 })[0], 3.0);
    }
}

// Bins warm up at their own pace: one that had no value for a while starts its running mean
// when its first value comes, also once every other bin has long been smoothing, and a bin
// without a value keeps its state whichever way the frame is averaged.
TEST (Average, VariableBinsWarmUpOnTheirOwnAndKeepTheirStateWithoutAValue)
{
    struct Bin
    {
        std::function<bool (int)> hasValue;   // by frame
        int count = 0;
        double intermediate = 0.0, result = 0.0;
    };
    std::vector<Bin> bins {
        { [] (int) { return true; } },
        { [] (int f) { return f != 3 && f != 20 && f != 60 && f != 61; } },
        { [] (int f) { return f >= 30; } },   // silent until every other bin smooths
        { [] (int f) { return f < 50 || f > 70; } },
        { [] (int) { return false; } },      // never a value: must not hold the others back
    };

    CAverageVariable average (48);   // warm-up 16, half 24
    const double o = (2.0f / 24.0f) * 0.5f, t = (2.0f / 48.0f) * 0.5f;
    std::mt19937 random (7);
    std::uniform_real_distribution<double> level (0.0, 10.0);
    for (int f = 0; f < 120; ++f)
    {
        std::vector<double> frame;
        for (auto& bin : bins)
        {
            const double v = level (random);
            frame.push_back (bin.hasValue (f) ? v : noValueMarker);
            if (! bin.hasValue (f))
                continue;
            const int c = ++bin.count;
            if (c <= 16)
            {
                bin.result = c == 1 ? v : ((double) (c - 1) / c) * bin.result + (1.0 / c) * v;
                bin.intermediate = bin.result;
            }
            else
            {
                bin.intermediate = (1 - o) * bin.intermediate + o * v;
                bin.result = t * bin.intermediate + (1 - t) * bin.result;
            }
        }
        average.addFrame (frame.data(), (int) frame.size(), nullptr);
        for (size_t b = 0; b < bins.size(); ++b)
            if (bins[b].count > 0)
                ASSERT_NEAR (average.getResult()[(int) b], bins[b].result, 1e-12 * std::abs (bins[b].result)) << "frame " << f << ", bin " << b;
    }
}

TEST (Average, VariableWarmsUpThenSmoothsInTwoStages)
{
    CAverageVariable average (24);   // 1 s: half 12, weights (2/12)/2 and (2/24)/2, warm-up 16
    std::vector<double> values;
    for (int i = 1; i <= 16; ++i)
        values.push_back (i);
    const auto warm = feed (average, values);
    EXPECT_NEAR (warm.back(), 8.5, 1e-12);   // running mean of 1..16

    const double o = (2.0f / 12.0f) * 0.5f, t = (2.0f / 24.0f) * 0.5f;
    double intermediate = 8.5, result = 8.5;
    std::vector<double> expected;
    for (int k = 0; k < 5; ++k)
    {
        intermediate = (1 - o) * intermediate + o * 100.0;
        result = t * intermediate + (1 - t) * result;
        expected.push_back (result);
    }
    expectSequence (feed (average, std::vector<double> (5, 100.0)), expected, 1e-12);

    average.reset();   // a new warm-up
    EXPECT_EQ (feed (average, { 42.0 })[0], 42.0);
}

TEST (Average, MarkerBinsAreLeftOutAndReported)
{
    for (int index : { 0, 5, 14, 16 })
    {
        auto average = createAverage (index);
        EXPECT_TRUE (average->hasValueAt (0));        // no result yet
        EXPECT_EQ (average->getResult(), nullptr);
        feed (*average, { 5.0, noValueMarker, 5.0 });
        EXPECT_EQ (average->getResult()[1], noValueMarker);
        EXPECT_FALSE (average->hasValueAt (1));
        EXPECT_TRUE (average->hasValueAt (0));
        EXPECT_TRUE (average->hasValueAt (2));         // outside the result
        EXPECT_TRUE (average->hasValueAt (-1));
        EXPECT_NEAR (average->getResult()[0], 5.0, 1e-12) << index;

        average->reset();
        EXPECT_FALSE (average->hasValueAt (0));
        average->addFrame (nullptr, 2, nullptr);
        average->addFrame (std::vector<double> (2, 1.0).data(), 0, nullptr);
        EXPECT_EQ (average->getResult()[0], noValueMarker);

        // A new bin count starts a fresh result.
        const double three[] = { 9, 9, 9 };
        average->addFrame (three, 3, nullptr);
        EXPECT_EQ (average->getResultCount(), 3);
        EXPECT_EQ (average->getResult()[2], 9.0);
    }
}

// The FIFO average keeps running sums: over many frames, with bins that skip frames and values
// of either sign over nine decades, it stays the plain mean of each bin's held values. Bins
// skip one by one (each a frame of its own), in bands of neighbours (whole bands, and bands
// across the groups of four bins that advance together), or only the first bin.
TEST (Average, FifoRunningMeanStaysThePlainMean)
{
    std::mt19937 generator (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    constexpr int bins = 37, frames = 400;
    const std::function<bool (int, int)> skipPatterns[] = {
        [] (int b, int f) { return (b + f) % 5 == 0; },
        [] (int b, int f) { return (b / 8 + f) % 5 == 0 || (b >= 13 && b < 19 && f % 7 < 2); },
        [] (int b, int) { return b == 0; },
    };
    for (const int index : { 0, 1, 2, 3 })
    {
        for (int pattern = 0; pattern < 6; ++pattern)
        {
            const auto& skips = skipPatterns[pattern / 2];
            const bool mixedSigns = pattern % 2 != 0;
            auto fifo = createAverage (index);
            const int length = 2 << index;
            std::vector<std::vector<double>> held (bins);
            std::vector<double> frame (bins);
            for (int f = 0; f < frames; ++f)
            {
                for (int b = 0; b < bins; ++b)
                {
                    const double magnitude = std::pow (10.0, 9.0 * unit (generator) - 6.0);
                    frame[(size_t) b] = skips (b, f) ? noValueMarker : (mixedSigns && unit (generator) < 0.5 ? -magnitude : magnitude);
                    if (frame[(size_t) b] != noValueMarker)
                    {
                        held[(size_t) b].insert (held[(size_t) b].begin(), frame[(size_t) b]);
                        if ((int) held[(size_t) b].size() > length)
                            held[(size_t) b].pop_back();
                    }
                }
                fifo->addFrame (frame.data(), bins, nullptr);
                for (int b = 0; b < bins; ++b)
                {
                    double sum = 0.0, scale = 0.0;
                    for (const double v : held[(size_t) b])
                    {
                        sum += v;
                        scale += std::abs (v);
                    }
                    const double n = (double) held[(size_t) b].size();
                    if (n == 0)
                    {
                        ASSERT_EQ (fifo->getResult()[b], noValueMarker) << "a bin that never had a value";
                        continue;
                    }
                    ASSERT_NEAR (fifo->getResult()[b], sum / n, 1e-12 * scale / n) << length << " FIFO, pattern " << pattern << ", frame " << f << ", bin " << b;
                }
            }
        }
    }
}

// A 16 FIFO over 10 000 frames keeps each bin's mean the mean of the values it holds, within the
// rounding bound of its running sum (1e-13 of the sum of |values|), whichever path its bins take
// (bins skipping frames lag their neighbours): the sum never drifts. Values of either sign over
// six decades; then now and then a value 1e15 times larger, whose rounding must leave the sum
// with it; then now and then a NaN or an infinity, which makes the mean NaN or infinite while
// it is held and must not stay in the sum once it has left.
TEST (Average, FifoSumsStayTheSumOfTheHeldValuesOverTenThousandFrames)
{
    struct Case
    {
        const char* name;
        double huge;      // now and then a value this much larger, when not zero
        bool nonFinite;   // now and then a NaN or an infinity
    };
    const Case cases[] = { { "moderate values", 0.0, false }, { "a huge value now and then", 1e15, false },
                           { "a NaN or an infinity now and then", 0.0, true } };
    constexpr int bins = 37, frames = 10000, length = 16;
    const auto skipped = [] (int b, int f) { return (b == 5 && f % 10 == 3) || (b >= 20 && b < 23 && f == 3); };
    for (const auto& c : cases)
    {
        std::mt19937 generator (17);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        CAverageFIFO fifo (length);
        std::vector<std::vector<double>> held (bins);   // newest first
        std::vector<int> oddFramesLeft (bins, 0);       // frames the bin's odd value is still held
        std::vector<double> frame (bins);
        for (int f = 0; f < frames; ++f)
        {
            for (int b = 0; b < bins; ++b)
            {
                double v = (unit (generator) < 0.0 ? -1.0 : 1.0) * std::pow (10.0, 3.0 * unit (generator));
                const bool odd = (f * 7 + b * 13) % 101 == 0 && (c.huge > 0.0 || c.nonFinite);
                if (odd)
                    v = c.nonFinite ? ((f + b) % 2 == 0 ? std::nan ("") : -HUGE_VAL) : c.huge * v;
                if (skipped (b, f))
                    v = noValueMarker;
                frame[(size_t) b] = v;
                if (v == noValueMarker)
                    continue;
                oddFramesLeft[(size_t) b] = odd ? length : std::max (0, oddFramesLeft[(size_t) b] - 1);
                held[(size_t) b].insert (held[(size_t) b].begin(), v);
                if ((int) held[(size_t) b].size() > length)
                    held[(size_t) b].pop_back();
            }
            fifo.addFrame (frame.data(), bins, nullptr);
            for (int b = 0; b < bins; ++b)
            {
                double sum = 0.0, scale = 0.0;
                for (const double v : held[(size_t) b])
                {
                    sum += v;
                    scale += std::abs (v);
                }
                const double n = (double) held[(size_t) b].size(), mean = sum / n, result = fifo.getResult()[b];
                if (oddFramesLeft[(size_t) b] > 0 && ! std::isfinite (mean))
                    ASSERT_TRUE (std::isnan (mean) ? std::isnan (result) : result == mean) << c.name << ", frame " << f << ", bin " << b;
                else
                    ASSERT_NEAR (result, mean, (1e-13 + length * 0x1p-53) * scale / n) << c.name << ", frame " << f << ", bin " << b;
            }
        }
    }
}

// Neighbouring bins that advance together are pushed four at a time; the same values give the
// same results, bit for bit, as bins pushed one by one (here every group of four holds a bin
// that skipped the first frame, so its neighbours are pushed alone).
TEST (Average, FifoBinsPushedTogetherEqualBinsPushedAlone)
{
    std::mt19937 generator (11);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    constexpr int bins = 43, frames = 300;
    for (const int index : { 0, 3 })
    {
        auto together = createAverage (index), alone = createAverage (index);
        std::vector<double> frame (bins), skipping (bins);
        for (int f = 0; f < frames; ++f)
        {
            for (int b = 0; b < bins; ++b)
                frame[(size_t) b] = unit (generator) * std::pow (10.0, 6.0 * unit (generator));
            skipping = frame;
            for (int b = 0; f == 0 && b < bins; b += 4)
                skipping[(size_t) b] = noValueMarker;
            together->addFrame (frame.data(), bins, nullptr);
            alone->addFrame (skipping.data(), bins, nullptr);
            for (int b = 0; b < bins; ++b)
            {
                if (b % 4 == 0)
                    continue;
                ASSERT_EQ (together->getResult()[b], alone->getResult()[b]) << "frame " << f << ", bin " << b;
            }
        }
    }
}

// Long frames go block by block: a block whose bins hold equal counts and all have a value takes
// one shared path (for the FIFO also when the bins' newest values lie in different rows, after
// some of them skipped frames); "1 Sec" smooths its warm bins four at a time. Every bin of a 150-bin frame equals, bit for bit, the same kind
// fed that bin's values alone (one bin a frame, the plain path): while all fill together, after
// single bins and a run across two groups skipped frames, with markers now and then in the
// tail only, and with values over nine decades of either sign and a rare huge one, so that the
// running sums are summed again within the shared path.
TEST (Average, BinsInBlocksEqualEachBinAveragedAlone)
{
    constexpr int bins = 150, frames = 160;
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<IAverage>()> make;
    };
    const Case cases[] = {
        { "2 FIFO", [] { return createAverage (0); } },
        { "16 FIFO", [] { return createAverage (3); } },
        { "3 FIFO", [] { return std::make_unique<CAverageFIFO> (3); } },
        { "Inf", [] { return createAverage (16); } },
        { "1 Sec", [] { return createAverage (4); } },
    };
    const auto skipped = [] (int b, int f)
    {
        return (f >= 20 && f < 23 && (b == 5 || (b >= 70 && b < 76))) || (f == 40 && b == 100)
               || (f % 9 == 4 && f > 50 && b == 140 + f % 7) || (f == 3 && b == 10) || (f % 13 == 7 && b == 149)
               || (f > 60 && (b * 7 + f * 3) % 97 == 0);   // scattered skips once full, as a threshold makes
    };
    for (const auto& c : cases)
    {
        std::mt19937 generator (13);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        auto blocks = c.make();
        std::vector<std::unique_ptr<IAverage>> alone;
        for (int b = 0; b < bins; ++b)
            alone.push_back (c.make());
        std::vector<double> frame (bins);
        for (int f = 0; f < frames; ++f)
        {
            for (int b = 0; b < bins; ++b)
            {
                const double huge = (b + f) % 61 == 0 ? 1e9 : 1.0;
                frame[(size_t) b] = skipped (b, f) ? noValueMarker : huge * unit (generator) * std::pow (10.0, 4.5 * unit (generator));
            }
            blocks->addFrame (frame.data(), bins, nullptr);
            for (int b = 0; b < bins; ++b)
            {
                alone[(size_t) b]->addFrame (&frame[(size_t) b], 1, nullptr);
                ASSERT_EQ (blocks->getResult()[b], alone[(size_t) b]->getResult()[0]) << c.name << ", frame " << f << ", bin " << b;
            }
        }
    }
}

// A spectrum against a magnitude threshold: bins fall under it and rise over it again, so that
// they lag their neighbours in the FIFO's rows and are brought back into line. Every bin of a
// 1001-bin frame equals, bit for bit, the same FIFO fed that bin alone, and the plain mean of
// the values it holds to 1e-12: when the threshold stands 25 dB higher for one frame once the
// histories are full (most bins fall at once), also beside bins that never reach it (their
// neighbours are moved back into line on their own), when bins flicker around it from frame to
// frame, and when a band stays under it for longer than the FIFO's length before it rises again.
TEST (Average, FifoBinsFallingUnderAndRisingOverAThresholdEqualThePlainMean)
{
    constexpr int bins = 1001, frames = 90;
    struct Case
    {
        const char* name;
        std::function<double (int bin, int frame)> thresholdDb;   // against powers of about 0 dB
    };
    const Case cases[] = {
        { "25 dB higher for one frame", [] (int, int f) { return f == 20 ? 5.0 : -20.0; } },
        { "flickering", [] (int, int) { return -1.5; } },
        { "a band under it for a while", [] (int b, int f) { return b >= 300 && b < 517 && f >= 10 && f < 40 ? 30.0 : -10.0; } },
        { "25 dB higher for one frame beside bins always under it", [] (int b, int f) { return b % 7 == 3 ? 100.0 : (f == 20 ? 5.0 : -20.0); } },
    };
    for (const auto& c : cases)
        for (const int length : { 2, 3, 16 })
        {
            std::mt19937 generator (23);
            std::exponential_distribution<double> power (1.0);   // a noise bin's power from frame to frame
            CAverageFIFO fifo (length);
            std::vector<std::unique_ptr<CAverageFIFO>> alone;
            for (int b = 0; b < bins; ++b)
                alone.push_back (std::make_unique<CAverageFIFO> (length));
            std::vector<std::vector<double>> held (bins);   // newest first
            std::vector<double> frame (bins);
            for (int f = 0; f < frames; ++f)
            {
                for (int b = 0; b < bins; ++b)
                {
                    const double p = power (generator);
                    frame[(size_t) b] = 10.0 * std::log10 (p) < c.thresholdDb (b, f) ? noValueMarker : p;
                    if (frame[(size_t) b] == noValueMarker)
                        continue;
                    held[(size_t) b].insert (held[(size_t) b].begin(), p);
                    if ((int) held[(size_t) b].size() > length)
                        held[(size_t) b].pop_back();
                }
                fifo.addFrame (frame.data(), bins, nullptr);
                for (int b = 0; b < bins; ++b)
                {
                    alone[(size_t) b]->addFrame (&frame[(size_t) b], 1, nullptr);
                    const double result = fifo.getResult()[b];
                    ASSERT_EQ (result, alone[(size_t) b]->getResult()[0]) << c.name << ", " << length << " FIFO, frame " << f << ", bin " << b;
                    if (held[(size_t) b].empty())
                    {
                        ASSERT_EQ (result, noValueMarker) << c.name << ", bin " << b;
                        continue;
                    }
                    double sum = 0.0;
                    for (const double v : held[(size_t) b])
                        sum += v;
                    const double mean = sum / (double) held[(size_t) b].size();
                    ASSERT_NEAR (result, mean, 1e-12 * mean) << c.name << ", " << length << " FIFO, frame " << f << ", bin " << b;
                }
            }
        }
}

// A running FIFO whose bins all advance together is reset, as a new measurement starts: every
// bin then holds only the values pushed since, in blocks of bins and in the bins after them.
TEST (Average, FifoResetWhileRunningHoldsOnlyTheNewValues)
{
    constexpr int bins = 203;
    for (const int length : { 2, 16 })
    {
        CAverageFIFO fifo (length);
        std::vector<double> frame (bins);
        for (int f = 0; f < 3 * length; ++f)
        {
            std::fill (frame.begin(), frame.end(), 1000.0 + f);
            fifo.addFrame (frame.data(), bins, nullptr);
        }
        fifo.reset();
        for (int b = 0; b < bins; ++b)
            ASSERT_EQ (fifo.getResult()[b], noValueMarker) << length << " FIFO, bin " << b;
        for (const double v : { 1.0, 2.0 })
        {
            std::fill (frame.begin(), frame.end(), v);
            fifo.addFrame (frame.data(), bins, nullptr);
        }
        for (int b = 0; b < bins; ++b)
            ASSERT_EQ (fifo.getResult()[b], 1.5) << length << " FIFO, bin " << b;
    }
}

// The products of one spectrum go into their FIFO averagers together, in one pass over the
// bins: each averager's result equals, bit for bit, the same averager fed its own frames alone.
// Five inputs of either sign over nine decades that hold the marker in the same bins: while they
// fill, a fall of most bins in the middle of a block once full (a threshold 25 dB higher for a
// frame), scattered bins and a band under it for a while, the bins after the last block, and a
// NaN and an infinity in one input that are held and then leave the window. Then one averager
// reset on its own (the others are no longer in step with it and go one by one), then all reset
// (in step again), and averagers of two kinds, or of two lengths, pushed together.
TEST (Average, FifoAveragersPushedTogetherEqualEachPushedAlone)
{
    constexpr int bins = 150, frames = 120, inputs = 5;
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<IAverage> (int input)> make;
    };
    const Case cases[] = {
        { "16 FIFO", [] (int) { return createAverage (3); } },
        { "3 FIFO", [] (int) { return std::make_unique<CAverageFIFO> (3); } },
        { "16 FIFO and Inf", [] (int input) { return createAverage (input == 2 ? 16 : 3); } },
        { "16 and 8 FIFO", [] (int input) { return createAverage (input == 4 ? 2 : 3); } },
    };
    const auto skipped = [] (int b, int f)
    {
        return (f == 40 && b % 64 > 5 && b % 64 < 60) || (f > 20 && (b * 7 + f * 3) % 89 == 0) || (b >= 70 && b < 75 && f >= 50 && f < 75)
               || (b == 149 && f % 5 == 2);
    };
    for (const auto& c : cases)
    {
        std::mt19937 generator (29);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        std::unique_ptr<IAverage> together[inputs], alone[inputs];
        for (int i = 0; i < inputs; ++i)
        {
            together[i] = c.make (i);
            alone[i] = c.make (i);
        }
        std::vector<std::vector<double>> frame (inputs, std::vector<double> (bins));
        for (int f = 0; f < frames; ++f)
        {
            if (f == 90)
            {
                together[1]->reset();
                alone[1]->reset();
            }
            if (f == 105)
                for (int i = 0; i < inputs; ++i)
                {
                    together[i]->reset();
                    alone[i]->reset();
                }
            for (int i = 0; i < inputs; ++i)
                for (int b = 0; b < bins; ++b)
                {
                    double v = unit (generator) * std::pow (10.0, 4.5 * unit (generator));
                    if (i == 3 && f == 30 && (b == 9 || b == 147))
                        v = b == 9 ? std::nan ("") : HUGE_VAL;
                    frame[(size_t) i][(size_t) b] = skipped (b, f) ? noValueMarker : v;
                }
            IAverage* averagers[inputs];
            const double* values[inputs];
            for (int i = 0; i < inputs; ++i)
            {
                averagers[i] = together[i].get();
                values[i] = frame[(size_t) i].data();
                alone[i]->addFrame (values[i], bins, nullptr);
            }
            IAverage::addFrames (averagers, values, inputs, bins, nullptr);
            for (int i = 0; i < inputs; ++i)
                for (int b = 0; b < bins; ++b)
                {
                    const double result = together[i]->getResult()[b], expected = alone[i]->getResult()[b];
                    ASSERT_TRUE (result == expected || (std::isnan (result) && std::isnan (expected)))
                        << c.name << ", input " << i << ", frame " << f << ", bin " << b << ": " << result << " against " << expected;
                }
        }
    }
}
