#pragma once

#include "dsp/DspKit.h"
#include "dsp/ISmoothing.h"

/** 1/N-octave smoothing: a one-pole filter run forwards and then backwards across the bins
    (zero phase), whose coefficient makes its width a fixed fraction of an octave at every
    frequency. Bins holding the no-value marker are skipped and bridged. Two multiply-adds per
    bin; the coefficients are computed once per fraction and frequency axis. */
class CSmoothingFractionalOctave : public ISmoothing
{
public:
    explicit CSmoothingFractionalOctave (int fraction);

    bool smooth (double* values, int count) override;
    std::unique_ptr<ISmoothing> clone() const override;
    int getFraction() const override;
    void setFraction (int fraction) override;
    void prepareForFrequencies (const float* frequencies, int count) override;
    int getMenuId() const override;
    juce::String getName() const override;

    /** The coefficient of bin i (0 when not prepared); what the smoothing mixes in per step. */
    float getCoefficient (int bin) const;

private:
    void computeCoefficients();

    juce::CriticalSection lock;
    int fraction = 0;
    bool dirty = true;
    int count = 0;
    vantor::kit::AlignedArray<float> coefficients, frequencies;
    float bandwidth = 0.0f;
};
