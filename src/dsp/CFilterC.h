#pragma once

#include "dsp/CIIRFilter.h"
#include "dsp/IFilter.h"

/** The C frequency weighting as a streaming filter: a high-pass section (double real pole at
    20.6 Hz) and, at rates of 4 kHz and more, a low-pass section (double real pole at 12.2 kHz)
    whose numerator is tuned per rate so the response follows IEC 61672-1 up to high
    frequencies. Also the first stage of CFilterB and CFilterA. */
class CFilterC : public IFilter
{
public:
    CFilterC();
    void process (double sampleRate, double* const* samples, int count) noexcept override;

    const CIIRFilter& getHighPass() const noexcept { return highPass; }
    const CIIRFilter& getLowPass() const noexcept { return lowPass; }
    bool usesLowPass() const noexcept { return lastSampleRate >= 4000.0; }

    const double quality = 0.5;
    const double lowCorner = 20.600000381469727, highCorner = 12200.0;

private:
    void design (double sampleRate) noexcept;

    CIIRFilter highPass, lowPass;
};
