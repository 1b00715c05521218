#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** Little-endian reading and writing of the fields of the binary trace files, with every
    count and offset checked against the bytes present.

    TraceFileReader reads from a block of bytes it does not own (a whole file read into
    memory); every read says whether it could, and nothing is read past the end. Sizes are
    computed in 64 bits so that a count taken from a file cannot overflow. TraceFileWriter
    appends fields to a growing block. Texts are UTF-8 in fixed-width fields, always
    terminated: a text is cut at a character boundary to fit width - 1 bytes. */
class TraceFileReader
{
public:
    TraceFileReader (const void* data, size_t size) noexcept
        : bytes (static_cast<const uint8_t*> (data)), length ((int64_t) size) {}

    int64_t getSize() const noexcept { return length; }
    int64_t getPosition() const noexcept { return position; }
    /** False (position unchanged) outside 0..size. */
    bool seek (int64_t offset) noexcept;
    bool skip (int64_t count) noexcept { return seek (position + count); }
    /** True when count bytes (count >= 0) are left from the position. */
    bool has (int64_t count) const noexcept { return count >= 0 && count <= length - position; }
    /** True when count items of itemSize bytes fit between offset and the end. */
    bool fits (int64_t offset, int64_t count, int64_t itemSize) const noexcept;

    bool readBytes (void* out, int64_t count) noexcept;
    bool readInt32 (int32_t& value) noexcept;
    bool readUInt16 (uint16_t& value) noexcept;
    bool readUInt32 (uint32_t& value) noexcept;
    bool readInt64 (int64_t& value) noexcept;
    bool readFloat (float& value) noexcept;
    /** count doubles / floats from the position. */
    bool readDoubles (double* out, int64_t count) noexcept;
    bool readFloats (float* out, int64_t count) noexcept;
    /** A fixed-width text field: up to the first zero byte within width. Invalid UTF-8 is
        taken byte by byte as Latin-1. */
    bool readText (juce::String& text, int width);

private:
    const uint8_t* bytes;
    int64_t length;
    int64_t position = 0;
};

class TraceFileWriter
{
public:
    void writeByte (uint8_t value) { bytes.push_back (value); }
    void writeInt32 (int32_t value);
    void writeFloat (float value);
    void writeDouble (double value);
    void writeDoubles (const double* values, int count);
    void writeFloats (const float* values, int count);
    void writeZeros (int count);
    /** The text's UTF-8 cut to width - 1 bytes at a character boundary, then zeros. */
    void writeText (const juce::String& text, int width);

    const std::vector<uint8_t>& getBytes() const noexcept { return bytes; }
    int64_t getSize() const noexcept { return (int64_t) bytes.size(); }

private:
    std::vector<uint8_t> bytes;
};

/** The UTF-8 bytes of text cut to at most maxBytes at a character boundary. */
juce::String truncateUtf8 (const juce::String& text, int maxBytes);

/** The bin frequencies of fixed-resolution data (FFT size 65535): 161 points at 16 per octave
    from 21.5 Hz to 22050 Hz, or 241 points at 24 per octave rising from linearly spaced low
    bins (of rate / 32768) to logarithmic spacing up to half the rate (44100 and 48000 Hz;
    96000 Hz reaches its log steps at 24000 Hz and goes on above). Other rates take the shape
    of the 48000 Hz table scaled to their rate. Empty for another point count. */
std::vector<float> fixedResolutionFrequencies (int points, float sampleRate);
/** "FPPO16" for 161 points, "FPPO24" for 241; empty for another count. */
juce::String fixedResolutionLabel (int points);
