#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace vantor::test
{
/** Sample i of the reference noise of tools/fixtures/spl_noise_reference.py: a 32-bit integer
    hash of the index, uniform in [-0.5, 0.5). */
inline float referenceNoise (std::uint64_t i)
{
    std::uint64_t h = (i * 2654435761u) & 0xffffffffu;
    h ^= h >> 15;
    h = (h * 0x2c1b3c6du) & 0xffffffffu;
    h ^= h >> 12;
    h = (h * 0x297a2d39u) & 0xffffffffu;
    h ^= h >> 15;
    return (float) ((double) (h >> 8) / 16777216.0 - 0.5);
}

/** The reference levels of the noise ("Z1" ... "A2"), read from the checked-in file. */
inline std::map<juce::String, double> readNoiseReference (const juce::File& file)
{
    std::map<juce::String, double> values;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        const auto key = line.upToFirstOccurrenceOf (" ", false, false);
        if (key.isNotEmpty() && key != "first")
            values[key] = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
    }
    return values;
}

/** count samples of a sine of that frequency and amplitude at the rate, from phase 0 at start. */
inline std::vector<float> sine (int count, double frequency, double rate, float amplitude, std::int64_t start = 0)
{
    std::vector<float> samples ((size_t) count);
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * frequency * (double) (start + i) / rate);
    return samples;
}
}
