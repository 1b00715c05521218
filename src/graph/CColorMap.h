#pragma once

#include "traces/CColorF.h"

#include <array>

/** Turns a level into a spectrograph colour: a 256-entry table filled once from a closed-form
    colour function (dark, then violet, blue, cyan, green, yellow and orange up to red as the
    level rises), or a plain grey in grey mode. Mapping a cell costs a multiply, a clamp and a
    table read; the table is built only by buildLookupTable.

    Not thread-safe: each plot holds its own and uses it under the plot's lock. */
class CColorMap
{
public:
    CColorMap();

    /** Fills entry i with the colour function at i / 255. */
    void buildLookupTable();
    /** The colour of value between the bounds: entry 0 at or below low, 255 from the top; in
        grey mode the grey of the value's position. Equal bounds count as a range of 1. */
    CColorF colourAt (double value, double low, double high);

    void setGreyMode (bool on) { greyMode = on; }
    bool isGreyMode() const { return greyMode; }
    const CColorF& getEntry (int index) const { return table[(size_t) index]; }

    /** The colour function at a position 0..1 (the table's source). */
    CColorF colourFunction (double position) const;

private:
    /** The contrast curve: |a - 0.5| stretched by the exponent 1 / k around 0.5. */
    static double contrast (double a, double k);

    std::array<CColorF, 256> table {};
    // Single-precision constants widened to double, as the table was designed with them.
    const double contrastExponent = (double) 0.6f, gamma = (double) 0.5f, saturationExponent = (double) 1.85f;
    bool greyMode = false;
    double cachedLow = 0.0, cachedHigh = 0.0, reciprocalRange = 0.0;
};
