#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A streaming frequency-weighting filter of a sound-level meter ("A", "B", "C"): filters
    blocks in place, carrying its state from block to block, and redesigns (clearing the
    state) when the sample rate changes. Allocation-free and lock-free; one level-assessment
    thread owns it. */
class IFilter
{
public:
    virtual ~IFilter() = default;

    /** Filters samples[0][0 .. count) in place; nothing unless sampleRate > 0, the array exists
        and count > 0. Level-assessment thread. */
    virtual void process (double sampleRate, double* const* samples, int count) noexcept = 0;

    const juce::String& getName() const noexcept { return name; }

protected:
    explicit IFilter (const juce::String& filterName) : name (filterName) {}

    /** True when the rate changed since the last block (remembered now). */
    bool rateChanged (double sampleRate) noexcept
    {
        if (sampleRate == lastSampleRate)
            return false;
        lastSampleRate = sampleRate;
        return true;
    }

    double lastSampleRate = 0;
    juce::String name;
};

/** 2 gives a new A-weighting filter, 4 a C-weighting filter; anything else null (unweighted). */
std::unique_ptr<IFilter> createWeightingFilter (int type);
