#pragma once

#include "dsp/CBufferFIFO.h"
#include "dsp/IAverage.h"

/** The mean of each bin's last `length` values ("4 FIFO"); fewer while it fills.
    Memory: length doubles per bin; a frame costs O(bins) whatever the length. */
class CAverageFIFO : public IAverage
{
public:
    explicit CAverageFIFO (int length);

    std::unique_ptr<IAverage> clone() const override;
    juce::String getName() const override;
    int getMenuId() const override;
    void reset() override;
    void addFrame (const double* values, int n, const float* frequencies) override;

protected:
    bool addFramesTogether (IAverage* const averagers[], const double* const values[], int count, int n) override;

private:
    int length;
    CBufferFIFO history;
};
