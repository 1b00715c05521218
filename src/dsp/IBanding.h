#pragma once

#include "dsp/IBands.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Turns a per-bin power spectrum into fractional-octave band powers.

    Configure the FFT size, sample rate and frequency range (in any order; the band set is
    rebuilt when all are known and one changed, which costs a walk over every bin), then apply
    each frame: one multiply-add per band entry, no allocation. One thread applies a given
    object at a time; each holder keeps its own clone. */
class IBanding
{
public:
    virtual ~IBanding() = default;

    virtual std::unique_ptr<IBanding> clone() const = 0;
    virtual int getFftSize() const = 0;
    /** False for n <= 0. */
    virtual bool setFftSize (int n) = 0;
    virtual float getSampleRate() const = 0;
    /** False unless rate > 0. */
    virtual bool setSampleRate (float rate) = 0;
    /** False unless 1 <= low < high. */
    virtual bool setFrequencyRange (float low, float high) = 0;
    virtual void getFrequencyRange (float& low, float& high) const = 0;
    /** All four at once; false unless fftSize > 0, sampleRate > 0 and 0 < low < high. */
    virtual bool configure (int fftSize, float sampleRate, float low, float high) = 0;
    /** 3..8 for 1, 3, 6, 12, 24, 48; 0 for anything else. */
    virtual int getMenuId() const = 0;
    /** "Oct", "1/3", ... "1/48", or "". */
    virtual juce::String getName() const = 0;

    /** Bands the power spectrum values[0 .. count - 1] (linear power per bin) and returns the
        band set holding the band powers, or null when frequencies is null, count < 2 or there
        are no bands (the band values are cleared first in any case). */
    virtual const IBands* apply (const float* frequencies, float maxFrequency, const double* values, int count) = 0;
};

/** Menu type 3..8: a 1/1, 1/3, 1/6, 1/12, 1/24 or 1/48 octave banding; null for any other. */
std::unique_ptr<IBanding> createBanding (int type);
