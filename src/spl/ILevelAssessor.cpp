/*
 * Implements the level records that carry one channel's measurements. Two parallel tables tie a
 * position to a metric id and to a member field, so resetting, merging, copying and lookup by id
 * all run as loops over the same positions. The calibrated record extends each operation with its
 * two extra levels, calling the base version first. A new level needs an entry at the same
 * position in both tables and a larger numLevels.
 */
#include "spl/ILevelAssessor.h"

#include <algorithm>

namespace
{
// Metric ids in the order of the fifteen level fields, peak to peakC.
constexpr int levelMetricIds[] = { SPLMetricId::fsPeak, 0, SPLMetricId::splFast, SPLMetricId::splSlow,
                                   SPLMetricId::splCFast, SPLMetricId::splCSlow, SPLMetricId::splAFast,
                                   SPLMetricId::splASlow, SPLMetricId::leq1, SPLMetricId::lceq1,
                                   SPLMetricId::laeq1, SPLMetricId::leqT, SPLMetricId::lceqT,
                                   SPLMetricId::laeqT, SPLMetricId::peakC };

using Levels = ILevelAssessor::Assessment;
// The fifteen level fields, peak to peakC, for loops over all of them.
constexpr float Levels::* levelFields[] = { &Levels::peak, &Levels::instant, &Levels::fastZ, &Levels::slowZ,
                                            &Levels::fastC, &Levels::slowC, &Levels::fastA, &Levels::slowA,
                                            &Levels::leq1Z, &Levels::leq1C, &Levels::leq1A, &Levels::leqTZ,
                                            &Levels::leqTC, &Levels::leqTA, &Levels::peakC };
}

// Applies the member pointer at that position to this record. The index is not checked and must be
// from 0 to 14; position 2, for example, is fastZ.
float* ILevelAssessor::Assessment::levelAt (int index)
{
    return &(this->*levelFields[index]);
}

const float* ILevelAssessor::Assessment::levelAt (int index) const
{
    return &(this->*levelFields[index]);
}

void ILevelAssessor::Assessment::reset()
{
    clipped = false;
    for (int i = 0; i < numLevels; ++i)
        *levelAt (i) = noSPLValue;
    reserved = leq1Fill = leqTFill = 0;
    time = 0;
}

void ILevelAssessor::Assessment::mergeMaximum (const Assessment& other)
{
    // A clip stays set once either record has it. Levels merge separately, so the result can
    // combine moments: fastA 80 and slowA 78 merged with 85 and 76 give 85 and 78.
    clipped = clipped || other.clipped;
    for (int i = 0; i < numLevels; ++i)
        *levelAt (i) = std::max (*levelAt (i), *other.levelAt (i));
}

void ILevelAssessor::Assessment::copyFrom (const Assessment& other)
{
    clipped = other.clipped;
    for (int i = 0; i < numLevels; ++i)
        *levelAt (i) = *other.levelAt (i);
    reserved = other.reserved;
    leq1Fill = other.leq1Fill;
    leqTFill = other.leqTFill;
    time = other.time;
}

std::unique_ptr<ILevelAssessor::Assessment> ILevelAssessor::Assessment::clone() const
{
    return std::make_unique<Assessment> (*this);
}

float ILevelAssessor::Assessment::getLevel (int metricId) const
{
    // Id 0 marks the instant level in the table as having no metric id; without this test, asking
    // for 0 would return that level.
    if (metricId != 0)
        for (int i = 0; i < numLevels; ++i)
            if (levelMetricIds[i] == metricId)
                return *levelAt (i);
    return noSPLValue;
}

void ILevelAssessor::Assessment::setLevel (int metricId, float dB)
{
    // The same test keeps id 0 from overwriting the instant level.
    if (metricId != 0)
        for (int i = 0; i < numLevels; ++i)
            if (levelMetricIds[i] == metricId)
                *levelAt (i) = dB;
}

void ILevelAssessor::CalibratedAssessment::reset()
{
    Assessment::reset();
    leq10s = leqLong = noSPLValue;
}

void ILevelAssessor::CalibratedAssessment::mergeMaximum (const Assessment& other)
{
    Assessment::mergeMaximum (other);
    // The other record may be a plain one, which has no such levels; the two here then keep their
    // values.
    if (const auto* calibrated = dynamic_cast<const CalibratedAssessment*> (&other))
    {
        leq10s = std::max (leq10s, calibrated->leq10s);
        leqLong = std::max (leqLong, calibrated->leqLong);
    }
}

void ILevelAssessor::CalibratedAssessment::copyFrom (const Assessment& other)
{
    Assessment::copyFrom (other);
    // Copying from a plain record likewise leaves both extra levels as they were, so they can be
    // older than the rest.
    if (const auto* calibrated = dynamic_cast<const CalibratedAssessment*> (&other))
    {
        leq10s = calibrated->leq10s;
        leqLong = calibrated->leqLong;
    }
}

// Overridden so that a copy made through a base reference keeps the calibrated type and its two
// levels. The caller owns the copy.
std::unique_ptr<ILevelAssessor::Assessment> ILevelAssessor::CalibratedAssessment::clone() const
{
    return std::make_unique<CalibratedAssessment> (*this);
}
