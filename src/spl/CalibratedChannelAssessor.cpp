/*
 * Feeds two extra Leq windows with the squares of the selected weighting and reports their means
 * beside the base assessor's levels.
 */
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

void CalibratedChannelAssessor::addToLeq (const Squares& squares, int sampleRate) noexcept
{
    ChannelAssessor::addToLeq (squares, sampleRate);
    LeqWindow* const windows[] = { &leq10s, &leqLong };
    // Only one weighting is accumulated, chosen anew for each stretch of squares; anything but A
    // or C takes the unweighted ones.
    if (weighting == SPLWeighting::a)
        LeqWindow::addToAll (windows, 2, squares.a, squares.stride, squares.count, sampleRate);
    else if (weighting == SPLWeighting::c)
        LeqWindow::addToAll (windows, 2, squares.c, squares.stride, squares.count, sampleRate);
    else
        LeqWindow::addToAll (windows, 2, squares.z, squares.stride, squares.count, sampleRate);
}

void CalibratedChannelAssessor::updateLeq (ILevelAssessor::Assessment& result, Levels& levels) noexcept
{
    ChannelAssessor::updateLeq (result, levels);
    if (auto* calibrated = dynamic_cast<ILevelAssessor::CalibratedAssessment*> (&result))
    {
        // Only registers the mean and the address of its target; finish() converts them all to dB
        // afterwards. These follow eight levels from finish() and six from the base, so Levels
        // must hold sixteen.
        levels.add (leq10s.getMean(), calibrated->leq10s);
        levels.add (leqLong.getMean(), calibrated->leqLong);
    }
}
