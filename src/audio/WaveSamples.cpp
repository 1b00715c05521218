/*
 * Converts packed stereo frames to two float channels and back. The public functions choose the
 * sample width and its matching full scale once per call; the template loops then handle one frame
 * at a time, reading through readCode and toSample and writing through toCode and writeCode.
 */
#include "audio/WaveSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double fullScale16 = 32767.0;
constexpr double fullScale24 = 8388607.0;

// The sign has to be restored from the top bit. For 16 bits the cast to int16_t does it: FF FF
// gives -1. For 24 bits the bytes go into the upper part of the word and the right shift copies
// the sign down: 00 00 80 becomes 0x80000000 and then -8388608.
template <int bytes>
int32_t readCode (const unsigned char* p) noexcept
{
    if constexpr (bytes == 2)
        return (int16_t) (uint16_t) (p[0] | (p[1] << 8));
    else
        return (int32_t) ((uint32_t) p[0] << 8 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 24) >> 8;
}

template <int bytes>
void writeCode (int32_t code, unsigned char* p) noexcept
{
    // Only the low bytes are stored; toCode keeps the code within the width, so nothing is lost.
    // In 24 bits, -1 is written as FF FF FF.
    p[0] = (unsigned char) (code & 0xff);
    p[1] = (unsigned char) ((code >> 8) & 0xff);

    if constexpr (bytes == 3)
        p[2] = (unsigned char) ((code >> 16) & 0xff);
}

float toSample (int32_t code, double fullScale) noexcept
{
    // -32768 / 32767 is slightly below -1, hence the limit; the positive end reaches exactly 1.
    return (float) std::max (-1.0, code / fullScale);
}

// Rounded in double: a float sample times 8388607 would lose the last code.
int32_t toCode (float sample, double fullScale) noexcept
{
    const double limited = std::clamp ((double) sample, -1.0, 1.0);
    // Halves round away from zero: 0.5 in 16 bits is 16383.5 and becomes 16384.
    return (int32_t) std::lround (limited * fullScale);
}

template <int bytes>
void readAll (const unsigned char* frames, int frameCount, float* left, float* right, double fullScale) noexcept
{
    // The step is a whole frame, 4 or 6 bytes, even when a channel is skipped.
    for (int i = 0; i < frameCount; ++i, frames += 2 * bytes)
    {
        if (left != nullptr)
            left[i] = toSample (readCode<bytes> (frames), fullScale);

        if (right != nullptr)
            right[i] = toSample (readCode<bytes> (frames + bytes), fullScale);
    }
}

template <int bytes>
void writeAll (const float* left, const float* right, int frameCount, unsigned char* frames, double fullScale) noexcept
{
    for (int i = 0; i < frameCount; ++i, frames += 2 * bytes)
    {
        writeCode<bytes> (left != nullptr ? toCode (left[i], fullScale) : 0, frames);
        writeCode<bytes> (right != nullptr ? toCode (right[i], fullScale) : 0, frames + bytes);
    }
}
}

void WaveSamples::readFrames (const unsigned char* frames, int bitDepth, int frameCount, float* left, float* right) noexcept
{
    if (bitDepth == 16)
        readAll<2> (frames, frameCount, left, right, fullScale16);
    else if (bitDepth == 24)
        readAll<3> (frames, frameCount, left, right, fullScale24);
}

void WaveSamples::writeFrames (const float* left, const float* right, int bitDepth, int frameCount, unsigned char* frames) noexcept
{
    if (bitDepth == 16)
        writeAll<2> (left, right, frameCount, frames, fullScale16);
    else if (bitDepth == 24)
        writeAll<3> (left, right, frameCount, frames, fullScale24);
}
