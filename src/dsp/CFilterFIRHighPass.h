#pragma once

#include "dsp/IFilterFIR.h"

/** The high-pass applied to an impulse response before analysis when the user sets a corner:
    a peaking section and two high-pass sections, each run twice forwards from zero state.
    Both passes together are 3.01 dB down at the corner, 48.1 dB one octave and 96.3 dB two
    octaves below, and within 0.05 dB of 0 dB from 1.41 times the corner upwards.

    Designs on the first block and whenever its corner or rate changed; reuses its work buffer
    while the block length stays. Corners above a quarter of the rate (or not above 0) give no
    design, and then the output is left untouched. */
class CFilterFIRHighPass : public IFilterFIR
{
public:
    CFilterFIRHighPass (float corner, float sampleRate);

    /** Writes the filtered block to out when the design is complete; returns false always
        (callers read out). */
    bool process (const double* in, double* out, int count) override;

    int getSectionCount() const { return (int) sections.size(); }
    const BiquadCoefficients& getSection (int index) const { return sections[(size_t) index].coefficients; }
    /** Designs now if needed (process does the same). */
    void design();
};
