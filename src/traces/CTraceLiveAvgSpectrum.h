#pragma once

#include "engine/CLiveAvgSpectrum.h"
#include "traces/CTraceSpectrum.h"

#include <memory>

/** The trace of a spectrum live average, kind 4: the mean of several running spectrum
    measurements (CLiveAvgSpectrum) shown with everything a spectrum trace offers (weighting,
    fractional-octave bands). There is no peak hold, and hasData is always false.

    A live trace (origin 1) shares the average of its averaged measurement: each update makes
    the average recombine its contributors' newest data sets and takes the result as a data set
    of its own (averaged = the mean of the averaged levels, instantaneous = the mean of the
    instantaneous levels, both as powers), so the spectrum trace's display works unchanged. A
    captured copy (assignFrom) and a trace read from a file own a frozen average and never
    recombine. The shared ownership keeps a live trace that outlives its measurement safe: the
    measurement deactivates the average when it goes, and the trace then shows nothing.

    Cost: update is the average's recombination plus one copy of 2N doubles and N floats.
    Thread-safe under the trace lock; the average's own lock is taken inside it. */
class CTraceLiveAvgSpectrum : public CTraceSpectrum
{
public:
    /** Live (origin 1) over the measurement's average; the data time is now. The trace shows
        the average's current result until the first update. */
    CTraceLiveAvgSpectrum (std::shared_ptr<CLiveAvgSpectrum> average, const juce::String& traceId, const juce::String& name);
    /** Empty, to be filled by assignFrom. */
    CTraceLiveAvgSpectrum();

    //==============================================================================
    /** Origin 1 only: the average recombines; the calibration offset becomes the average's. */
    void update() override;
    /** Kind 0 only: the bin frequencies. */
    const float* getArray (int kind, int& count) override;
    /** False: the averaged and the instantaneous means are not offered as a pair. */
    bool hasData (int kind) override;
    /** Kind 0: with banding the band level in dB; else the chosen mean level at index without
        weighting; 0 for index 0, outside, or another kind. */
    double getValue (int kind, int index, bool raw) override;
    int getBitDepth() override;
    float getSampleRate() override;
    juce::String getFFTLabel() override;
    int getFFTSize() override;
    /** Also forgets the time of the last band computation. */
    void setWeighting (std::unique_ptr<IWeighting> weighting) override;
    /** Null: there is no peak hold. */
    const IBands* getPeakBands (bool raw) override;

    /** A captured copy (origin 2) with its own copy of the average; keeps this trace's id. */
    std::unique_ptr<ITrace> clone() override;
    /** Takes the other trace's common fields, banding and weighting copies, and a copy of its
        average with the combined arrays; becomes a copy (origin 2) that never recombines. */
    void assignFrom (CTraceLiveAvgSpectrum& other);
    /** The average shown (shared with the measurement for a live trace). */
    std::shared_ptr<CLiveAvgSpectrum> getLiveAverage();

private:
    /** Under the lock: the held data set becomes the average's current result. */
    void takeAverageResult();

    std::shared_ptr<CLiveAvgSpectrum> average;
};
