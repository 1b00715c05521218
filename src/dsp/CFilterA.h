#pragma once

#include "dsp/CFilterC.h"

/** The A frequency weighting as a streaming filter: the C weighting followed by a section of
    two first-order high-passes at 107.7 Hz and 737.9 Hz. */
class CFilterA : public IFilter
{
public:
    CFilterA();
    void process (double sampleRate, double* const* samples, int count) noexcept override;
    /** Designs the C stage and the section for the rate as process() would (clearing their
        state), so that their coefficients can be read; nothing for a rate not above 0. */
    void prepare (double sampleRate) noexcept;

    const CFilterC& getC() const noexcept { return c; }
    const CIIRFilter& getSection() const noexcept { return section; }

    const double gain = 1.117576, corner1 = 107.69999694824219, corner2 = 737.9000244140625;

private:
    CFilterC c;
    CIIRFilter section;
};
