/*
 * Turns blocks of bytes into typed fields and back, low byte first whatever the machine, and
 * computes the frequency tables of fixed-resolution data. The scalar reads all end in readBytes,
 * which checks what is left before it copies and moves the position, so a failed read leaves the
 * position where it was. Floats and doubles are written as bit patterns through writeInt32, so
 * both sides agree on the layout.
 */
#include "traces/TraceFileBytes.h"

#include <cmath>
#include <cstring>

bool TraceFileReader::seek (int64_t offset) noexcept
{
    if (offset < 0 || offset > length)
        return false;
    position = offset;
    return true;
}

// Dividing the space left replaces a product that could overflow. With 100 bytes, offset 20 and
// items of 8, 80 / 8 allows 10 items and refuses 11; the earlier tests keep the divisor positive.
bool TraceFileReader::fits (int64_t offset, int64_t count, int64_t itemSize) const noexcept
{
    // Counts come from files: keep every product inside 64 bits before comparing.
    if (offset < 0 || count < 0 || itemSize <= 0 || offset > length || count > (length - offset) / itemSize)
        return false;
    return true;
}

bool TraceFileReader::readBytes (void* out, int64_t count) noexcept
{
    if (! has (count))
        return false;
    if (count > 0)
        std::memcpy (out, bytes + position, (size_t) count);
    position += count;
    return true;
}

bool TraceFileReader::readInt32 (int32_t& value) noexcept
{
    uint8_t b[4];
    if (! readBytes (b, 4))
        return false;
    // Each byte is widened to unsigned first, so that a set top bit is not shifted into the sign
    // of an int. Bytes 01 02 00 00 give 513.
    value = (int32_t) ((uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24));
    return true;
}

bool TraceFileReader::readUInt16 (uint16_t& value) noexcept
{
    uint8_t b[2];
    if (! readBytes (b, 2))
        return false;
    value = (uint16_t) (b[0] | (b[1] << 8));
    return true;
}

bool TraceFileReader::readUInt32 (uint32_t& value) noexcept
{
    int32_t v = 0;
    if (! readInt32 (v))
        return false;
    value = (uint32_t) v;
    return true;
}

bool TraceFileReader::readInt64 (int64_t& value) noexcept
{
    uint32_t low = 0, high = 0;
    // All 8 bytes are checked first; otherwise a block ending after 4 would consume the low half
    // and then fail.
    if (! has (8) || ! readUInt32 (low) || ! readUInt32 (high))
        return false;
    value = (int64_t) (((uint64_t) high << 32) | low);
    return true;
}

bool TraceFileReader::readFloat (float& value) noexcept
{
    uint32_t bits = 0;
    if (! readUInt32 (bits))
        return false;
    std::memcpy (&value, &bits, 4);
    return true;
}

bool TraceFileReader::readDoubles (double* out, int64_t count) noexcept
{
    // Covers the whole run, which is why the loop can ignore the result of each read; on failure
    // nothing has been written to out.
    if (! fits (position, count, 8))
        return false;
    for (int64_t i = 0; i < count; ++i)
    {
        uint32_t low = 0, high = 0;
        readUInt32 (low);
        readUInt32 (high);
        const uint64_t bits = ((uint64_t) high << 32) | low;
        std::memcpy (out + i, &bits, 8);
    }
    return true;
}

bool TraceFileReader::readFloats (float* out, int64_t count) noexcept
{
    if (! fits (position, count, 4))
        return false;
    for (int64_t i = 0; i < count; ++i)
        readFloat (out[i]);
    return true;
}

bool TraceFileReader::readText (juce::String& text, int width)
{
    if (width < 1 || ! has (width))
        return false;
    const auto* start = reinterpret_cast<const char*> (bytes + position);
    int used = 0;
    while (used < width && start[used] != 0)
        ++used;
    if (juce::CharPointer_UTF8::isValidString (start, used))
    {
        text = juce::String::fromUTF8 (start, used);
    }
    else
    {
        text.clear();
        // Byte E9 becomes U+00E9; the cast to uint8_t keeps bytes from 80 up from turning negative
        // where char is signed.
        for (int i = 0; i < used; ++i)
            text << juce::String::charToString ((juce::juce_wchar) (uint8_t) start[i]);
    }
    // The full width is consumed wherever the zero byte stood, so that the next field starts at
    // its fixed place.
    position += width;
    return true;
}

