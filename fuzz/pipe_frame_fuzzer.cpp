// The I/O service pipe: a frame's payload turned into text and read as a gain report.
#include "audio/CVantorIOIPC.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String text;
    CVantorIOIPC::GainReport report;
    if (CVantorIOIPC::decodeFrameText (juce::MemoryBlock (data, size), text))
        CVantorIOIPC::parseGainReport (text, report);
    return 0;
}
