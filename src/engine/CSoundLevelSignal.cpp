#include "engine/CSoundLevelSignal.h"

#include "dsp/NumericHelpers.h"

#include <cmath>

CSoundLevelSignal::~CSoundLevelSignal()
{
    leaveMeterThread();
}

std::unique_ptr<ISoundLevel> CSoundLevelSignal::clone() const
{
    auto copy = std::make_unique<CSoundLevelSignal>();
    copySettingsTo (*copy, false);
    return copy;
}

bool CSoundLevelSignal::measureChannel (int, const double* samples, int count, float sampleRate, int,
                                        float& levelDb, bool& clipped)
{
    if (samples == nullptr || count <= 0 || ! (sampleRate > 0.0f))
        return false;

    clipped = false;
    float peak = zeroReplacementFloat;
    for (int i = 0; i < count; ++i)
    {
        const auto magnitude = (float) std::fabs (samples[i]);
        if (magnitude > peak)
        {
            peak = magnitude;
            if (peak >= 1.0f)
            {
                clipped = true;
                break;
            }
        }
    }
    levelDb = amplitudeLevel (peak);
    return true;
}
