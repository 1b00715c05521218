#pragma once

#include "engine/ISoundLevel.h"

#include <vector>

/** The sound-level meter of the mean square: without time weighting the level of each block,
    with Fast (0.125 s) or Slow (1 s) exponential time weighting the time-weighted level at the
    end of each block.

    The time weighting runs in 1 ms steps (rate / 1000 samples, whole samples): each finished
    step's mean square x enters state = x (1 - alpha) + state alpha with alpha = tau / (step + tau),
    the backward-Euler form of the exponential average (a step reaches 63.1 % after 125 steps with
    Fast). Steps carry over from one block to the next, so the levels do not depend on how the
    driver cuts the signal into blocks. The state starts at the first step's mean square instead
    of rising from zero; until that step is complete the level is the mean square so far.

    Cost per sample: one multiply-add; the step constants are recomputed only when the rate
    changes. */
class CSoundLevelSPL final : public ISoundLevel
{
public:
    CSoundLevelSPL();
    ~CSoundLevelSPL() override;

    /** 0 none, 1 Fast, 2 Slow; resets the meter. Other values are ignored. */
    void setTimeWeighting (int weighting);
    int getTimeWeighting() const;

    std::unique_ptr<ISoundLevel> clone() const override;
    void resetMeter() override;
    /** "dB", " A" (the filter's weighting) when filtered, " SPL", then " Fast" or " Slow". */
    juce::String getLabel() const override;

protected:
    bool measureChannel (int slot, const double* samples, int count, float sampleRate, int bitDepth,
                         float& levelDb, bool& clipped) override;
    void slotCountChanged (int slots) override;

private:
    struct ChannelState
    {
        bool first = true;          // no whole step since the reset
        double state = 0.0;         // the time-weighted mean square
        double stepSum = 0.0;       // squares of the step in progress
        int stepCount = 0;
    };

    void prepare (float sampleRate);

    int timeWeighting = 0;
    std::vector<ChannelState> states { 1 };
    float cachedRate = 0.0f;
    int stepLength = 0;                 // samples per 1 ms step
    double alpha = 0.0, inverseStep = 0.0;
};
