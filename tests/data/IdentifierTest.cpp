/*
 * Checks the ids given to traces and measurements: a running number, a colon and a word for the
 * kind. Traces and measurements are counted separately, each from 1 in a new manager. The numbers
 * must stay unique when several threads ask at once.
 */
#include "DataManagerFixture.h"

#include <future>
#include <set>

namespace vantor::test
{
namespace
{
class Identifiers : public DataManagerTest {};

TEST_F (Identifiers, FirstIdsOfARunCarryTheNumberOne)
{
    EXPECT_EQ (manager().makeTraceId (1), "1:SpectrumTrace");
    EXPECT_EQ (manager().makeMeasurementId (3), "1:ResponseAvg");
}

struct IdCase
{
    bool trace;   // a trace id, else a measurement id
    int kind;
    const char* expected;
};

TEST_F (Identifiers, KindWordsAndTwoIndependentCounters)
{
    // The order of the rows matters, as each number is the count so far of its own counter. Trace
    // kind 4 gets 3 as the third trace, although a measurement id was made just before it. An
    // unknown kind still uses up a number.
    const IdCase cases[] = {
        { true, 1, "1:SpectrumTrace" },       { true, 2, "2:ResponseTrace" },
        { false, 0, "1:Spectrum" },           { true, 4, "3:LiveAvgSpectrumTrace" },
        { true, 8, "4:LiveAvgResponseTrace" }, { true, 16, "5:ImpulseTrace" },
        { false, 1, "2:Response" },           { false, 2, "3:SpectrumAvg" },
        { true, 0, "6:Trace" },               { true, 3, "7:Trace" },
        { false, 3, "4:ResponseAvg" },        { false, 4, "5:Impulse" },
        { false, 5, "6:" },                   { false, -1, "7:" },
    };

    for (const auto& c : cases)
    {
        const auto id = c.trace ? manager().makeTraceId (c.kind) : manager().makeMeasurementId (c.kind);
        EXPECT_EQ (id, c.expected) << (c.trace ? "trace kind " : "measurement kind ") << c.kind;
    }
}

TEST_F (Identifiers, NumberingStartsAgainWithTheNextRun)
{
    manager().makeMeasurementId (0);
    manager().makeMeasurementId (0);
    manager().makeTraceId (1);

    auto& next = restartManager();
    EXPECT_EQ (next.makeMeasurementId (0), "1:Spectrum");
    EXPECT_EQ (next.makeTraceId (1), "1:SpectrumTrace");
}

TEST_F (Identifiers, IdsMadeOnSeveralThreadsAreNeverEqual)
{
    constexpr int perThread = 2000;
    auto makeMany = [this]
    {
        std::vector<juce::String> ids;
        for (int i = 0; i < perThread; ++i)
            ids.push_back (manager().makeTraceId (1));
        return ids;
    };

    auto first = std::async (std::launch::async, makeMany);
    auto second = std::async (std::launch::async, makeMany);

    std::set<juce::String> all;
    for (auto* results : { &first, &second })
        for (const auto& id : results->get())
            all.insert (id);
    // A set drops duplicates, so a single repeated id would leave fewer than 4000.
    EXPECT_EQ (all.size(), (size_t) 2 * perThread);
}
}
}
