#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One data reply of a server: the current data of one measurement.

    Up to four arrays of `count` values, filled from the reply's float blocks in order
    (frequencies in Hz, levels or magnitudes in dB, phases in degrees, coherences); an array
    the reply did not carry is empty. A level equal to invalidValue marks a missing point. */
struct RemoteTraceData
{
    juce::int64 timestamp = 0;
    int count = 0;
    std::vector<float> frequencies, levels, phases, coherences;
    float invalidValue = 999999.0f;

    /** The array of a block index 0 to 3, in the order above. */
    std::vector<float>& array (int index)
    {
        switch (index)
        {
            case 0:  return frequencies;
            case 1:  return levels;
            case 2:  return phases;
            default: return coherences;
        }
    }
};
