/*
 * Checks the conversion between interleaved little-endian stereo PCM frames and one float buffer
 * per channel, in both directions at 16 and 24 bits. Two tables first pin single frames to known
 * values, one table for readFrames and one for writeFrames; a round trip then reads long code
 * sweeps and writes them back; the last test covers null channels and other depths. Full scale is
 * 32767 or 8388607, so 1.0 is the highest code and -1.0 its negative.
 */
#include "audio/WaveSamples.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
struct InputCase
{
    int bitDepth;
    std::vector<unsigned char> frame;   // left then right
    float left, right;
};

TEST (WaveSamples, InputCodesBecomeSamples)
{
    // Expected floats are divided in double and narrowed once, because the comparison below is
    // exact. The bytes 56 34 12 read as 0x123456, or 1193046 of 8388607.
    const InputCase cases[] = {
        { 16, { 0xff, 0x7f, 0x00, 0x80 }, 1.0f, -1.0f },                       // +full scale; -32768 limited
        { 16, { 0x01, 0x80, 0x00, 0x00 }, -1.0f, 0.0f },                       // -32767
        { 16, { 0x01, 0x00, 0xff, 0xff }, (float) (1 / 32767.0), (float) (-1 / 32767.0) },
        { 24, { 0xff, 0xff, 0x7f, 0x00, 0x00, 0x80 }, 1.0f, -1.0f },           // three bytes, little-endian
        { 24, { 0x01, 0x00, 0x80, 0x00, 0x00, 0x00 }, -1.0f, 0.0f },           // -8388607
        { 24, { 0x01, 0x00, 0x00, 0xff, 0xff, 0xff }, (float) (1 / 8388607.0), (float) (-1 / 8388607.0) },
        { 24, { 0x56, 0x34, 0x12, 0x00, 0x01, 0x00 }, (float) (0x123456 / 8388607.0), (float) (0x100 / 8388607.0) },
    };

    for (const auto& c : cases)
    {
        // 99 lies outside the range of a sample, so a channel that readFrames leaves unwritten
        // fails.
        float left = 99.0f, right = 99.0f;
        WaveSamples::readFrames (c.frame.data(), c.bitDepth, 1, &left, &right);
        EXPECT_EQ (left, c.left) << c.bitDepth << "-bit";
        EXPECT_EQ (right, c.right) << c.bitDepth << "-bit";
    }
}

struct OutputCase
{
    int bitDepth;
    float left, right;
    std::vector<unsigned char> frame;
};

TEST (WaveSamples, SamplesBecomeLimitedRoundedCodes)
{
    // In 24 bits -0x123456 is 0x1000000 - 0x123456 = 0xedcbaa, stored as aa cb ed.
    const OutputCase cases[] = {
        { 16, 1.0f, -1.0f, { 0xff, 0x7f, 0x01, 0x80 } },
        { 16, 1.5f, -1.5f, { 0xff, 0x7f, 0x01, 0x80 } },                      // limited, never -32768
        { 16, 0.0f, (float) (-1 / 32767.0), { 0x00, 0x00, 0xff, 0xff } },
        { 16, (float) (0.4 / 32767.0), (float) (0.6 / 32767.0), { 0x00, 0x00, 0x01, 0x00 } },   // nearest
        { 24, 1.0f, -1.0f, { 0xff, 0xff, 0x7f, 0x01, 0x00, 0x80 } },
        { 24, 1.5f, -7.0f, { 0xff, 0xff, 0x7f, 0x01, 0x00, 0x80 } },
        { 24, (float) (0x123456 / 8388607.0), (float) (-0x123456 / 8388607.0), { 0x56, 0x34, 0x12, 0xaa, 0xcb, 0xed } },
    };

    for (const auto& c : cases)
    {
        // No expected byte is 0x5a, so a byte left unwritten shows in the comparison.
        std::vector<unsigned char> frame (c.frame.size(), 0x5a);
        WaveSamples::writeFrames (&c.left, &c.right, c.bitDepth, 1, frame.data());
        EXPECT_EQ (frame, c.frame) << c.bitDepth << "-bit " << c.left << " " << c.right;
    }
}

TEST (WaveSamples, EveryCodeSurvivesTheRoundTrip)
{
    for (const int bitDepth : { 16, 24 })
    {
        const int fullScale = bitDepth == 16 ? 32767 : 8388607;
        const int bytes = bitDepth / 8;
        const int step = bitDepth == 16 ? 1 : 61;   // 24 bit: a prime stride through all codes

        std::vector<unsigned char> frames, written;
        int frameCount = 0;

        // The lowest code of each depth, such as -32768, is left out: it reads as -1.0 and would
        // be written as -32767. At 24 bits the left sweep stops at 8388589, 18 short of full
        // scale, but the right channel holds +8388607 in the first frame.
        for (long code = -fullScale; code <= fullScale; code += step, ++frameCount)
            for (int channel = 0; channel < 2; ++channel)
                for (int byte = 0; byte < bytes; ++byte)
                    frames.push_back ((unsigned char) (((channel == 0 ? code : -code) >> (8 * byte)) & 0xff));

        std::vector<float> left ((size_t) frameCount), right ((size_t) frameCount);
        WaveSamples::readFrames (frames.data(), bitDepth, frameCount, left.data(), right.data());

        written.resize (frames.size());
        WaveSamples::writeFrames (left.data(), right.data(), bitDepth, frameCount, written.data());
        // Exact equality can hold because a float has 24 significant bits, which keeps its error
        // below half a code.
        EXPECT_EQ (written, frames) << bitDepth << "-bit";
    }
}

TEST (WaveSamples, MissingChannelsAndUnknownDepths)
{
    // Reading skips a channel without destination; writing fills it with silence.
    const std::array<unsigned char, 12> frames { 0x01, 0x00, 0x00, 0x02, 0x00, 0x00,
                                                 0x03, 0x00, 0x00, 0x04, 0x00, 0x00 };
    std::array<float, 2> right { 9.0f, 9.0f };
    WaveSamples::readFrames (frames.data(), 24, 2, nullptr, right.data());
    EXPECT_EQ (right[0], (float) (2 / 8388607.0));
    EXPECT_EQ (right[1], (float) (4 / 8388607.0));

    const std::array<float, 2> left { 1.0f, -1.0f };
    std::array<unsigned char, 8> written;
    written.fill (0x5a);
    WaveSamples::writeFrames (left.data(), nullptr, 16, 2, written.data());
    EXPECT_EQ (written, (std::array<unsigned char, 8> { 0xff, 0x7f, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00 }));

    // Another bit depth converts nothing.
    std::array<float, 2> untouched { 9.0f, 9.0f };
    // One 32-bit stereo frame takes 8 of the 12 bytes.
    WaveSamples::readFrames (frames.data(), 32, 1, untouched.data(), untouched.data() + 1);
    EXPECT_EQ (untouched, (std::array<float, 2> { 9.0f, 9.0f }));

    written.fill (0x5a);
    WaveSamples::writeFrames (left.data(), left.data(), 8, 2, written.data());
    EXPECT_EQ (written[0], 0x5a);
}
}
