#pragma once

#include "engine/CDataSetSpectrum.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceSpectrum.h"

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

/** A complete spectrum trace of that name and colour (five bins), as a capture would hold it;
    not yet written anywhere. */
inline std::shared_ptr<CTraceSpectrum> makeSpectrumTrace (const juce::String& name, juce::Colour colour)
{
    auto set = std::make_shared<CDataSetSpectrum> ("Device", 0, 5);
    set->sampleRate = 48000.0f;
    set->fftSize = 8;
    set->fftSizeLabel = "8";
    for (int k = 0; k < 5; ++k)
    {
        set->getFrequencies()[k] = k * 6000.0f;
        set->getLevelBuffer (true)[k] = 0.001 * (k + 1);
    }
    auto trace = std::make_shared<CTraceSpectrum> (juce::Uuid().toString(), name);
    trace->setDataSet (set);
    trace->setCreationTime (1700000000123);
    trace->setColour ({ colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1.0f });
    return trace;
}

/** Writes a complete spectrum trace file named after the file; the trace written. */
inline std::shared_ptr<CTraceSpectrum> writeSpectrumTrace (const juce::File& file, juce::Colour colour)
{
    auto trace = makeSpectrumTrace (file.getFileNameWithoutExtension(), colour);
    file.getParentDirectory().createDirectory();
    CTraceFile::writeTraceFile (*trace, file);
    return trace;
}
}
