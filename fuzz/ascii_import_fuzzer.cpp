// ASCII trace import: the rows of a text file laid onto an FFT grid as a spectrum and as a
// transfer function, linearly and with cubic segments.
#include "FuzzFiles.h"

#include "traces/TraceAscii.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzFile ("import.txt", data, size);
    const bool spectrum = size > 0 && (data[0] & 1) != 0;
    const bool linear = size > 0 && (data[0] & 2) != 0;
    if (auto trace = TraceAscii::importAsciiTrace (file, spectrum, 1024, 48000, linear, {}))
    {
        int count = 0;
        for (int kind = 0; kind < 14; ++kind)
            trace->getPlotData (kind, count, false);
        TraceAscii::buildExportText ({ trace }, false);
    }
    return 0;
}
