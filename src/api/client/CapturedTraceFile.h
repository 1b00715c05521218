#pragma once

#include <juce_core/juce_core.h>

/** One capture reply of a server: the bytes of the trace file it stored (empty when the reply
    carried none) and the server's id of that trace, by which it can be renamed or moved. */
struct CapturedTraceFile
{
    juce::MemoryBlock bytes;
    juce::String traceId;
};
