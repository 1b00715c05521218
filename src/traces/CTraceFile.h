#pragma once

#include "traces/CTraceInfo.h"
#include "traces/ITrace.h"
#include "traces/TraceFileBytes.h"

#include <functional>
#include <memory>

/** The binary trace files: ".srf" (spectrum) and ".trf" (transfer function), one trace each:
    a 16-byte header ("WEXOREF!", version 1.0, block offset 16), a 664-byte information block
    (version 2; version-1 blocks of older files are read too) and the data arrays from offset
    680. Little-endian, fields written one by one; texts UTF-8 in fixed-width fields.

    The reader takes the whole file into memory and checks every count and offset against its
    length before anything is allocated, so a damaged or hostile file costs no more than its
    own size and yields no trace. Legacy reference files (".ref") are recognised by their magic
    and handed to readLegacyReferenceFile.

    The writer builds the whole file in memory, then writes it through a temporary file in the
    same folder that replaces the target: a failed save leaves the old file as it was.

    Live-average traces (kinds 4 and 8) are stored as types 2 and 3: only their combined
    result (the averaged mean; magnitude, the two parts and the coherence of a transfer-function
    average, with the marker in the magnitude of bins no contributor had). They load as traces
    (origin 3) that own a frozen average filled from the file. */
namespace CTraceFile
{
/** Makes the trace id of a new trace of that kind flag (the data manager's counter). */
using TraceIdMaker = std::function<juce::String (int traceKindFlag)>;

/** The version-2 information block. */
struct InfoBlock
{
    float version = 2.0f;
    int type = 0;                       // 0 spectrum, 1 transfer function, 2 / 3 their live averages
    int softwareVersion[4] {};
    juce::String name, timeText, group, measurement, measurementSource, referenceSource;
    juce::String measurementChannel, referenceChannel, measurementDevice, referenceDevice;
    int fftSize = 0;
    float magnitudeThreshold = 0.0f;
    juce::String averagingName;
    int averagingForm = 0;
    int sampleRate = 0;
    int bitDepth = 0;
    float calibrationOffset = 0.0f;
    float delay = 0.0f;
    juce::String windowName, comment;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    int binCount = 0;
    int impulseLength = 0;
    juce::String liveImpulseText;
    int peakHoldMs = 0;
    bool peakOfAveraged = false;
    int frequencyOffset = 0;
    int arrayOffsets[4] {};             // arrays 1..4
    int peakOffset = 0;
    int impulseOffset = 0;
    int secondImpulseOffset = 0;

    void write (TraceFileWriter& out) const;
};

constexpr int headerSize = 16;
constexpr int blockSize = 664;
constexpr int dataOffset = headerSize + blockSize;   // 680
constexpr int version1BlockSize = 593;

/** Writes the trace (kinds 1, 2, 4 and 8; a live average recombines first) to path; false,
    with any old file untouched, when the trace has no data, another kind, or the write fails.
    Sets the trace's file path on success. */
bool writeTraceFile (ITrace& trace, const juce::File& path);
/** The bytes writeTraceFile would write; empty when the trace cannot be written. */
std::vector<uint8_t> encodeTrace (ITrace& trace);

/** A new stored trace (origin 3) read from the file, or null. The trace takes the file name
    (without extension) as its name when that differs from the stored name; the file is then
    rewritten (safely) only when the stored name differs from the file name cut to its field. */
std::shared_ptr<ITrace> readTraceFile (const juce::File& path, const TraceIdMaker& makeTraceId);
/** The trace held in bytes (a trace file or a legacy reference file); fileName is what a
    legacy file is named after, modificationTime its data time. Null when unreadable. */
std::shared_ptr<ITrace> readTraceFromBytes (const void* data, size_t size, const juce::String& fileName,
                                            juce::int64 modificationTime, const TraceIdMaker& makeTraceId);

/** Reads a version-2 block, or a version-1 block converted to version 2, at the reader's
    position. */
bool readTraceInfoBlock (TraceFileReader& in, InfoBlock& block);
/** True for "WEXOREF!" (legacy false) and 01 23 45 67 89 AB CD EF (legacy true). */
bool isTraceFileMagic (const uint8_t* header, size_t size, bool& legacy);
/** Fills the record from the header of a trace file or legacy reference file. */
bool readTraceFileInfo (const juce::File& path, CTraceInfo& info);
bool readTraceInfoFromBytes (const void* data, size_t size, CTraceInfo& info);
}
