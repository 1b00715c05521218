#include "audio/CSignalGeneratorPinkSync.h"

bool CSignalGeneratorPinkSync::scalePeriod (double* samples, int n) const
{
    double sumOfSquares = 0.0;
    for (int i = 0; i < n; ++i)
        sumOfSquares += samples[i] * samples[i];

    // A period too short to hold a bin has no energy: no level to scale it to.
    const double rms = std::sqrt (sumOfSquares / n);
    if (! (rms > 0.0))
        return false;

    vantor::kit::multiplyByConstant (0.25 / rms, samples, n);
    return true;
}
