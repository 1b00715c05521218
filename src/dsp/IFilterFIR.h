#pragma once

#include "dsp/BiquadCoefficients.h"

#include <juce_core/juce_core.h>

#include <vector>

/** A second-order section with the frequency and sample rate it was designed for. */
struct DesignedSection
{
    BiquadCoefficients coefficients;
    float frequency = 0, sampleRate = 0;
};

/** Base of the block filters of the impulse analysis: each filters a whole buffer at once from
    zero state (despite the family's name, with recursive second-order sections). Not locked:
    one analysis run uses a filter at a time. */
class IFilterFIR
{
public:
    virtual ~IFilterFIR() = default;

    /** Filters count samples of in into out (distinct arrays). */
    virtual bool process (const double* in, double* out, int count) = 0;

    virtual bool hasSampleRate() const { return sampleRate > 0; }
    virtual float getFrequency() const { return frequency; }
    virtual void setFrequency (float f) { frequency = f; }
    virtual bool hasFrequency() const { return frequency > 0; }
    virtual int getTag() const { return tag; }
    virtual void setTag (int t) { tag = t; }
    virtual juce::String getName() const { return name.isEmpty() ? juce::String ("FIRFilter") : name; }
    /** Frequency and rate known, and every section designed for them. */
    virtual bool isDesignCurrent() const;

    float getSampleRate() const { return sampleRate; }
    void setSampleRate (float rate) { sampleRate = rate; }

    /** Runs one section over count samples from zero state: y[0] = b0 x[0],
        y[1] = b0 x[1] + b1 x[0] - a1 y[0], then the full recursion. in and out distinct. */
    static void runSection (const BiquadCoefficients& s, const double* in, double* out, int count) noexcept;

protected:
    IFilterFIR (const juce::String& filterName, float f, float rate) : name (filterName), frequency (f), sampleRate (rate) {}

    int tag = -1;
    juce::String name;
    float frequency = 0, sampleRate = 0;
    std::vector<double> work;
    std::vector<DesignedSection> sections;
};
