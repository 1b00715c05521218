/*
 * Builds the text of the X curve file row by row: each row index gives a frequency and a level,
 * and both go through the same short number format. Levels come from a table at third-octave
 * centres, with the rows between them interpolated.
 */
#include "traces/XCurve.h"

#include "app/Numbers.h"

#include <array>
#include <cmath>

namespace vantor::XCurve
{
namespace
{
constexpr int rowsPerThirdOctave = 8;   // 1/24 octave: 80 rows per decade
// 44 third octaves of 8 rows. The last row, 351, interpolates between centres 43 and 44, the final
// pair in centreLevels.
constexpr int rowCount = 352;

// Levels at the third-octave centres 10^(k/10) Hz, k = 0 (1 Hz) to 44 (25118.86 Hz).
constexpr std::array<double, 45> centreLevels {
    -18.05, -17, -16, -15, -14, -13, -12, -11, -10, -9,    // 1 Hz .. 7.94 Hz
    -8, -7, -6, -5, -4, -3, -2, -1,                        // 10 Hz .. 50.12 Hz
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       // 63.1 Hz .. 1995.26 Hz
    -1, -2, -3, -4, -5, -6, -7,                            // 2511.89 Hz .. 10 kHz
    -9, -11, -13.01, -15.02                                // 12589.25 Hz .. 25118.86 Hz
};

double rowFrequency (int n)
{
    return std::pow (10.0, n / 80.0);
}

double rowLevel (int n)
{
    const int k = n / rowsPerThirdOctave;
    if (n % rowsPerThirdOctave == 0)
        return centreLevels[(size_t) k];

    // Row 324 lies between 10000 Hz (-7 dB) and 12589.25 Hz (-9 dB): at 11220.18 Hz the fraction
    // is 0.471, giving -7.94 dB.
    const double f0 = rowFrequency (k * rowsPerThirdOctave);
    const double f1 = rowFrequency ((k + 1) * rowsPerThirdOctave);
    const double l0 = centreLevels[(size_t) k];
    const double l1 = centreLevels[(size_t) k + 1];
    return l0 + (l1 - l0) * (rowFrequency (n) - f0) / (f1 - f0);
}

// At most two decimals without trailing zeros: 63.10 is "63.1", -7.00 is "-7".
juce::String formatShort (double value)
{
    auto text = Numbers::formatFixed (value, 2);
    // Zeros go first and the dot second, so 10.00 ends as 10 and not as 1.
    text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}
}

juce::String makeFileText()
{
    juce::String text;
    text.preallocateBytes (8192);
    for (const char* header : { "; Cinematic Weighting Curve X", "; Resolution: 1/24-Octave",
                                "; Banding System: ISO/IEC Base 10\t", "; Source: SMPTE S202M\t", ";\t",
                                ";Freq (Hz)\t", ";" })
        text << header << "\n";

    for (int n = 0; n < rowCount; ++n)
        text << formatShort (rowFrequency (n)) << "\t" << formatShort (rowLevel (n)) << "\n";
    return text;
}
}
