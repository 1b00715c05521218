#include "engine/CSoundLevelSignal.h"

#include "dsp/DspKit.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The four-lane loop is built for AVX2 and for plain x86-64; its vectors never cross a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
// The largest of the samples' magnitudes, each rounded to single precision, and start (a NaN is
// passed over), four samples at a time.
VANTOR_KIT_CLONES
float largestMagnitude (const double* samples, int count, float start) noexcept
{
    using vantor::kit::detail::absOf;
    using vantor::kit::detail::Double4;
    typedef float Float4 __attribute__ ((vector_size (16)));
    Float4 largest = Float4 {} + start;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Double4 x;
        std::memcpy (&x, samples + i, sizeof (x));
        const Float4 magnitude = __builtin_convertvector (absOf (x), Float4);
        largest = magnitude > largest ? magnitude : largest;
    }
    float result = start;
    for (int lane = 0; lane < 4; ++lane)
        result = largest[lane] > result ? largest[lane] : result;
    for (; i < count; ++i)
    {
        const auto magnitude = (float) std::fabs (samples[i]);
        result = magnitude > result ? magnitude : result;
    }
    return result;
}
}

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

    // The first sample at full scale or beyond ends the search, its magnitude the level. Runs of
    // samples are searched several at a time, and only a run that holds such a sample one by one.
    constexpr int run = 64;
    clipped = false;
    float peak = zeroReplacementFloat;
    for (int start = 0; start < count && ! clipped; start += run)
    {
        const int end = std::min (count, start + run);
        if (const float largest = largestMagnitude (samples + start, end - start, peak); largest < 1.0f)
        {
            peak = largest;
            continue;
        }
        for (int i = start; i < end; ++i)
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
    }
    levelDb = amplitudeLevel (peak);
    return true;
}
