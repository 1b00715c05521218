#pragma once

#include "traces/CTraceFile.h"

#include <cstdint>
#include <vector>

/** Runs the trace readers over the bytes and, when a trace results, asks it for every kind of
    data, so that whatever a reader accepted is also used. */
inline void exerciseTraceReaders (const std::vector<uint8_t>& bytes)
{
    int next = 0;
    const auto makeId = [&next] (int kind) { return juce::String (++next) + ":" + juce::String (kind); };
    if (auto trace = CTraceFile::readTraceFromBytes (bytes.data(), bytes.size(), "Fuzz", 0, makeId))
    {
        int count = 0;
        for (int kind = 0; kind < 14; ++kind)
            trace->getPlotData (kind, count, false);
    }
    CTraceInfo info;
    CTraceFile::readTraceInfoFromBytes (bytes.data(), bytes.size(), info);
}
