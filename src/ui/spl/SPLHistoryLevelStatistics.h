#pragma once

#include <vector>

namespace SPLHistory
{
/** The levels the analysis row shows for a span of a log (dB). */
struct LevelStatistics
{
    float maximum = 0.0f;
    /** Exceedance levels: the level exceeded 10, 50 and 90 % of the time. */
    float l10 = 0.0f, l50 = 0.0f, l90 = 0.0f;
};

/** Max and the exceedance levels of ascending values (at least one): L_n is the (100 - n)th
    percentile with linear interpolation between the two nearest ranks, the position being
    p (N - 1) for the fraction p; computed in double. */
LevelStatistics computeLevelStatistics (const std::vector<float>& ascending);

/** The p-th fraction (0..1) of ascending values (at least one), interpolated as above. */
double percentileOfSorted (const std::vector<float>& ascending, double fraction);
}
