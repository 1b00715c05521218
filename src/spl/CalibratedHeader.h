#pragma once

#include "spl/StandardHeader.h"

/** The summary of a 10EaZy channel's log: the meter's block (limit, calibration status, limit
    violations, time above the limit, maximum of the meter's own Leq) before the standard block.
    Times are ms since 1970 given by the caller. */
class CalibratedHeader : public StandardHeader
{
public:
    explicit CalibratedHeader (int leqMinutes = 10);

    /** Also raises the meter's Leq maximum and follows the limit: reaching it starts a period
        above (and counts a violation), falling below ends it (its whole seconds added). */
    void update (const ILevelAssessor::Assessment& intervalMaximum, juce::int64 now) override;
    juce::String getSummary (juce::int64 now) const override;

    void setLimit (float dB) noexcept { limit = dB; }
    void setWeighting (int code) noexcept { weighting = code; }
    void setCalibratedLeqMinutes (int minutes) noexcept { calibratedLeqMinutes = minutes; }
    void setCalibrationStatus (const juce::String& status) { calibrationStatus = status; }

private:
    float limit = 80.0f;
    int weighting = 2;
    int calibratedLeqMinutes = 0;
    juce::String calibrationStatus { "Unknown" };
    juce::int64 aboveSince = 0;
    int violations = 0;
    int secondsAbove = 0;
    float maximum = 0.0f;
};
