#pragma once

#include <juce_core/juce_core.h>

/** The built-in cinema X curve, which the weighting library writes as "X.crv" when the file
    is missing from the user's folder. */
namespace vantor::XCurve
{
/** The whole file text: seven comment lines, then 352 rows "frequency<TAB>level" at
    10^(n/80) Hz for n = 0 to 351 (1/24 octave on the base-10 series, 1 Hz to 24406.19 Hz),
    both numbers with at most two decimals and no trailing zeros; every line ends "\n".
    Levels in dB: 0 from 63.1 Hz to 1995.26 Hz; above, 1 dB less per third octave down to
    -7 dB at 10 kHz, then about 2 dB per third octave; below, about 1 dB less per third
    octave going down, -18.05 dB at 1 Hz. Rows between third-octave centres are interpolated
    linearly in frequency. */
juce::String makeFileText();
}
