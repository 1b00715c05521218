#pragma once

#include "dsp/DspKit.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Base of the bin-by-bin averagers of the math modules (spectra, cross spectra, transfer
    functions, levels).

    A frame of n bins goes in with addFrame; the result holds the average per bin. A bin whose
    input is the no-value marker 1234.5678 is left out of that frame, and a bin that never got a
    value keeps the marker, so readers can tell it apart (hasValueAt).

    Use: build a prototype with createAverage, give each module its own clone, feed it from the
    module thread. addFrame allocates only when the number of bins changes. The result is read
    under the averager's lock, which getResult holds only while it runs. */
class IAverage
{
public:
    virtual ~IAverage() = default;

    /** A new averager of the same kind and length, reset. */
    virtual std::unique_ptr<IAverage> clone() const = 0;
    virtual juce::String getName() const = 0;
    /** The item id of the averaging choice in the user interface; 0 for a length without one. */
    virtual int getMenuId() const = 0;

    /** Every result value becomes the marker and the kind's history is cleared. */
    virtual void reset();

    /** Adds one frame of n bins (frequencies: the bins' frequencies in Hz, may be null);
        nothing happens for a null array or n < 1. */
    virtual void addFrame (const double* values, int n, const float* frequencies) = 0;

    /** Adds one frame to each of count averagers of one kind whose inputs hold the marker in the
        same bins (the products of one spectrum): as addFrame on each, in one pass over the bins
        for all where the kind has one (FIFO averages of one length). */
    static void addFrames (IAverage* const averagers[], const double* const values[], int count, int n, const float* frequencies);

    /** False only when there is a result, 0 <= bin < its length and the bin holds the marker. */
    virtual bool hasValueAt (int bin) const;

    /** Makes the result n long, all markers, when it has another length or none; false for n < 1
        or when memory ran out (the result is then absent). */
    bool ensureResult (int n);

    /** The result array (null before the first frame); callers copy it. */
    const double* getResult() const;
    int getResultCount() const;

protected:
    IAverage() = default;

    /** addFrames in one pass, called on the first of the averagers: false when they cannot take
        one (other kinds or lengths), and the frames are then added one by one. */
    virtual bool addFramesTogether (IAverage* const averagers[], const double* const values[], int count, int n);

    /** Per-bin frame counters: made n long and zero when their length differs; false when
        memory ran out. */
    static bool ensureCounters (vantor::kit::AlignedArray<int>& counters, int n);
    static void clearCounters (vantor::kit::AlignedArray<int>& counters);

    juce::CriticalSection lock;
    vantor::kit::AlignedArray<double> result;
    int count = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (IAverage)
};

/** The averager of a setting index: 0..3 FIFO of 2, 4, 8, 16 frames; 4..13 the two-stage
    exponential of 1..10 seconds (24 frames each); 14 "Fast"; 15 "Slow"; 16 "Inf".
    Null for any other index. */
std::unique_ptr<IAverage> createAverage (int index);
