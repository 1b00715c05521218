#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Per-bin smoothing of an array (a level in dB, a real or imaginary part, a coherence) in
    place. Prepared once for the frequency axis of the arrays it will smooth; then allocation-
    free. Each object locks itself, so one thread may smooth while another reconfigures it. */
class ISmoothing
{
public:
    virtual ~ISmoothing() = default;

    /** Smooths count values in place; false (unchanged) unless prepared for exactly count bins. */
    virtual bool smooth (double* values, int count) = 0;
    virtual std::unique_ptr<ISmoothing> clone() const = 0;
    virtual int getFraction() const = 0;
    /** Ignored for fraction <= 0. */
    virtual void setFraction (int fraction) = 0;
    virtual void prepareForFrequencies (const float* frequencies, int count) = 0;
    /** 2..7 for 1, 3, 6, 12, 24, 48; 1 for anything else (no smoothing). */
    virtual int getMenuId() const = 0;
    /** "Octave", "1/3 Oct", ... "1/48 Oct", or "None". */
    virtual juce::String getName() const = 0;
};

/** Menu type 2..7: a fractional-octave smoothing of 1, 3, 6, 12, 24, 48; null for any other. */
std::unique_ptr<ISmoothing> createSmoothing (int type);
