#include "ApiDataCache.h"

#include "traces/ITrace.h"

#include <new>

bool ApiDataCacheEntry::setPointCount (int points)
{
    if (points == pointCount && ! frequencies.empty())
        return true;

    const auto count = (size_t) juce::jmax (0, points);
    const auto withPhase = kind == transferFunction ? count : 0;
    try
    {
        frequencies.assign (count, 0.0f);
        levels.assign (count, 0.0f);
        phases.assign (withPhase, 0.0f);
        coherences.assign (withPhase, 0.0f);
        pointCount = points;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        for (auto* array : { &frequencies, &levels, &phases, &coherences })
            std::vector<float>().swap (*array);
        pointCount = 0;
        return false;
    }
}

ApiDataCacheEntry* ApiDataCache::find (int kind, const juce::String& group, const juce::String& measurement)
{
    if (kind != ApiDataCacheEntry::spectrum && kind != ApiDataCacheEntry::transferFunction)
        return nullptr;

    for (auto it = entries.begin(); it != entries.end(); ++it)
    {
        // The look-ups of tabs and measurements ignore letter case: so does the cache, or
        // each spelling of one measurement would keep a trace of its own.
        if ((*it)->kind == kind && (*it)->group.equalsIgnoreCase (group) && (*it)->measurement.equalsIgnoreCase (measurement))
        {
            auto entry = std::move (*it);
            entries.erase (it);
            entries.push_back (std::move (entry));
            return entries.back().get();
        }
    }

    if ((int) entries.size() >= maxEntries)
        entries.erase (entries.begin());

    auto entry = std::make_unique<ApiDataCacheEntry>();
    entry->kind = kind;
    entry->group = group;
    entry->measurement = measurement;
    entries.push_back (std::move (entry));
    return entries.back().get();
}

void ApiDataCache::clear()
{
    entries.clear();
}
