#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** An impulse response as a mono audio file: written as WAV with broadcast-wave metadata,
    read from WAV or AIFF. Writing goes to a temporary file in the target's folder that then
    replaces the target, so a failed write keeps the previous file. Reading checks the header
    against the file's size and a length bound before it allocates, and reads channel 0 in
    blocks through the framework's conversion to float (so 32-bit files, which are IEEE float,
    read right). Any thread; no state. */
namespace ImpulseWavFile
{
    /** The longest impulse read: the recording limit, 5,242,880 samples. */
    constexpr juce::int64 maxSamples = 5242880;
    /** The sample rates read and written: beyond what audio interfaces offer a header is
        damaged (and the framework's writer overflows on rates of billions). */
    constexpr double minSampleRate = 1000.0, maxSampleRate = 768000.0;

    /** Samples in -1..1 written at 16 or 24 bits as integers (x times 2147483647, rounded half to
        even, reduced by the writer), at 32 bits as floats clamped to -1..1. False for a rate
        outside minSampleRate..maxSampleRate, when the folder cannot be written, the writer
        refuses the format or a write fails. */
    bool write (const juce::File& file, const double* samples, int count, double sampleRate, int bitDepth,
                const juce::StringPairArray& metadata);

    struct Contents
    {
        std::vector<double> samples;   // channel 0
        double sampleRate = 0.0;
        int bitDepth = 0;
        juce::StringPairArray metadata;
    };

    /** False for a file that is not WAV or AIFF, claims more than maxSamples frames or more
        data than it holds, has a chunk larger than the file, a rate outside
        minSampleRate..maxSampleRate, or fails to read. */
    bool read (const juce::File& file, Contents& out);

    /** The 32-bit integer of a sample as stored before the writer reduces it to the depth. */
    int toInt32 (double sample) noexcept;
}
