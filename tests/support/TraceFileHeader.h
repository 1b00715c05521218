#pragma once

#include "traces/CTraceFile.h"

#include <juce_core/juce_core.h>

namespace vantor::test
{
/** Writes a trace file that holds only a header with that colour: what the trace trees read for
    the icon tint. For the suites that link the traces library. */
inline void writeTraceHeader (const juce::File& file, juce::Colour colour)
{
    TraceFileWriter out;
    for (auto c : juce::String ("WEXOREF!"))
        out.writeByte ((uint8_t) c);
    out.writeFloat (1.0f);
    out.writeInt32 (CTraceFile::headerSize);
    CTraceFile::InfoBlock block;
    block.name = file.getFileNameWithoutExtension();
    block.red = colour.getFloatRed();
    block.green = colour.getFloatGreen();
    block.blue = colour.getFloatBlue();
    block.write (out);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.getBytes().data(), out.getBytes().size());
}
}
