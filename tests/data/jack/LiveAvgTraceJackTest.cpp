// A live average of two running spectrum measurements on the JACK dummy server: pink noise
// from the generator through its loopback, measured once with averaging and once without, so
// that the two contributors differ bin by bin. The average's live trace shows their power or
// dB mean, and a captured copy keeps its curve after the measurements stop.

#include "GeneratorLoopbackFixture.h"

#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "engine/CMathModuleSpectrum.h"
#include "dsp/IAverage.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceLiveAvgSpectrum.h"

#include <cstdlib>

namespace
{
using LiveAvgTraceJack = GeneratorLoopbackFixture;

/** The level (dB) a contributor's set gives the average: its averaged level when it has one. */
const double* contributedLevels (CDataSetSpectrum& set, bool raw)
{
    return set.getLevelsDb (! raw && set.getLevels (true) != nullptr);
}

double mean (double a, double b, bool asPower)
{
    if (! asPower)
        return 0.5 * (a + b);
    double power = 0.5 * (std::pow (10.0, a / 10.0) + std::pow (10.0, b / 10.0));
    powerToDecibels (&power, 1);
    return power;
}
}

TEST_F (LiveAvgTraceJack, TheTraceOfTwoRunningSpectraIsTheirMeanAndACapturedCopyOutlivesThem)
{
    auto& manager = GeneratorLoopbackFixture::manager();
    const auto& generator = generatorSource;
    const auto& loopback = loopbackChannel;
    ASSERT_TRUE (manager.createMeasurement ("Tab", 0, 4096, "Averaged", generator, loopback, {}, {}));
    ASSERT_TRUE (manager.createMeasurement ("Tab", 0, 4096, "Plain", generator, loopback, {}, {}));
    auto& averaged = dynamic_cast<CMeasurementLive&> (*group->findMeasurementByName ("Averaged"));
    auto& plain = dynamic_cast<CMeasurementLive&> (*group->findMeasurementByName ("Plain"));
    // One averages, the other not: they see the same noise but differ bin by bin.
    averaged.setAveraging (createAverage (1));   // 4 blocks
    plain.setAveraging (nullptr);

    ASSERT_TRUE (manager.createLiveAverage (0, "Tab", "Avg"));
    auto& measurementAvg = dynamic_cast<CMeasurementAvg&> (*group->findMeasurementByName ("Avg"));
    const auto average = std::dynamic_pointer_cast<CLiveAvgSpectrum> (measurementAvg.getLiveAverage());
    ASSERT_NE (average, nullptr);
    ASSERT_TRUE (group->addContributor ("Avg", "Averaged"));
    ASSERT_TRUE (group->addContributor ("Avg", "Plain"));

    ASSERT_TRUE (engine->turnOn());
    ASSERT_EQ (manager.startMeasurement (averaged.getId()), "");
    ASSERT_EQ (manager.startMeasurement (plain.getId()), "");
    ASSERT_EQ (manager.startMeasurement (measurementAvg.getId()), "");
    EXPECT_TRUE (average->isActive());
    EXPECT_EQ (average->getContributorNames(), juce::StringArray ("Averaged", "Plain"))
        << "started members join the averages that name them";

    auto trace = std::dynamic_pointer_cast<CTraceLiveAvgSpectrum> (manager.createLiveTrace (measurementAvg.getId(), "AvgTrace",
                                                                                             ITrace::liveAvgSpectrumKind, true, false));
    ASSERT_NE (trace, nullptr);
    EXPECT_EQ (trace->getLiveAverage(), average);
    EXPECT_EQ (manager.getMeasurementTrace (measurementAvg.getId()), trace);
    auto* moduleA = dynamic_cast<CMathModuleSpectrum*> (averaged.getMathModule());
    auto* moduleB = dynamic_cast<CMathModuleSpectrum*> (plain.getMathModule());
    ASSERT_NE (moduleA, nullptr);
    ASSERT_NE (moduleB, nullptr);

    // Compared only when both modules held the same sets before and after the update, so
    // that the sets read here are the ones the average combined; until the contributors
    // differ (the first frames hold the silence from before the generator started).
    for (const bool asPower : { true, false })
    {
        SCOPED_TRACE (asPower ? "power" : "dB");
        ASSERT_TRUE (measurementAvg.setAvgAsPower (asPower));
        double largestGap = 0.0;
        const bool compared = vantor::test::runMessageLoopUntil ([&]
        {
            const auto setA = moduleA->getDataSet(), setB = moduleB->getDataSet();
            trace->update();
            if (setA == nullptr || setB == nullptr || setA != moduleA->getDataSet() || setB != moduleB->getDataSet()
                || setA->getLevels (false) == nullptr || setB->getLevels (false) == nullptr)
                return false;

            const int n = setA->getBinCount();
            largestGap = 0.0;
            for (const bool raw : { false, true })
            {
                int count = 0;
                const auto* levels = trace->getPlotData (ITrace::levelData, count, raw);
                EXPECT_EQ (count, n);
                if (levels == nullptr || count != n)
                    return true;
                const auto* a = contributedLevels (*setA, raw);
                const auto* b = contributedLevels (*setB, raw);
                for (int k = 1; k < n; ++k)
                {
                    const double f = setA->getFrequencies()[k];
                    if (f < 20.0 || f > 20000.0)
                        continue;
                    EXPECT_NEAR (levels[k], mean (a[k], b[k], asPower), 1e-6) << k << " raw " << raw;
                    largestGap = std::max (largestGap, std::abs (a[k] - b[k]));
                }
            }
            return largestGap > 1.0;
        }, 20000);
        ASSERT_TRUE (compared) << "no update found both modules' sets unchanged and differing by more than 1 dB in a bin";
    }

    auto copy = std::dynamic_pointer_cast<CTraceLiveAvgSpectrum> (manager.captureTrace (trace->getId(), "Captured"));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getOrigin(), ITrace::copied);
    EXPECT_EQ (copy->getGroupReference(), "ReferenceTrace");
    EXPECT_TRUE (copy->getId().endsWith (":LiveAvgSpectrumTrace"));
    int count = 0;
    const auto* captured = copy->getPlotData (ITrace::levelData, count, false);
    ASSERT_GT (count, 0);
    const std::vector<double> before (captured, captured + count);

    manager.stopMeasurementById (averaged.getId());
    EXPECT_EQ (average->getContributorNames(), juce::StringArray ("Plain")) << "a dismantled member leaves the average";
    manager.stopMeasurementById (plain.getId());
    EXPECT_TRUE (average->getContributorNames().isEmpty());
    engine->turnOff();
    trace->update();
    EXPECT_EQ (trace->getNumBins(), 0) << "no running contributor is left";
    copy->update();
    const auto* after = copy->getPlotData (ITrace::levelData, count, false);
    ASSERT_EQ ((size_t) count, before.size());
    for (int k = 0; k < count; ++k)
        ASSERT_DOUBLE_EQ (after[k], before[(size_t) k]) << k;

    shutDown();
    trace->update();   // the measurement went: its average is inactive and reaches no contributor
    EXPECT_EQ (trace->getNumBins(), 0);
}
