// The live-data cache of one connection: bounded, least recently used first out.

#include "api/ApiDataCache.h"

#include <gtest/gtest.h>

namespace
{
juce::String name (int i)
{
    return "M" + juce::String (i);
}

// Each entry is marked with a point count of 100 + i. An entry that was dropped and made again has
// 0, which tells it from one that was kept.
TEST (ApiDataCache, KeepsSixteenEntriesAndDropsTheLeastRecentlyAskedFor)
{
    ApiDataCache cache;
    // Fills the cache exactly to its limit, with M0 the oldest.
    for (int i = 0; i < ApiDataCache::maxEntries; ++i)
        cache.find (ApiDataCacheEntry::spectrum, "Room", name (i))->pointCount = 100 + i;
    EXPECT_EQ (cache.size(), ApiDataCache::maxEntries);

    // M0 is asked for again, so M1 is the oldest when M16 and M17 come.
    EXPECT_EQ (cache.find (ApiDataCacheEntry::spectrum, "Room", name (0))->pointCount, 100);
    // The two kinds share one limit: this transfer function pushes out the spectrum M1, and M17
    // then pushes out M2.
    cache.find (ApiDataCacheEntry::transferFunction, "Room", name (16));
    cache.find (ApiDataCacheEntry::spectrum, "Room", name (17));
    EXPECT_EQ (cache.size(), ApiDataCache::maxEntries);

    // The kept entries are checked before M1, because asking for M1 makes it again and drops the
    // oldest entry. Asked first, it would push out M3 and the check for 103 would fail.
    EXPECT_EQ (cache.find (ApiDataCacheEntry::spectrum, "Room", name (0))->pointCount, 100) << "kept";
    EXPECT_EQ (cache.find (ApiDataCacheEntry::spectrum, "Room", name (3))->pointCount, 103) << "kept";
    EXPECT_EQ (cache.find (ApiDataCacheEntry::spectrum, "Room", name (1))->pointCount, 0) << "dropped, made again";
    EXPECT_EQ (cache.size(), ApiDataCache::maxEntries);
}

TEST (ApiDataCache, EntriesDifferByKindTabAndNameAndAnUnusableKindKeepsNone)
{
    ApiDataCache cache;
    // Entries are compared by address. Each of the next three lookups changes one part of the key,
    // so four entries exist, too few for one to be dropped.
    auto* spectrum = cache.find (ApiDataCacheEntry::spectrum, "Room", "Left");
    EXPECT_NE (cache.find (ApiDataCacheEntry::transferFunction, "Room", "Left"), spectrum);
    EXPECT_NE (cache.find (ApiDataCacheEntry::spectrum, "Room", "Right"), spectrum);
    EXPECT_NE (cache.find (ApiDataCacheEntry::spectrum, "Hall", "Left"), spectrum);
    EXPECT_EQ (cache.size(), 4);

    // Kinds below and above the usable ones give null, and the size stays at 4, so no entry is
    // made for them.
    for (const auto kind : { -1, 2, 7 })
        EXPECT_EQ (cache.find (kind, "Room", "Left"), nullptr) << kind;
    EXPECT_EQ (cache.size(), 4);

    cache.clear();
    EXPECT_EQ (cache.size(), 0);
}

// Compares addresses over 16 spellings, four of the tab by four of the measurement; the final size
// of 1 shows that no second entry was made on the way.
TEST (ApiDataCache, EverySpellingOfOneTabAndMeasurementIsOneEntry)
{
    // The data manager finds "ROOM" / "lEfT" as Room / Left: one trace, however a peer spells it.
    ApiDataCache cache;
    auto* entry = cache.find (ApiDataCacheEntry::spectrum, "Room", "Left");
    for (const auto* tab : { "Room", "room", "ROOM", "rOoM" })
        for (const auto* measurement : { "Left", "left", "LEFT", "lEfT" })
            EXPECT_EQ (cache.find (ApiDataCacheEntry::spectrum, tab, measurement), entry) << tab << " " << measurement;
    EXPECT_EQ (cache.size(), 1);
}

TEST (ApiDataCache, ArraysFollowThePointCountAndOnlyATransferFunctionHasPhaseAndCoherence)
{
    // The kind is left unset here: a new entry counts as a spectrum.
    ApiDataCacheEntry spectrum;
    ASSERT_TRUE (spectrum.setPointCount (10));
    EXPECT_EQ (spectrum.frequencies.size(), 10u);
    EXPECT_EQ (spectrum.levels.size(), 10u);
    EXPECT_TRUE (spectrum.phases.empty() && spectrum.coherences.empty());

    ApiDataCacheEntry response;
    // Set before the point count, since the kind decides which arrays are sized.
    response.kind = ApiDataCacheEntry::transferFunction;
    ASSERT_TRUE (response.setPointCount (7));
    EXPECT_EQ (response.phases.size(), 7u);
    EXPECT_EQ (response.coherences.size(), 7u);
    // Going from 7 points to 3 checks that the arrays shrink as well as grow.
    ASSERT_TRUE (response.setPointCount (3));
    EXPECT_EQ (response.frequencies.size(), 3u);
}
}
