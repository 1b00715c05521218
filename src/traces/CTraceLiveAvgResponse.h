#pragma once

#include "engine/CLiveAvgResponse.h"
#include "traces/CTraceResponse.h"

#include <memory>

/** The trace of a transfer-function live average, kind 8: the mean of several running
    transfer-function measurements (CLiveAvgResponse) shown with everything a transfer-function
    trace offers (weighting, magnitude and phase smoothing, unwrapping, group delay, coherence
    blanking). Kinds 2 to 6 only; raw selects the average's instantaneous result buffer.

    A live trace (origin 1) shares the average of its averaged measurement: each update makes
    the average recombine its contributors' newest data sets and takes both result buffers as a
    data set of its own (averaged and instantaneous arrays, a mask per buffer of the bins where
    a contributor had data, and the coherence when the average has it). A captured copy
    (assignFrom) and a trace read from a file own a frozen average and never recombine. The
    measurement deactivates its average when it goes, so a live trace that outlives it shows
    nothing rather than reaching deleted contributors.

    Cost: update is the average's recombination plus one copy of its result (about 8N doubles).
    Thread-safe under the trace lock; the average's own lock is taken inside it. */
class CTraceLiveAvgResponse : public CTraceResponse
{
public:
    /** Live (origin 1) over the measurement's average. The trace shows the average's current
        result until the first update. */
    CTraceLiveAvgResponse (std::shared_ptr<CLiveAvgResponse> average, const juce::String& traceId, const juce::String& name);
    /** Empty, to be filled by assignFrom. */
    CTraceLiveAvgResponse();

    //==============================================================================
    /** Origin 1 only: the average recombines; the data time becomes now. */
    void update() override;
    /** The time of the last recombination taken, whatever the kind. */
    juce::int64 getDataTime (int kind) override;
    /** Kinds 2 to 5 as a transfer-function trace; 6 the coherence when the average has it
        (raw or not); other kinds null. */
    const double* getPlotData (int kind, int& count, bool raw) override;
    /** Kinds 2 to 6: the bin frequencies. */
    const float* getArray (int kind, int& count) override;
    /** Whether the average has coherence, whatever the kind. */
    bool hasData (int kind) override;
    /** The bin frequency at index, whatever the kind. */
    double getXValue (int kind, int index) override;
    int getBitDepth() override;
    float getSampleRate() override;
    juce::String getFFTLabel() override;
    int getFFTSize() override;

    /** A captured copy (origin 2) with its own copy of the average; keeps this trace's id. */
    std::unique_ptr<ITrace> clone() override;
    /** Takes the other trace's common fields, blanking, smoothing and weighting copies, and a
        copy of its average with the combined arrays; becomes a copy (origin 2) that never
        recombines. */
    void assignFrom (CTraceLiveAvgResponse& other);
    /** The average shown (shared with the measurement for a live trace). */
    std::shared_ptr<CLiveAvgResponse> getLiveAverage();

protected:
    /** Kinds 2, 3 and 6 only (others false): a contributor had data at the bin in the chosen
        buffer; for 2 and 3, when the average has coherence and blanking is on, the coherence
        must also lie above the threshold. */
    BinValidity binValidity (int kind, bool raw) override;

private:
    /** Under the lock: the held data set becomes the average's current result. */
    void takeAverageResult();

    std::shared_ptr<CLiveAvgResponse> average;
    juce::int64 dataTime = 0;
};
