/*
 * Checks the conversion between FFT sizes and their short labels in both directions, and the
 * longer label that adds the frame's duration when the rate allows it.
 */
#include "dsp/FftSizeLabels.h"

#include <gtest/gtest.h>

TEST (FftSizeLabels, ToAndFromText)
{
    struct Case { int size; const char* text; };
    const Case cases[] = { { 1, "MTW" }, { 512, "512" }, { 128, "128" }, { 1024, "1k" }, { 16384, "16k" }, { 524288, "512k" } };
    for (const auto& c : cases)
        EXPECT_EQ (fftSizeToString (c.size), juce::String (c.text));

    struct Parse { const char* text; bool ok; int size; };
    const Parse parses[] = { { "16k", true, 16384 }, { "16384", true, 16384 }, { "MTW", true, 1 }, { "1", true, 1 },
                             { "512", true, 512 }, { "512k", true, 524288 }, { "1000", false, 0 }, { "1M", false, 0 },
                             { "", false, 0 }, { "64", false, 0 } };
    for (const auto& p : parses)
    {
        // A sentinel no parse can yield: rejected text must leave the caller's size untouched.
        // Being a number is not enough, as "1000" and "64" are refused.
        int size = -7;
        EXPECT_EQ (fftSizeFromString (p.text, size), p.ok) << p.text;
        EXPECT_EQ (size, p.ok ? p.size : -7) << p.text;
    }
}

TEST (FftSizeLabels, LabelsWithFrameLength)
{
    EXPECT_EQ (fftSizeLabel (16384, 48000), "16k / 341 ms");
    // Milliseconds are cut, not rounded: 1000 samples at 48 kHz last 20.83 ms. The size stays in
    // full since it is no multiple of 1024.
    EXPECT_EQ (fftSizeLabel (1000, 48000), "1000 / 20 ms");
    EXPECT_EQ (fftSizeLabel (16384, 0), "16k");
    EXPECT_EQ (fftSizeLabel (1, 0), "1");
    EXPECT_EQ (fftSizeLabel (512, 44100), "512 / 11 ms");
    EXPECT_EQ (fftSizeLabel (65536, 96000), "64k / 682 ms");
    // A rate under 1 kHz has no whole kilohertz to divide by: only the size.
    EXPECT_EQ (fftSizeLabel (16384, 500), "16k");
}
