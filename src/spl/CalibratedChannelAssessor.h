#pragma once

#include "spl/ChannelAssessor.h"

/** The channel assessor of a calibrated meter (a 10EaZy): besides the usual levels, the Leq
    over 10 seconds and over the meter's own Leq time in the meter's selected weighting, written
    into a CalibratedAssessment. */
class CalibratedChannelAssessor : public ChannelAssessor
{
public:
    CalibratedChannelAssessor (float calibrationOffsetDb, int channelIndex);

    void reset() override;

    /** The long window becomes minutes long. */
    void setLongLeqTime (int minutes);
    void setWeighting (SPLWeighting newWeighting) noexcept { weighting = newWeighting; }
    SPLWeighting getWeighting() const noexcept { return weighting; }

protected:
    void addToLeq (const Squares& squares, int sampleRate) noexcept override;
    void updateLeq (ILevelAssessor::Assessment& result, Levels& levels) noexcept override;

private:
    LeqWindow leq10s { 10000.0 }, leqLong { 600000.0 };
    SPLWeighting weighting = SPLWeighting::a;
};
