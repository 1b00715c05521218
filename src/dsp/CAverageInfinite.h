#pragma once

#include "dsp/IAverage.h"
#include "dsp/OptionNames.h"

/** The running mean of every frame since the last reset ("Inf"). */
class CAverageInfinite : public IAverage
{
public:
    std::unique_ptr<IAverage> clone() const override;
    juce::String getName() const override { return OptionNames::infinite; }
    int getMenuId() const override { return 18; }
    void reset() override;
    void addFrame (const double* values, int n, const float* frequencies) override;

private:
    vantor::kit::AlignedArray<int> counters;
    // Per block of bins: the count every bin of the block holds, whose own counters are then
    // not kept up to date (the usual case, so that a frame streams no counters), or -1 when
    // the counters hold the bins' counts.
    vantor::kit::AlignedArray<int> blockCounts;
};
