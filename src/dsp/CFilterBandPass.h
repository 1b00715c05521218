#pragma once

#include "dsp/IFilterFIR.h"

/** An octave (type 1) or third-octave (type 3) band filter run forwards and backwards, so it
    has zero phase and the squared magnitude of its six sections.

    Four sections carry fixed pole pairs below and above the band; their zeros are designed for
    each band and rate so that the cascade follows the analog band-pass of those poles (a
    magnitude fit, since only the magnitude matters to a zero-phase run); one more section
    scales the centre to 0 dB. Response (both passes): octave 0 dB at the centre, -1.5 dB at
    the band edges, -12.5 dB one octave and -37.3 dB two octaves away; third-octave 0,
    -1.15, -55.2 and -86.8 dB.

    Enabled for centres up to 0.4 (octave) or 0.73 (third-octave) of the Nyquist frequency;
    at exactly 48 kHz also the top bands, octave 16 kHz and third-octave 20 kHz. Cost: twelve
    section runs per block and two scratch arrays of the block length, allocated per run (the
    impulse analysis is not a real-time path). */
class CFilterBandPass : public IFilterFIR
{
public:
    CFilterBandPass (int type, float centre, float upper, float nominal, float sampleRate, float lower);

    /** false for an invalid type, a disabled band, or count < 3; else writes count samples. */
    bool process (const double* in, double* out, int count) override;

    bool isEnabled() const { return enabled; }
    int getBandType() const { return bandType; }
    const BiquadCoefficients& getSection (int index) const { return coefficients[index]; }

private:
    bool design();

    bool enabled = false;
    int bandType = -1;
    double lowerEdge = 0, exactCentre = 0, upperEdge = 0;
    float designRate = 0;
    BiquadCoefficients coefficients[6];
    std::vector<double> scratchA, scratchB;
    bool done = false;
};
