#pragma once

#include "dsp/CFilterA.h"
#include "dsp/CFilterC.h"
#include "dsp/CIIRFilter.h"
#include "spl/ILevelAssessor.h"
#include "spl/LeqWindow.h"

#include <vector>

/** The level computation of one assessed channel: every block of samples becomes one
    Assessment with the block's peak, clip flag, C-weighted peak, unweighted mean square, the
    Fast and Slow time-weighted levels (Z, A, C) and the Leq over one minute and over the user's
    Leq time (Z, A, C).

    The C weighting is CFilterC's design, the A weighting that followed by CFilterA's extra
    section; Fast and Slow are exponential averages of the squared signal with time constants
    of 0.125 s and 1 s. A block at a new rate designs the coefficients anew and keeps the running
    values and filter states. Levels are 10 log10 of a mean square plus the channel's
    calibration offset (dB); the peak is dB full scale without it; zero never reaches a
    logarithm, so silence gives finite levels (a silent peak is -138.47 dB).

    Memory is fixed when made (the Leq windows and a scratch of three sub-blocks); assess()
    allocates nothing. One thread at a time (the device assessor's, under its channel lock). */
class ChannelAssessor
{
public:
    ChannelAssessor (float calibrationOffsetDb, int channelIndex);
    virtual ~ChannelAssessor() = default;

    /** Clears the Leq windows. */
    virtual void reset();

    /** Fills result for one block; nothing for no samples or a count or rate of 0. Assessor thread. */
    void assess (const float* samples, int count, int sampleRate, ILevelAssessor::Assessment& result) noexcept;

    /** The Leq T windows become minutes long. */
    void setLeqTime (int minutes);

    void setCalibrationOffset (float dB) noexcept { offset = dB; }
    float getCalibrationOffset() const noexcept { return offset; }
    int getChannelIndex() const noexcept { return channel; }

protected:
    /** Feeds the squares of one stretch of samples (unweighted, A, C) to the Leq windows. */
    virtual void addToLeq (const double* squaresZ, const double* squaresA, const double* squaresC, int count, int sampleRate) noexcept;
    /** Writes the Leq levels and fills of the windows into the result. */
    virtual void updateLeq (ILevelAssessor::Assessment& result) noexcept;

    /** 10 log10 (mean square) + offset, in single precision like every stored level. */
    float level (double meanSquare) const noexcept;

    float offset;

private:
    void setSampleRate (int sampleRate) noexcept;

    static constexpr int stretch = 1024;   // samples filtered at a time

    int channel;
    int rate = 0;
    double fastKeep = 0, fastTake = 0, slowKeep = 0, slowTake = 0;
    CFilterC cDesign;   // design only: the sections below take their coefficients
    CFilterA aDesign;
    CIIRFilter cHighPass, cLowPass, aSection;
    bool useLowPass = false;
    double fastZ = 0, slowZ = 0, fastC = 0, slowC = 0, fastA = 0, slowA = 0;
    LeqWindow leq1Z { 60000.0 }, leq1C { 60000.0 }, leq1A { 60000.0 };
    LeqWindow leqTZ { 600000.0 }, leqTC { 600000.0 }, leqTA { 600000.0 };
    std::vector<double> scratch;   // three stretches: Z, C, A
};
