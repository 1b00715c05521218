#pragma once

#include "dsp/IBands.h"

#include <vector>

/** The fractional-octave bands of the base-ten system (octave ratio G = 10^0.3).

    bandFrequencies / nominalCentre / makeBands give plain band lists; COctaveBands is a band
    set that also spreads the bins of an FFT over its bands with the weights of the Hann
    window's spectrum, so that a band narrower than a bin still gets its share of power and the
    weights of every bin add up to 1. build() costs a walk over every bin and is done only when
    one of its five parameters changes; banding then touches each entry once. */

/** G = 10^0.3 */
extern const double octaveRatio;

/** Band i (from 0) of fraction 1/b: centre G^(i/b) for odd b, G^((2i+1)/(2b)) for even b;
    edges a half band either side. Three zeros for b <= 0. */
void bandFrequencies (int b, int i, double& lower, double& centre, double& upper);

/** The labelled centre of an exact one: 125.89 -> 125, 794.33 -> 800, 19952.6 -> 20000. */
double nominalCentre (int b, double centre);

/** The bands of fraction 1/b whose edges lie within [lowFrequency, highFrequency]; empty unless
    sampleRate > 0, b > 0 and 0 <= lowFrequency < highFrequency. */
std::vector<CBandOctave> makeBands (int b, float sampleRate, float lowFrequency, float highFrequency);

class COctaveBands : public IBands
{
public:
    int size() const override { return (int) bands.size(); }
    const CBandOctave* getBand (int index) const override;
    CBandOctave* getBand (int index);
    bool findMaxValue (int& index, double& value) const override;
    bool findMinValue (int& index, double& value) const override;

    /** Rebuilds the bands and their bins; nothing happens (the current count is returned) for
        incomplete parameters (sampleRate, fftSize, fraction > 0, lowFrequency >= 1,
        highFrequency > lowFrequency) or when all five equal the last build's. */
    int build (float sampleRate, int fftSize, int fraction, float lowFrequency, float highFrequency);

    /** The band whose closed range holds frequency, starting at hint (updated to the found
        index, -1 when none). */
    const CBandOctave* findBand (float frequency, int& hint) const;

    void clearValues();
    /** Copies the build parameters and the bands with their bins, then clears the values. */
    void assign (const COctaveBands& other);

private:
    int findBandIndex (double frequency, int& hint) const;

    std::vector<CBandOctave> bands;
    float sampleRate = 0, lowFrequency = 0, highFrequency = 0;
    int fftSize = 0, fraction = 0;
};
