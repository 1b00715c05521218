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

    Memory is fixed when made (the Leq windows and the Fast and Slow factors' powers over one
    stretch); assess() allocates nothing (a stretch's squares live on the stack, 25 KB). One thread at a time (the device assessor's, under its channel lock). */
class ChannelAssessor
{
public:
    ChannelAssessor (float calibrationOffsetDb, int channelIndex);
    virtual ~ChannelAssessor() = default;

    /** Clears the Leq windows. */
    virtual void reset();

    /** Fills result for one block; nothing for no samples or a count or rate of 0. Assessor thread. */
    void assess (const float* samples, int count, int sampleRate, ILevelAssessor::Assessment& result) noexcept;

    /** One block of several channels, as assess() on each: assessors[i] takes samples[i] (none
        null) into results[i]. The weighting filters of four channels run side by side, which
        keeps the processor busy while each channel's filters wait on their previous sample.
        Assessor thread. */
    static void assessAll (ChannelAssessor* const* assessors, const float* const* samples, ILevelAssessor::Assessment* const* results,
                           int channelCount, int count, int sampleRate) noexcept;

    /** The Leq T windows become minutes long. */
    void setLeqTime (int minutes);

    void setCalibrationOffset (float dB) noexcept { offset = dB; }
    float getCalibrationOffset() const noexcept { return offset; }
    int getChannelIndex() const noexcept { return channel; }

protected:
    /** The squares of one stretch of samples (unweighted, A, C) as running sums: of each,
        count + 1 values stride apart, the i-th the sum of the first i squares. */
    struct Squares
    {
        const double* z;
        const double* a;
        const double* c;
        int stride, count;
    };

    /** Feeds the squares of one stretch to the Leq windows. */
    virtual void addToLeq (const Squares& squares, int sampleRate) noexcept;
    /** Levels to be written at once: their mean squares and where each goes. The logarithms
        of a whole assessment are taken together, several at a time. */
    class Levels
    {
    public:
        void add (double meanSquare, float& target) noexcept;
        /** Writes 10 log10 (mean square) + offset to each target, in single precision like
            every stored level; zero becomes the smallest normal double (silence stays finite). */
        void write (float offset) noexcept;

    private:
        static constexpr int capacity = 16;
        double meanSquares[capacity];
        float* targets[capacity];
        int count = 0;
    };

    /** Adds the Leq levels to levels and writes the windows' fills into the result. */
    virtual void updateLeq (ILevelAssessor::Assessment& result, Levels& levels) noexcept;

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

    static constexpr int lanes = 4;        // channels whose filters run side by side
    static constexpr int stretch = 256;    // samples filtered at a time

    /** A group's squares between the two passes: of each signal (Z, C, A) the lanes' values of
        one sample side by side, from sample 1 on (entry 0 becomes the running sums' 0). */
    struct GroupSquares
    {
        alignas (32) double z[lanes * (stretch + 1)];
        alignas (32) double c[lanes * (stretch + 1)];
        alignas (32) double a[lanes * (stretch + 1)];
    };

    void setSampleRate (int sampleRate) noexcept;
    /** Starts a block: the rate, its peak and clip flag, the block's sums cleared. */
    void begin (const float* samples, int count, int sampleRate) noexcept;
    /** Takes one stretch: its sums, and its squares for the Leq windows. */
    void takeStretch (const StretchSums& sums, const Squares& squares) noexcept;
    /** Writes the block's levels. */
    void finish (int count, juce::int64 time, ILevelAssessor::Assessment& result) noexcept;
    /** The C and A weighting of one stretch of each channel of a group (lanes of them; a
        missing channel repeats the last one), squared into the group's squares. */
    template <bool withLowPass>
    static void weigh (ChannelAssessor* const* group, const float* const* samples, int count, GroupSquares& squares) noexcept;
    /** The sums of each lane, the squares becoming their running sums. */
    static void sum (const double* fastWeights, const double* slowWeights, int count, GroupSquares& squares, StretchSums* sums) noexcept;
    static bool peakAndClip (const float* samples, int count, double& peak) noexcept;

    int channel;
    int rate = 0;
    double fastTake = 0, slowTake = 0;
    CFilterC cDesign;   // design only: the sections below take their coefficients
    CFilterA aDesign;
    Section cHighPass, cLowPass, aSection;
    bool useLowPass = false;
    double fastZ = 0, slowZ = 0, fastC = 0, slowC = 0, fastA = 0, slowA = 0;
    double blockPeak = 0, blockPeakC2 = 0, blockSumZ = 0;   // of the block being assessed
    bool blockClipped = false;
    LeqWindow leq1Z { 60000.0 }, leq1C { 60000.0 }, leq1A { 60000.0 };
    LeqWindow leqTZ { 600000.0 }, leqTC { 600000.0 }, leqTA { 600000.0 };
    // Powers of the Fast and Slow keep factors, highest first: entry stretch - k holds keep^k.
    std::vector<double> fastPowers, slowPowers;
};
