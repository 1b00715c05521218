#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class ITrace;

/** What request 203 keeps of one (kind, tab, measurement) between requests: its own trace of
    the measurement (named "API", never shown or stored, so banding and smoothing asked by the
    peer touch no trace of the user's) and the arrays the reply's blocks are made from. The
    arrays are allocated again only when the number of points changes. */
struct ApiDataCacheEntry
{
    enum Kind : int
    {
        spectrum = 0,
        transferFunction = 1
    };

    int kind = spectrum;
    juce::String group;
    juce::String measurement;
    std::shared_ptr<ITrace> trace;
    /** The math module the trace was made on (null for an average): a restarted measurement
        has another, and needs a new trace. Compared only, never followed. */
    const void* source = nullptr;

    int pointCount = 0;
    std::vector<float> frequencies, levels, phases, coherences;

    /** Sizes the arrays for that many points (phases and coherences only for a transfer
        function); false, with every array empty, when the memory cannot be had. */
    bool setPointCount (int points);
};

/** The entries of one connection, at most maxEntries of them: a new entry beyond that drops
    the one asked for least recently. Touched only on the connection's thread. */
class ApiDataCache
{
public:
    static constexpr int maxEntries = 16;

    /** The entry of that kind, tab and measurement (names compared ignoring letter case, as
        the data manager finds them), made when none
        is kept; it becomes the most recently used. Null for a kind that is neither spectrum
        nor transfer function: no entry is kept for it. The pointer lasts until the next call. */
    ApiDataCacheEntry* find (int kind, const juce::String& group, const juce::String& measurement);

    /** Drops every entry with its trace. */
    void clear();
    int size() const noexcept { return (int) entries.size(); }

private:
    std::vector<std::unique_ptr<ApiDataCacheEntry>> entries;   // least recently used first
};
