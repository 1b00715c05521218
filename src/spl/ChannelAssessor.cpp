#include "spl/ChannelAssessor.h"

#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// New coefficients, the state kept (a rate change must not restart the filters).
void takeCoefficients (CIIRFilter& section, const CIIRFilter& design) noexcept
{
    section.b0 = design.b0;
    section.b1 = design.b1;
    section.b2 = design.b2;
    section.a1 = design.a1;
    section.a2 = design.a2;
}
}

ChannelAssessor::ChannelAssessor (float calibrationOffsetDb, int channelIndex)
    : offset (calibrationOffsetDb), channel (channelIndex), scratch ((size_t) (3 * stretch), 0.0)
{
}

void ChannelAssessor::reset()
{
    for (auto* window : { &leq1Z, &leq1C, &leq1A, &leqTZ, &leqTC, &leqTA })
        window->clear();
}

void ChannelAssessor::setLeqTime (int minutes)
{
    for (auto* window : { &leqTZ, &leqTC, &leqTA })
        window->setLength (minutes * 60000.0);
}

void ChannelAssessor::setSampleRate (int sampleRate) noexcept
{
    rate = sampleRate;
    const double period = 1.0 / sampleRate;
    fastKeep = 0.125 / (period + 0.125);
    fastTake = 1.0 - fastKeep;
    slowKeep = 1.0 / (period + 1.0);
    slowTake = 1.0 - slowKeep;

    // A weighting filter designs its sections at the first block of a rate: one silent sample
    // makes them design theirs, whose coefficients the running sections then take.
    double silence[2] = {};
    double* block[] = { silence };
    cDesign.process (sampleRate, block, 1);
    block[0] = silence + 1;
    aDesign.process (sampleRate, block, 1);
    takeCoefficients (cHighPass, cDesign.getHighPass());
    useLowPass = cDesign.usesLowPass();
    if (useLowPass)
        takeCoefficients (cLowPass, cDesign.getLowPass());
    takeCoefficients (aSection, aDesign.getSection());
}

float ChannelAssessor::level (double meanSquare) const noexcept
{
    return 10.0f * (float) log10AbsDouble (meanSquare) + offset;
}

void ChannelAssessor::assess (const float* samples, int count, int sampleRate, ILevelAssessor::Assessment& result) noexcept
{
    // Assessor thread.
    if (samples == nullptr || count <= 0 || sampleRate <= 0)
        return;
    if (sampleRate != rate)
        setSampleRate (sampleRate);

    double* z = scratch.data();
    double* c = z + stretch;
    double* a = c + stretch;
    double peak = 0.0, peakC2 = 0.0, sumZ = 0.0;
    double previous1 = 0.0, previous2 = 0.0;   // the clip rule starts afresh in every block
    bool clipped = false;

    for (int done = 0; done < count; done += stretch)
    {
        const int n = std::min (stretch, count - done);
        for (int i = 0; i < n; ++i)
        {
            const double x = samples[done + i];
            peak = std::max (peak, std::abs (x));
            const double run = x + previous1 + previous2;
            clipped = clipped || run >= 3.0 || run <= -3.0;   // three full-scale samples of one sign
            previous2 = previous1;
            previous1 = x;
            z[i] = x;
        }
        std::memcpy (c, z, sizeof (double) * (size_t) n);
        cHighPass.process (c, n);
        if (useLowPass)
            cLowPass.process (c, n);
        std::memcpy (a, c, sizeof (double) * (size_t) n);
        aSection.process (a, n);

        for (int i = 0; i < n; ++i)
        {
            const double z2 = z[i] * z[i], c2 = c[i] * c[i], a2 = a[i] * a[i];
            z[i] = z2;
            c[i] = c2;
            a[i] = a2;
            sumZ += z2;
            peakC2 = std::max (peakC2, c2);
            fastZ = fastTake * z2 + fastKeep * fastZ;
            slowZ = slowTake * z2 + slowKeep * slowZ;
            fastC = fastTake * c2 + fastKeep * fastC;
            slowC = slowTake * c2 + slowKeep * slowC;
            fastA = fastTake * a2 + fastKeep * fastA;
            slowA = slowTake * a2 + slowKeep * slowA;
        }
        addToLeq (z, a, c, n, sampleRate);
    }

    result.clipped = result.clipped || clipped;
    amplitudeToDecibels (&peak, 1);
    result.peak = (float) peak;
    result.fastZ = level (fastZ);
    result.slowZ = level (slowZ);
    result.fastC = level (fastC);
    result.slowC = level (slowC);
    result.fastA = level (fastA);
    result.slowA = level (slowA);
    result.peakC = level (peakC2);
    result.instant = level (sumZ / count);
    updateLeq (result);
    result.time = juce::Time::currentTimeMillis();
}

void ChannelAssessor::addToLeq (const double* squaresZ, const double* squaresA, const double* squaresC, int count, int sampleRate) noexcept
{
    leq1Z.add (squaresZ, count, sampleRate);
    leqTZ.add (squaresZ, count, sampleRate);
    leq1C.add (squaresC, count, sampleRate);
    leqTC.add (squaresC, count, sampleRate);
    leq1A.add (squaresA, count, sampleRate);
    leqTA.add (squaresA, count, sampleRate);
}

void ChannelAssessor::updateLeq (ILevelAssessor::Assessment& result) noexcept
{
    result.leq1Z = level (leq1Z.getMean());
    result.leqTZ = level (leqTZ.getMean());
    result.leq1C = level (leq1C.getMean());
    result.leqTC = level (leqTC.getMean());
    result.leq1A = level (leq1A.getMean());
    result.leqTA = level (leqTA.getMean());
    result.leq1Fill = leq1Z.getFillPercent();
    result.leqTFill = leqTZ.getFillPercent();
}
