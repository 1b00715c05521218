#pragma once

#include "dsp/DspKit.h"
#include "dsp/OptionNames.h"

#include <juce_core/juce_core.h>

#include <algorithm>

/** What every result record of a math module carries: who it belongs to, how it was made and
    its frequency axis. CDataSetSpectrum and CDataSetResponse add their arrays.

    A module thread makes one record per frame, fills it and publishes it through a shared
    pointer; from then on the record is only read (several readers may hold it at once). The
    frequency axis has binCount floats, f[0] = 0 and f[k] = k * binWidth (or the merged axis
    of the multi-time-window mode), and is allocated zeroed with the record. */
class CDataSet
{
public:
    CDataSet (const juce::String& referenceName, int referenceChannel,
              const juce::String& measurementName, int measurementChannel, int binCount);

    int getBinCount() const noexcept { return binCount; }

    /** binCount floats, or null when memory ran out. */
    float* getFrequencies() noexcept { return frequencies.get(); }
    const float* getFrequencies() const noexcept { return frequencies.get(); }
    /** Copies count values into the frequency axis, only when there is one, values is not null
        and count is the bin count; otherwise nothing changes. */
    void copyArray (const float* values, int count) noexcept;
    /** The averager's name that made the data ("None" when none did). */
    juce::String getAveragingName() const { return averagingName; }

    const int binCount;
    const int referenceChannel;         // -1 for a spectrum
    const int measurementChannel;
    const juce::String referenceName;   // empty for a spectrum
    const juce::String measurementName;
    int bitDepth = 0;
    float binWidth = 0.0f;              // Hz: rate / n
    float sampleRate = 0.0f;            // Hz
    float value = 0.0f;                 // spectrum: the delay in ms; transfer function: the threshold in dB
    juce::String averagingName { OptionNames::averagingNone };
    juce::String fftSizeLabel;
    int fftSize = 0;
    int windowType = 0;
    juce::int64 time = 0;               // ms when made

protected:
    /** A zeroed array of count elements allocated when first asked for; null when memory ran
        out or count < 1. */
    template <typename T>
    static T* allocateOnFirstUse (vantor::kit::AlignedArray<T>& array, int count) noexcept
    {
        if (! array && array.reset (count))
            std::fill (array.get(), array.get() + count, T {});
        return array.get();
    }

private:
    vantor::kit::AlignedArray<float> frequencies;

    JUCE_DECLARE_NON_COPYABLE (CDataSet)
};
