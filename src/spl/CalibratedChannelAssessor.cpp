#include "spl/CalibratedChannelAssessor.h"

CalibratedChannelAssessor::CalibratedChannelAssessor (float calibrationOffsetDb, int channelIndex)
    : ChannelAssessor (calibrationOffsetDb, channelIndex)
{
}

void CalibratedChannelAssessor::reset()
{
    ChannelAssessor::reset();
    leq10s.clear();
    leqLong.clear();
}

void CalibratedChannelAssessor::setLongLeqTime (int minutes)
{
    leqLong.setLength (minutes * 60000.0);
}

void CalibratedChannelAssessor::addToLeq (const double* squaresZ, const double* squaresA, const double* squaresC,
                                          int count, int sampleRate) noexcept
{
    ChannelAssessor::addToLeq (squaresZ, squaresA, squaresC, count, sampleRate);
    const double* selected = weighting == SPLWeighting::a ? squaresA : weighting == SPLWeighting::c ? squaresC : squaresZ;
    LeqWindow* const windows[] = { &leq10s, &leqLong };
    LeqWindow::addToAll (windows, 2, selected, count, sampleRate);
}

void CalibratedChannelAssessor::updateLeq (ILevelAssessor::Assessment& result) noexcept
{
    ChannelAssessor::updateLeq (result);
    if (auto* calibrated = dynamic_cast<ILevelAssessor::CalibratedAssessment*> (&result))
    {
        calibrated->leq10s = level (leq10s.getMean());
        calibrated->leqLong = level (leqLong.getMean());
    }
}
