#pragma once

#include "dsp/COctaveBands.h"
#include "dsp/IBanding.h"

/** Fractional-octave banding over a COctaveBands set, whose bands carry the weighted FFT bins
    that feed them (a band narrower than a bin still receives its share). */
class CBandingFractionalOctave : public IBanding
{
public:
    CBandingFractionalOctave() = default;

    /** Stores b of the 1/b-octave bands and rebuilds; always true. */
    bool setFraction (int fraction);

    std::unique_ptr<IBanding> clone() const override;
    int getFftSize() const override;
    bool setFftSize (int n) override;
    float getSampleRate() const override;
    bool setSampleRate (float rate) override;
    bool setFrequencyRange (float low, float high) override;
    void getFrequencyRange (float& low, float& high) const override;
    bool configure (int fftSize, float sampleRate, float low, float high) override;
    int getMenuId() const override;
    juce::String getName() const override;
    const IBands* apply (const float* frequencies, float maxFrequency, const double* values, int count) override;

private:
    void rebuild();

    juce::CriticalSection lock;
    int fraction = 0, fftSize = 0;
    float sampleRate = 0, lowFrequency = 0, highFrequency = 0;
    COctaveBands bands;
};
