#pragma once

#include "dsp/CBand.h"

#include <cstddef>
#include <vector>

/** One fractional-octave band: its exact and nominal centre, its edges, the banded value the
    banding writes, and the FFT bins that feed it with their weights (ascending in frequency,
    no frequency twice). Entries are made when the band set is built, never while banding. */
class CBandOctave : public CBand
{
public:
    struct Entry
    {
        int bin;
        double frequency;
        double weight;
    };

    CBandOctave() = default;
    CBandOctave (double exactCentre, double nominalCentre, double lower, double upper);
    CBandOctave (const CBandOctave& other);
    CBandOctave& operator= (const CBandOctave& other);

    double exactCentre = 0, nominalCentre = 0, lower = 0, upper = 0;
    double value = 0;   // the banded level

    /** Adds weight to the entry of this frequency, or appends (bin, frequency, weight);
        nothing for a frequency or weight that is not positive. */
    void addEntry (double frequency, double weight, int bin);
    /** The index of the entry of exactly this frequency, or -1; hint is where to look first. */
    int findEntry (double frequency, int hint) const;
    const std::vector<Entry>& getEntries() const { return entries; }

private:
    int hint = 0;
    std::vector<Entry> entries;
};
