// The history window's log proxy over a stored log read through the engine's logger.
#include "TestSupport.h"

#include "spl/ISPLMetric.h"
#include "spl/SPLEngine.h"
#include "ui/spl/SPLHistoryLogProxy.h"

using namespace SPLHistory;
using namespace vantor::test;

namespace
{
// These tests drive a LogProxy through a stored log: opening it, asking for metrics, reordering
// and removing them, and closing it again. Opening alone creates no sources; getSourceFor builds
// one when a metric is first asked for and returns the same one afterwards. The listener records
// the proxy's state during the callback, which lets a test tell whether the notice came before or
// after the change.
const juce::String logPath = testDataFile (VANTOR_TEST_DATA_DIR, "history_log.txt").getFullPathName();

struct Events : LogProxy::Listener
{
    explicit Events (LogProxy& p) : proxy (p) {}
    void frontChanging (int metricId) override
    {
        changing.push_back (metricId);
        // Zero stands for an empty proxy, so the callback never dereferences a missing front.
        frontWhenTold = proxy.getSourceAt (0) != nullptr ? proxy.getSourceAt (0)->getMetricId() : 0;
        sourcesWhenTold = proxy.getNumSources();
    }
    LogProxy& proxy;
    std::vector<int> changing;
    int frontWhenTold = 0, sourcesWhenTold = 0;
};

struct ProxyTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the home exists before the engine
    // starts, and the engine outlives the proxy.
    ScopedFreshHome home;
    SPLEngine engine;
    LogProxy proxy { engine };
};
}

TEST_F (ProxyTest, AStoredLogsMetricIsReadCompletelyWithItsMarkersNameAndColour)
{
    ASSERT_TRUE (proxy.openLogFile (logPath));
    ASSERT_NE (proxy.getParser(), nullptr);
    EXPECT_FALSE (proxy.getParser()->isLive());
    EXPECT_EQ (proxy.getLogFilePath(), logPath);

    auto* source = proxy.getSourceFor (SPLMetricId::laeq1);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (proxy.getSourceFor (SPLMetricId::laeq1), source);   // asked again: the same entry
    EXPECT_EQ (source->getNumPoints(), 120);
    EXPECT_EQ (source->getNumOverloads(), 1);
    EXPECT_EQ (source->getNumLeqResets(), 1);
    EXPECT_EQ (source->getName(), "LAeq 1");
    EXPECT_EQ (source->getColour(), proxy.getColourMap().getColour (SPLMetricId::laeq1));
    EXPECT_EQ (source->getMetricId(), SPLMetricId::laeq1);
    EXPECT_EQ (source->getInterval(), 1);
    // 120 points one second apart have 119 gaps, hence 119 * 1000 ms.
    EXPECT_EQ (source->getTime (119) - source->getTime (0), 119000);

    // With a single source held, the proxy's spans must equal that source's own limits.
    const auto span = proxy.getTimeSpan();
    EXPECT_EQ (span.start, source->getEarliestTime());
    EXPECT_EQ (span.end, source->getLatestTime());
    const auto levels = proxy.getLevelSpan();
    EXPECT_EQ (levels.minimum, source->getMinValue());
    EXPECT_EQ (levels.maximum, source->getMaxValue());
}

TEST_F (ProxyTest, AMetricTheLogLacksGivesNoSourceAndAnUnreadableFileNoParser)
{
    ASSERT_TRUE (proxy.openLogFile (logPath));
    EXPECT_EQ (proxy.getSourceFor (SPLMetricId::fsPeak << 20), nullptr);
    // The failed lookup must not leave an empty entry behind.
    EXPECT_EQ (proxy.getNumSources(), 0);

    auto text = home.getHome().getChildFile ("notes.txt");
    text.replaceWithText ("Shopping list\r\nmilk\r\n");
    // A failed open also drops the log opened before it, so laeq1, which that log holds, is no
    // longer found.
    EXPECT_FALSE (proxy.openLogFile (text.getFullPathName()));
    EXPECT_EQ (proxy.getParser(), nullptr);
    EXPECT_EQ (proxy.getSourceFor (SPLMetricId::laeq1), nullptr);
    EXPECT_EQ (proxy.getTimeSpan(), (TimeRange { std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::max() }));
    EXPECT_EQ (proxy.getLevelSpan().minimum, std::numeric_limits<float>::max());
}

TEST_F (ProxyTest, RemovingTheFrontTellsTheNewFrontFirstAndTheOrderFollowsRotateAndBringToFront)
{
    Events events (proxy);
    proxy.setListener (&events);
    ASSERT_TRUE (proxy.openLogFile (logPath));
    // The first metric asked for stays in front; later ones queue behind it.
    for (int id : { SPLMetricId::laeq1, SPLMetricId::splAFast, SPLMetricId::lceq1 })
        ASSERT_NE (proxy.getSourceFor (id), nullptr);
    const auto frontId = [this] { return proxy.getSourceAt (0)->getMetricId(); };
    EXPECT_EQ (frontId(), SPLMetricId::laeq1);

    // The front goes to the back: laeq1, splAFast, lceq1 becomes splAFast, lceq1, laeq1.
    proxy.rotate();
    EXPECT_EQ (frontId(), SPLMetricId::splAFast);
    EXPECT_EQ (proxy.getSourceAt (2)->getMetricId(), SPLMetricId::laeq1);

    proxy.bringToFront (SPLMetricId::lceq1);
    // A single entry also shows that neither adding the sources nor rotating told the listener.
    EXPECT_EQ (events.changing, std::vector<int> { SPLMetricId::lceq1 });
    EXPECT_EQ (frontId(), SPLMetricId::lceq1);
    EXPECT_EQ (proxy.getSourceAt (1)->getMetricId(), SPLMetricId::splAFast);

    events.changing.clear();
    proxy.removeMetric (SPLMetricId::lceq1);
    // The id passed is the coming front, not the metric being removed.
    EXPECT_EQ (events.changing, std::vector<int> { SPLMetricId::splAFast });
    EXPECT_EQ (events.frontWhenTold, SPLMetricId::lceq1);   // told before the removal
    EXPECT_EQ (events.sourcesWhenTold, 3);
    EXPECT_EQ (proxy.getNumSources(), 2);
    EXPECT_EQ (frontId(), SPLMetricId::splAFast);

    events.changing.clear();
    proxy.removeMetric (SPLMetricId::laeq1);   // not the front: nobody is told
    EXPECT_TRUE (events.changing.empty());
    EXPECT_FALSE (proxy.holdsMetric (SPLMetricId::laeq1));

    proxy.closeLog();
    EXPECT_EQ (proxy.getNumSources(), 0);
    EXPECT_EQ (proxy.getParser(), nullptr);
    EXPECT_EQ (proxy.getLogFilePath(), "");
}