//==============================================================================
void TraceFileWriter::writeInt32 (int32_t value)
{
    const auto v = (uint32_t) value;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((uint8_t) (v >> shift));
}

void TraceFileWriter::writeFloat (float value)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, 4);
    writeInt32 ((int32_t) bits);
}

void TraceFileWriter::writeDouble (double value)
{
    uint64_t bits = 0;
    std::memcpy (&bits, &value, 8);
    writeInt32 ((int32_t) (uint32_t) bits);
    writeInt32 ((int32_t) (uint32_t) (bits >> 32));
}

void TraceFileWriter::writeDoubles (const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        writeDouble (values[i]);
}

void TraceFileWriter::writeFloats (const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        writeFloat (values[i]);
}

void TraceFileWriter::writeZeros (int count)
{
    bytes.insert (bytes.end(), (size_t) juce::jmax (0, count), (uint8_t) 0);
}

void TraceFileWriter::writeText (const juce::String& text, int width)
{
    // Keeps one byte for the terminating zero: "abc" in a width of 8 gives 3 text bytes and 5
    // zeros.
    const auto cut = truncateUtf8 (text, width - 1);
    const auto* utf8 = cut.toRawUTF8();
    const auto used = (int) std::strlen (utf8);
    bytes.insert (bytes.end(), utf8, utf8 + used);
    writeZeros (width - used);
}

juce::String truncateUtf8 (const juce::String& text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    const auto* utf8 = text.toRawUTF8();
    auto used = (int) std::strlen (utf8);
    if (used <= maxBytes)
        return text;
    // utf8[used] is now the first byte left out. For the bytes 61 C3 A9 cut to 2, that is A9, a
    // continuation byte, so used falls to 1 and only "a" remains.
    used = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (used > 0 && (((uint8_t) utf8[used]) & 0xC0) == 0x80)
        --used;
    return juce::String::fromUTF8 (utf8, used);
}

//==============================================================================
std::vector<float> fixedResolutionFrequencies (int points, float sampleRate)
{
    std::vector<float> f;
    if (points == 161)
    {
        // 16 per octave ending at 22050 Hz, rounded to 0.1 Hz.
        for (int i = 0; i < points; ++i)
            f.push_back ((float) (std::round (22050.0 * std::pow (2.0, (i - 160) / 16.0) * 10.0) / 10.0));
        return f;
    }
    if (points != 241)
        return f;

    // Linear steps of rate / 32768 from bin 8 (4 at 96 kHz) up to where a 24th of an octave
    // grows wider than that step; from there logarithmic, anchored at half the rate (at
    // 24000 Hz, entry 215, for 96 kHz).
    const bool high = sampleRate > 50000.0f;
    const double rate = sampleRate > 0.0f ? sampleRate : 48000.0;
    const double step = rate / 32768.0;
    const double anchor = high ? rate / 4.0 : rate / 2.0;
    const int anchorIndex = high ? 215 : 240;
    // Both choices start at 11.72 Hz: 8 steps of 1.4648 Hz at 48000 Hz, 4 steps of 2.9297 Hz at
    // 96000 Hz.
    const int firstBin = high ? 4 : 8;
    bool logarithmic = false;
    for (int i = 0; i < points; ++i)
    {
        const double logValue = anchor * std::pow (2.0, (i - anchorIndex) / 24.0);
        const double linearValue = (firstBin + i) * step;
        // Once set, the flag stays set. At 48000 Hz entry 27 is still linear at 51.27 Hz; entry
        // 28, at 52.62 Hz, is the first whose logarithmic gap (1.498 Hz) reaches the step of
        // 1.4648 Hz.
        logarithmic = logarithmic || logValue * (1.0 - std::pow (2.0, -1.0 / 24.0)) >= step;
        f.push_back ((float) (logarithmic ? logValue : linearValue));
    }
    return f;
}

juce::String fixedResolutionLabel (int points)
{
    if (points == 161)
        return "FPPO16";
    if (points == 241)
        return "FPPO24";
    return {};
}
