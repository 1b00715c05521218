/*
 * Derives the maximum and the exceedance levels from values sorted beforehand, by interpolating
 * between neighbouring ranks.
 */
#include "ui/spl/SPLHistoryLevelStatistics.h"

#include <algorithm>
#include <cmath>

namespace SPLHistory
{
double percentileOfSorted (const std::vector<float>& ascending, double fraction)
{
    const auto last = ascending.size() - 1;
    // For 50, 60, 70, 80 and a fraction of 0.9 the position is 2.7, giving 70 + 0.7 * 10 = 77.
    const double position = std::clamp (fraction, 0.0, 1.0) * (double) last;
    const auto below = (size_t) std::floor (position);
    // At fraction 1 below is already the last index, so above must stop there.
    const auto above = std::min (below + 1, last);
    const double weight = position - (double) below;
    return (double) ascending[below] + weight * ((double) ascending[above] - (double) ascending[below]);
}

LevelStatistics computeLevelStatistics (const std::vector<float>& ascending)
{
    LevelStatistics levels;
    levels.maximum = ascending.back();
    // The level exceeded 10 % of the time is the 90th percentile, hence the mirrored fractions.
    levels.l10 = (float) percentileOfSorted (ascending, 0.9);
    levels.l50 = (float) percentileOfSorted (ascending, 0.5);
    levels.l90 = (float) percentileOfSorted (ascending, 0.1);
    return levels;
}
}
