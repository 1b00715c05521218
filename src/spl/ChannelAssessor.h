#pragma once

#include "dsp/CFilterA.h"
#include "dsp/CFilterC.h"
#include "spl/ILevelAssessor.h"
#include "spl/LeqWindow.h"

#include <vector>

/** The level computation of one assessed channel: every block of samples becomes one
    Assessment with the block's peak, clip flag, C-weighted peak, unweighted mean square, the
    Fast and Slow time-weighted levels (Z, A, C) and the Leq over one minute and over the user's
    Leq time (Z, A, C).

    The C weighting is CFilterC's design, the A weighting that followed by CFilterA's extra
    section; Fast and Slow are exponential averages of the squared signal with time constants
    of 0.125 s and 1 s, whose values are read at the end of a block only. A block at a new rate designs the coefficients anew and keeps the running
    values and filter states. Levels are 10 log10 of a mean square plus the channel's
    calibration offset (dB); the peak is dB full scale without it; zero never reaches a
    logarithm, so silence gives finite levels (a silent peak is -138.47 dB).

    Memory is fixed when made (the Leq windows, a scratch of three sub-blocks and the Fast and
    Slow factors' powers over one sub-block); assess()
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
    /** One second-order section in direct form II: its coefficients (a0 = 1) and state. */
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, w1 = 0, w2 = 0;

        /** New coefficients, the state kept (a new rate must not restart the filters). */
        void takeCoefficients (const CIIRFilter& design) noexcept;
    };

    /** One stretch's sums: the unweighted squares, the largest C square and the squares
        weighted by the powers of the Fast and Slow factors (Z, C, A). */
    struct StretchSums
    {
        double z = 0, peakC2 = 0, fastZ = 0, slowZ = 0, fastC = 0, slowC = 0, fastA = 0, slowA = 0;
    };

    void setSampleRate (int sampleRate) noexcept;
    template <bool withLowPass>
    static void weight (Section& high, Section& low, Section& extra, const float* samples, double* c, double* a, int count) noexcept;
    static StretchSums square (const float* samples, double* z, double* c, double* a, const double* fastWeights,
                               const double* slowWeights, int count) noexcept;
    static bool peakAndClip (const float* samples, int count, double& peak) noexcept;

    static constexpr int stretch = 1024;   // samples filtered at a time

    int channel;
    int rate = 0;
    double fastTake = 0, slowTake = 0;
    CFilterC cDesign;   // design only: the sections below take their coefficients
    CFilterA aDesign;
    Section cHighPass, cLowPass, aSection;
    bool useLowPass = false;
    double fastZ = 0, slowZ = 0, fastC = 0, slowC = 0, fastA = 0, slowA = 0;
    LeqWindow leq1Z { 60000.0 }, leq1C { 60000.0 }, leq1A { 60000.0 };
    LeqWindow leqTZ { 600000.0 }, leqTC { 600000.0 }, leqTA { 600000.0 };
    std::vector<double> scratch;   // three stretches: Z, C, A
    // Powers of the Fast and Slow keep factors, highest first: entry stretch - k holds keep^k.
    std::vector<double> fastPowers, slowPowers;
};
