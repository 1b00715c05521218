#pragma once

/*  Conversion between the wave layer's packed stereo frames and float channel buffers.

    A frame is the left sample then the right sample, each a signed little-endian integer:
    16 bits, or 24 bits in three bytes. Full scale is symmetric: a code is divided by 32767
    (8388607) on input and the negative extreme is limited to -1.0; on output a sample is
    limited to -1 … 1, multiplied by the same number and rounded to the nearest code, so
    -32768 (-8388608) is never written. Every code read and written back comes out
    unchanged.

    Plain loops over the frames: no allocation, no lock (audio threads). */
namespace WaveSamples
{
/** Reads frames into the two channel buffers; a null buffer skips that channel. With a bit
    depth other than 16 or 24 nothing is converted. */
void readFrames (const unsigned char* frames, int bitDepth, int frameCount, float* left, float* right) noexcept;

/** Writes frames from the two channel buffers; a null buffer writes silence for that
    channel. With a bit depth other than 16 or 24 nothing is written. */
void writeFrames (const float* left, const float* right, int bitDepth, int frameCount, unsigned char* frames) noexcept;
}
