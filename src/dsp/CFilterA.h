#pragma once

#include "dsp/CFilterC.h"

/** The A frequency weighting as a streaming filter: the C weighting followed by a section of
    two first-order high-passes at 107.7 Hz and 737.9 Hz. */
class CFilterA : public IFilter
{
public:
    CFilterA();
    void process (double sampleRate, double* const* samples, int count) noexcept override;

    const CFilterC& getC() const noexcept { return c; }
    const CIIRFilter& getSection() const noexcept { return section; }

    const double gain = 1.117576, corner1 = 107.69999694824219, corner2 = 737.9000244140625;

private:
    CFilterC c;
    CIIRFilter section;
};
