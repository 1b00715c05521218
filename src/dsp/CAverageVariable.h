#pragma once

#include "dsp/IAverage.h"

/** A two-stage exponential average named by its length in seconds ("1 Sec" .. "10 Sec" for
    24 .. 240 frames of 42 ms): a running mean over the first frames (up to 16), then two
    cascaded one-pole smoothers with weights 2/(F/2) and 2/F, each halved. */
class CAverageVariable : public IAverage
{
public:
    explicit CAverageVariable (int frames);

    std::unique_ptr<IAverage> clone() const override;
    juce::String getName() const override;
    int getMenuId() const override;
    void reset() override;
    void addFrame (const double* values, int n, const float* frequencies) override;

    /** A frame that a caller smooths bin by bin in its own pass over the bins, so that the
        values need not be stored and read back: as addFrame would smooth it, for a frame in which
        no bin still in its running mean (a cold bin) has a value. */
    struct Smoothing
    {
        double *middle, *smoothed;   // the first smoother's state and the result, n long
        double o, t;                 // the two smoothers' weights (AverageLanes.h)
        const int* coldBins;         // the cold bins: the frame goes through addFrame if any has a value
        int coldCount;
    };

    /** True, with the averager's lock held until endSmoothing, when a frame of n bins can be
        smoothed so (the last frame of n bins was averaged bin by bin); otherwise false, without
        the lock. Readers under the lock then see the result of a whole frame. */
    bool beginSmoothing (int n, Smoothing& smoothing);
    void endSmoothing();

private:
    int frames, half, warmUp;
    float alpha1, alpha2;
    vantor::kit::AlignedArray<int> counters;
    vantor::kit::AlignedArray<double> intermediate;
    // The bins whose next value still goes to the running mean, as of the last frame that
    // was averaged bin by bin; -1 when not known.
    vantor::kit::AlignedArray<int> coldBins;
    int coldCount = -1;

    bool anyColdBinHasValue (const double* values) const noexcept;
    double firstWeight() const noexcept;
    double secondWeight() const noexcept;
};
