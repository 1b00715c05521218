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
};
