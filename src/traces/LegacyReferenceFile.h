#pragma once

#include "engine/CDataSet.h"
#include "traces/CTraceInfo.h"
#include "traces/ITrace.h"
#include "traces/TraceFileBytes.h"

#include <functional>
#include <memory>

/** Reference files of earlier releases (".ref"): a 28-byte header (magic 01 23 45 67 89 AB CD
    EF and the tag "ZUV" or "REF"), a 136-byte "REFH" chunk, an 80-byte extension from version
    1280 on, then chunks [tag][int32 size][body] holding float arrays: "REFD"/"4.5D" the level or
    magnitude (dB), "REFP"/"4.5P" the phase (degrees), "5.0E" the coherence. Read, never written.

    Every size is checked against the file before it is used: a chunk size of 0 or less, a
    value width other than 4 bytes or a first array that the file does not hold refuses the
    file. Arrays are allocated only once their chunk is known to be complete. */

/** A new stored trace (origin 3, legacy) from the bytes of the reader, named fileName, with
    modificationTime as its data time; null when the file is refused. */
std::shared_ptr<ITrace> readLegacyReferenceFile (TraceFileReader& in, const juce::String& fileName, juce::int64 modificationTime,
                                                 const std::function<juce::String (int)>& makeTraceId);

/** Fills the record from the header of a legacy file ("Unknown" where it gives no value). */
bool readLegacyReferenceInfo (TraceFileReader& in, CTraceInfo& info);

/** Bin frequencies for data of that FFT size: the fixed-resolution tables for 65535 with 161 or
    241 bins (the label becomes "FPPO16" / "FPPO24"), else rate / FFT size x i; bin 0 is 0 Hz. */
void fillBinFrequencies (CDataSet& set, int fftSize);
