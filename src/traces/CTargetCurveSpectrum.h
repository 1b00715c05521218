#pragma once

#include "traces/ITargetCurve.h"

/** The target curve of spectrum plots, read from and written to a ".crv" file.

    The file is UTF-8 text. Besides the data rows and comments of every curve file it may hold
    the header lines "Band:" (bands per octave: 1, 3, 6, 12, 24 or 48; required), "Line:"
    (line width), "Color:" (ARGB in hexadecimal) and "Show:" (0 or 1), keys in any case:

        Line:4
        Color:ffff0000
        Show:1
        Band:3
        1000.000000<TAB>85.000000

    Use: load a file, or clone a loaded curve, then share it through a shared pointer. */
class CTargetCurveSpectrum : public ITargetCurve
{
public:
    CTargetCurveSpectrum() = default;

    /** Reads the file. The colour components and line width become -1 (none given), the show
        flag 1 and the band 0 before the header lines are applied. Fails, keeping the earlier
        points, when the file cannot be read, a line is not valid UTF-8, no valid "Band:" line
        is given or no point remains. */
    bool load (const juce::String& path);

    std::unique_ptr<ITargetCurve> clone() const override;

    /** Writes "Line:", "Color:", "Show:" and "Band:" lines and one "%f<TAB>%f" row per point,
        each ending "\r\n", through a temporary file in the target's folder that then replaces
        the target: the old file stays whole until the new one is written. */
    bool save (const juce::String& path) override;

private:
    CTargetCurveSpectrum (const CTargetCurveSpectrum& other) : ITargetCurve (other) {}
};
