#pragma once

#include "dsp/CFilterC.h"

/** The B frequency weighting as a streaming filter: the C weighting followed by a first-order
    high-pass at 158.5 Hz. */
class CFilterB : public IFilter
{
public:
    CFilterB();
    void process (double sampleRate, double* const* samples, int count) noexcept override;

    const CFilterC& getC() const noexcept { return c; }
    const CIIRFilter& getSection() const noexcept { return section; }

    const double gain = 1.01976478099823, corner = 158.5;

private:
    CFilterC c;
    CIIRFilter section;
};
